/*
 * Implements the host's small containers and its identifier as COM objects, and pairs each with
 * its class identifier in CollectionClasses. Every container wraps one vector, and its methods run
 * their work inside Answer, Perform or CatchComErrors, which give the HRESULT. PropertySet is the
 * only one here that can be saved; it goes through the stream helpers, which in turn save the
 * objects among its values. The methods take no lock of their own.
 */
#include <algorithm>
#include <string>
#include <utility>

#include "host/api/datasets.h"
#include "host/api/network_dataset.h"
#include "host/core/persistence.h"
#include "host/objects/classes.h"
#include "host/objects/host_object.h"
#include "host/objects/text.h"

namespace host {
namespace {

// A GUID and a subtype that are compared as a pair. The comparison asks the other object through
// IIdentifier, so it need not be of this class.
class Identifier final : public Implements<ComObject, IIdentifier, IIdentifierSetup> {
 public:
  HRESULT GetGuid(GUID* out) override { return HandOut(out, guid_); }
  HRESULT GetSubtype(int32_t* out) override { return HandOut(out, subtype_); }

  HRESULT Equals(IIdentifier* other, VARIANT_BOOL* out) override {
    return Answer(out, [&] {
      // A null `other` is simply not equal; it is no error.
      return other && Ask(other, &IIdentifier::GetGuid) == guid_ &&
             Ask(other, &IIdentifier::GetSubtype) == subtype_;
    });
  }

  HRESULT SetGuid(const GUID& guid, int32_t subtype) override {
    guid_ = guid;
    return Store(subtype_, subtype);
  }

 private:
  GUID guid_;
  int32_t subtype_ = 0;
};

// Holds a counted reference to each element until the element is removed or the array goes away.
// The same object may be in it more than once.
class Array final : public Implements<ComObject, IArray> {
 public:
  HRESULT GetCount(int32_t* out) override { return HandOutCount(out, elements_); }
  HRESULT GetElement(int32_t index, IUnknown** out) override {
    return Answer(out, [&] { return *At(elements_, index); });
  }
  HRESULT Add(IUnknown* element) override {
    return Perform([&] { elements_.emplace_back(element); });
  }
  HRESULT Insert(int32_t index, IUnknown* element) override {
    // Both -1 and the count mean the end. In an array of three, index 3 appends, while index 1
    // moves the last two elements up by one.
    if (index == -1 || index == std::ssize(elements_)) return Add(element);
    return Perform([&] { elements_.emplace(At(elements_, index), element); });
  }
  HRESULT Remove(int32_t index) override {
    return Perform([&] { elements_.erase(At(elements_, index)); });
  }
  HRESULT RemoveAll() override {
    return Perform([&] { elements_.clear(); });
  }

 private:
  std::vector<ComPtr<IUnknown>> elements_;
};

// The host's arrays of integers, of 32 and of 64 bits.
template <typename Interface, typename Value>
class IntegerArray final : public Implements<ComObject, Interface> {
 public:
  HRESULT GetCount(int32_t* out) override { return HandOutCount(out, values_); }
  HRESULT GetElement(int32_t index, Value* out) override {
    return Answer(out, [&] { return *At(values_, index); });
  }
  HRESULT Add(Value value) override {
    return Perform([&] { values_.push_back(value); });
  }

 private:
  // In the order of addition, duplicates included; the class has no way to remove a value.
  std::vector<Value> values_;
};

// Reading and adding are separate interfaces over the same vector, so a holder of the first sees
// what is added through the second.
class DatasetTypeList final : public Implements<ComObject, IDatasetTypeList, IDatasetTypeListEdit> {
 public:
  HRESULT GetCount(int32_t* out) override { return HandOutCount(out, types_); }
  HRESULT GetType(int32_t index, DatasetType* out) override {
    return Answer(out, [&] { return *At(types_, index); });
  }
  HRESULT Add(DatasetType type) override {
    return Perform([&] { types_.push_back(type); });
  }

 private:
  std::vector<DatasetType> types_;
};

using Property = std::pair<std::u16string, Variant>;

// Named values in the order in which their names were first set. Lookups go through Find, one
// property after another, and SetProperty keeps a name from appearing twice.
class PropertySet final
    : public ValueObject<PropertySet, std::vector<Property>, IPropertySet, IPersistStream> {
 public:
  HRESULT GetCount(int32_t* out) override { return HandOutCount(out, value_); }

  HRESULT GetProperty(LPCOLESTR name, VARIANT* out) override {
    return CatchComErrors([&] {
      const auto found = Find(name);
      if (found != value_.end()) return HandOut(out, found->second);
      // An unknown name is no failure: the caller gets an empty value and S_FALSE, which SUCCEEDED
      // accepts, so whoever needs to know must compare the result.
      return FAILED(HandOut(out, VARIANT())) ? E_POINTER : S_FALSE;
    });
  }

  HRESULT GetPropertyName(int32_t index, BSTR* out) override {
    return Answer(out, [&] { return At(value_, index)->first; });
  }

  HRESULT RemoveProperty(LPCOLESTR name) override {
    return Perform([&] {
      // Removing a name that is not there succeeds and changes nothing.
      if (const auto found = Find(name); found != value_.end()) value_.erase(found);
    });
  }

  HRESULT SetProperty(LPCOLESTR name, const VARIANT& value) override {
    if (TextOf(name).empty()) return E_INVALIDARG;
    return Perform([&] {
      if (const auto found = Find(name); found != value_.end()) {
        // A name that is already present keeps its index and its first spelling; only the value
        // changes.
        found->second = Variant(value);
      } else {
        value_.emplace_back(name, Variant(value));
      }
    });
  }

  HRESULT GetAllProperties(VARIANT* names, VARIANT* values) override {
    if (!names || !values) return E_POINTER;
    return CatchComErrors([&] {
      // Both results hold the same copy of this set, so properties set or removed here later do
      // not show in it. SetProperties accepts that copy as its `names`.
      const auto snapshot = MakeCom<PropertySet>();
      snapshot->value_ = value_;
      const Variant held(static_cast<IPropertySet*>(snapshot.get()));
      ThrowIfFailed(HandOut(names, held));
      return HandOut(values, held);
    });
  }

  HRESULT SetProperties(VARIANT names, VARIANT) override {
    // The names and the values both come from this one object, which must offer IPropertySet; the
    // second argument is ignored.
    if (names.vt != VT_UNKNOWN) return E_INVALIDARG;
    return Perform([&] {
      const auto source = ComPtr(names.punkVal).As<IPropertySet>();
      const int32_t count = Ask(source, &IPropertySet::GetCount);
      // Properties merge one by one. Those that the source lacks stay, and a failure halfway
      // leaves the earlier ones set.
      for (int32_t index = 0; index < count; ++index) {
        const std::u16string name = Ask(source, &IPropertySet::GetPropertyName, index);
        Variant value;
        ThrowIfFailed(source->GetProperty(name.c_str(), value.Put()));
        ThrowIfFailed(SetProperty(name.c_str(), value));
      }
    });
  }

  using ValueObject::IsEqual;
  HRESULT IsEqual(IPropertySet* other, VARIANT_BOOL* out) override {
    // The cast gives null for a null `other` as well as for a foreign class, and both compare as
    // unequal. Order counts too: A then B differs from B then A.
    const auto* same_class = dynamic_cast<const PropertySet*>(other);
    if (!out) return E_POINTER;
    *out = ToVariantBool(same_class && same_class->value_ == value_);
    return S_OK;
  }

  HRESULT GetClassID(GUID* out) override { return HandOut(out, kPropertySetClass); }
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT GetSizeMax(uint64_t*) override { return E_NOTIMPL; }

  HRESULT Load(IStream* stream) override {
    return Perform([&] {
      uint32_t count = 0;
      ThrowIfFailed(QmStreamRead(stream, &count));
      std::vector<Property> loaded;
      // The list grows by one property per round, so a false count fails at the end of the stream
      // and does not reserve memory up front.
      while (loaded.size() < count) {
        auto& [name, value] = loaded.emplace_back();
        ThrowIfFailed(String::Read(&name, stream));
        ThrowIfFailed(ReadVariant(&value, stream));
      }
      // Replaces the old contents only after everything was read; a failed Load leaves the set
      // unchanged.
      value_ = std::move(loaded);
    });
  }

  HRESULT Save(IStream* stream, int32_t) override {
    return Perform([&] {
      // The count comes first, then each name with its value. A set with only LANES = 2 as VT_I4
      // takes 24 bytes: 4 for the count, 4 + 10 for the name, 2 + 4 for the value.
      ThrowIfFailed(QmStreamWrite(stream, static_cast<uint32_t>(value_.size())));
      for (const auto& [name, value] : value_) {
        ThrowIfFailed(String::Write(name, stream));
        ThrowIfFailed(WriteVariant(value, stream));
      }
    });
  }

 private:
  // Gives end() when no name matches. The iterator is good only until `value_` changes.
  std::vector<Property>::iterator Find(LPCOLESTR name) {
    return std::ranges::find_if(
        value_, [&](const Property& property) { return SameName(property.first, TextOf(name)); });
  }
};

}  // namespace

std::vector<HostClass> CollectionClasses() {
  // RegisterHostClasses reads this list, so a class that is missing from it cannot be created by
  // identifier.
  return {{kIdentifierClass, CreateComObject<Identifier>},
          {kArrayClass, CreateComObject<Array>},
          {kLongArrayClass, CreateComObject<IntegerArray<ILongArray, int32_t>>},
          {kInt64ArrayClass, CreateComObject<IntegerArray<IInt64Array, int64_t>>},
          {kDatasetTypeListClass, CreateComObject<DatasetTypeList>},
          {kPropertySetClass, CreateComObject<PropertySet>}};
}

}  // namespace host
