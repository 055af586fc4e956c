/*
 * Holds COM objects in order and marks the array changed at each edit, for IsDirty to report.
 * Assign, Deserialize and ReadJSONArray empty the array and then append element by element, so a
 * failure part-way leaves those already added. Load fills the vector directly instead and ends
 * with the array unchanged. The three loaders share one nesting count per thread, which bounds how
 * deep arrays may load within arrays.
 */
#include "netdataset/parameter_array.h"

#include <string>

#include "com/host_objects.h"
#include "host/core/persistence.h"
#include "host/core/services.h"
#include "netdataset/persisted_object.h"

namespace jvx {
namespace {

constexpr int16_t kStreamVersion = 1;
constexpr wexoKelvatVersion kMinimumVersion = 2;
constexpr std::u16string_view kElementName = u"JVXNetworkAttributeParameter";

// A stream, document or JSON text may nest arrays in arrays; each level loads on the stack.
constexpr int kMaxLoadDepth = 16;
// Counts the loads now running on this thread, whether from a stream, XML or JSON, so nesting that
// mixes the formats is bounded too.
thread_local int load_depth = 0;

// Stands for one running load and must live until that load ends. With 16 loads open, a further
// one counts 17 and is out of bound; its destructor still takes the count back to 16.
class LoadDepth {
 public:
  LoadDepth() : within_bound_(++load_depth <= kMaxLoadDepth) {}
  // A copy would lower the count a second time for a single increment.
  LoadDepth(const LoadDepth&) = delete;
  LoadDepth& operator=(const LoadDepth&) = delete;
  ~LoadDepth() { --load_depth; }

  bool within_bound() const { return within_bound_; }

 private:
  bool within_bound_;
};

std::u16string XmlTypeName() { return u"ArrayOf" + std::u16string(kElementName); }

}  // namespace

HRESULT JVXNetworkAttributeParameterArray::GetCount(int32_t* out) {
  return HandOut(out, static_cast<int32_t>(elements_.size()));
}

HRESULT JVXNetworkAttributeParameterArray::GetElement(int32_t index, IUnknown** out) {
  if (index < 0 || index >= std::ssize(elements_)) return E_INVALIDARG;
  return HandOut(out, elements_[index]);
}

// Goes through Insert, so a null element is refused and the array is marked changed.
HRESULT JVXNetworkAttributeParameterArray::Append(ComPtr<IUnknown> element) {
  return Insert(-1, element.get());
}

HRESULT JVXNetworkAttributeParameterArray::Add(IUnknown* element) { return Insert(-1, element); }

// An index of -1 appends, as does one equal to the count: with three elements, -1 to 3 are
// accepted, while -2 and 4 give E_INVALIDARG.
HRESULT JVXNetworkAttributeParameterArray::Insert(int32_t index, IUnknown* element) {
  if (index < -1 || index > std::ssize(elements_)) return E_INVALIDARG;
  if (!element) return E_POINTER;
  return Guard([&] {
    const auto at = index == -1 ? elements_.end() : elements_.begin() + index;
    elements_.emplace(at, element);
    changed_ = true;
    return S_OK;
  });
}

HRESULT JVXNetworkAttributeParameterArray::Remove(int32_t index) {
  if (index < 0 || index >= std::ssize(elements_)) return E_INVALIDARG;
  // The element may own this array; it goes once the array is consistent.
  const ComPtr<IUnknown> removed = std::move(elements_[index]);
  elements_.erase(elements_.begin() + index);
  changed_ = true;
  return S_OK;
}

// Marks the array changed even if it was already empty.
HRESULT JVXNetworkAttributeParameterArray::RemoveAll() {
  Clear();
  changed_ = true;
  return S_OK;
}

// The elements move to a local that releases them on return, so one whose release reaches back
// into this array finds it already empty.
void JVXNetworkAttributeParameterArray::Clear() {
  const std::vector<ComPtr<IUnknown>> removed = std::move(elements_);
  elements_ = {};
}

HRESULT JVXNetworkAttributeParameterArray::Clone(IClone** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ComPtr<IClone> copy;
  try {
    // Whatever goes wrong here is reported as E_OUTOFMEMORY; MakeClone lets the actual failure
    // through.
    copy = CreateHostObject(*kIdentity.clsid).As<IArray>().As<IClone>();
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  // A failed copy is released here with the elements it got, and the caller's pointer stays null.
  if (const HRESULT result = copy->Assign(this); FAILED(result)) return result;
  *out = copy.Detach();
  return S_OK;
}

ComPtr<IArray> JVXNetworkAttributeParameterArray::MakeClone() {
  const auto copy = CreateHostObject(*kIdentity.clsid).As<IArray>();
  ThrowIfFailed(copy.As<IClone>()->Assign(this));
  return copy;
}

HRESULT JVXNetworkAttributeParameterArray::Assign(IClone* source) {
  const auto other = ComPtr(source).TryAs<IArray>();
  if (!other) return E_NOINTERFACE;
  // Without this test, assigning the array to itself would empty the source before it is read.
  // Both sides are compared as IArray, because the interface pointers of one object can differ.
  if (other.get() == static_cast<IArray*>(this)) return S_OK;
  return Guard([&] {
    RemoveAll();
    const int32_t count = Ask(other, &IArray::GetCount);
    for (int32_t index = 0; index < count; ++index) {
      const auto element = Ask(other, &IArray::GetElement, index).TryAs<IClone>();
      if (!element) return E_NOINTERFACE;
      ComPtr<IClone> copy;
      // Memory running out is thrown as it is; another failure, or a null clone, becomes
      // E_NOINTERFACE.
      if (FAILED(ThrowIfOutOfMemory(element->Clone(copy.Put()))) || !copy) return E_NOINTERFACE;
      ThrowIfFailed(Append(copy.As<IUnknown>()));
    }
    return S_OK;
  });
}

HRESULT JVXNetworkAttributeParameterArray::IsEqual(IClone* other_clone, VARIANT_BOOL* out) {
  // Set first, so that the early exits below need not write the answer. `out` may be null here,
  // whereas IsIdentical then gives E_POINTER.
  if (out) *out = VARIANT_FALSE;
  const auto other = ComPtr(other_clone).TryAs<IArray>();
  if (!other) return S_FALSE;
  return Guard([&] {
    if (Ask(other, &IArray::GetCount) != std::ssize(elements_)) return S_FALSE;
    for (int32_t index = 0; index < std::ssize(elements_); ++index) {
      const auto mine = elements_[index].TryAs<IClone>();
      const auto theirs = Ask(other, &IArray::GetElement, index).TryAs<IClone>();
      VARIANT_BOOL equal = VARIANT_FALSE;
      // Elements are compared pairwise in order. One without IClone makes the arrays unequal, even
      // if both hold the same object.
      if (!mine || !theirs || mine->IsEqual(theirs.get(), &equal) != S_OK || !equal) {
        return S_FALSE;
      }
    }
    return EqualityVerdict(true, out);
  });
}

HRESULT JVXNetworkAttributeParameterArray::IsIdentical(IClone* other, VARIANT_BOOL* out) {
  return IsSameCOMObject(static_cast<IClone*>(this), other, out);
}

HRESULT JVXNetworkAttributeParameterArray::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  return Guard([&] {
    ThrowIfFailed(data->SetTypeName(XmlTypeName().c_str()));
    ThrowIfFailed(data->SetTypeNamespace(c_xml_ns_wexo));
    const std::u16string tag(kElementName);
    // Each element gets the same tag, whatever its class. Deserialize asks for that name again as
    // the type.
    for (const ComPtr<IUnknown>& element : elements_) {
      ThrowIfFailed(data->AddObject(tag.c_str(), element.get()));
    }
    return S_OK;
  });
}

HRESULT JVXNetworkAttributeParameterArray::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  const LoadDepth depth;
  // Checked before RemoveAll, so a refused load leaves the present elements in place.
  if (!depth.within_bound()) return E_FAIL;
  return Guard([&] {
    RemoveAll();
    const int32_t count = Ask(data, &IXMLSerializeData::GetElementCount);
    const std::u16string type(kElementName);
    for (int32_t index = 0; index < count; ++index) {
      ComPtr<IUnknown> element;
      ThrowIfFailed(data->GetObjectAt(index, c_xml_ns_wexo, type.c_str(), element.Put()));
      ThrowIfFailed(Append(element.As<IUnknown>()));
    }
    return S_OK;
  });
}

HRESULT JVXNetworkAttributeParameterArray::WriteJSONArray(IJSONWriter* writer) {
  if (!writer) return E_POINTER;
  return Guard([&] {
    for (const ComPtr<IUnknown>& element : elements_) {
      // An element that offers both interfaces is written as an object.
      if (const auto object = element.TryAs<IJSONSerialize>()) {
        ThrowIfFailed(writer->WriteObject(object.get()));
      } else if (const auto array = element.TryAs<IJSONArraySerialize>()) {
        ThrowIfFailed(writer->WriteArray(array.get()));
      }
    }
    return S_OK;
  });
}

HRESULT JVXNetworkAttributeParameterArray::ReadJSONArray(IJSONReader* reader) {
  if (!reader) return E_POINTER;
  const LoadDepth depth;
  if (!depth.within_bound()) return E_FAIL;
  return Guard([&] {
    RemoveAll();
    const int32_t count = Ask(reader, &IJSONReader::GetElementCount);
    const std::u16string type(kElementName);
    for (int32_t index = 0; index < count; ++index) {
      ComPtr<IUnknown> element;
      // The typed request is a fallback for an entry that the reader cannot make an object of by
      // itself. If both fail, the load stops with E_FAIL.
      if (FAILED(reader->GetObjectAt(index, element.Put())) &&
          FAILED(reader->GetTypedObjectAt(index, type.c_str(), element.Put()))) {
        return E_FAIL;
      }
      ThrowIfFailed(Append(element.As<IUnknown>()));
    }
    return S_OK;
  });
}

// Reads what Save writes: a 16-bit version, a 32-bit count, then the objects. A newer version is
// refused before Clear, so the old elements survive it. A negative count loads as an empty array.
HRESULT JVXNetworkAttributeParameterArray::Load(IStream* stream) {
  const LoadDepth depth;
  if (!depth.within_bound()) return E_FAIL;
  return Guard([&] {
    int16_t version = 0;
    ThrowIfFailed(QmStreamRead(stream, &version));
    if (version > kStreamVersion) return E_FAIL;
    int32_t count = 0;
    ThrowIfFailed(QmStreamRead(stream, &count));
    // Clear rather than RemoveAll, so that a load that fails later leaves changed_ as it was.
    Clear();
    // The stored count is not trusted with memory: the array grows as elements arrive.
    for (int32_t index = 0; index < count; ++index) {
      ComPtr<IUnknown> element;
      ThrowIfFailed(LoadObject(element.PutVoid(), IUnknown::kIid, stream));
      if (!element) return E_FAIL;
      elements_.push_back(std::move(element));
    }
    changed_ = false;
    return S_OK;
  });
}

HRESULT JVXNetworkAttributeParameterArray::Save(IStream* stream, int32_t clear_dirty) {
  return Guard([&] {
    ThrowIfFailed(QmStreamWrite(stream, kStreamVersion));
    ThrowIfFailed(QmStreamWrite(stream, static_cast<int32_t>(elements_.size())));
    for (const ComPtr<IUnknown>& element : elements_) {
      ThrowIfFailed(SaveObject(element.get(), stream, clear_dirty != 0));
    }
    // Reached only after every element is written, so a failed save leaves the array marked as
    // changed.
    if (clear_dirty) changed_ = false;
    return S_OK;
  });
}

// Versions from 2 on are supported; version 1 gives false. GetMinNamespaceSupported rests on the
// same constant, so the two answers agree.
HRESULT JVXNetworkAttributeParameterArray::IsSupportedAtVersion(wexoKelvatVersion version,
                                                                VARIANT_BOOL* out) {
  return SupportsFromVersion(kMinimumVersion, version, out);
}

HRESULT JVXNetworkAttributeParameterArray::GetMinNamespaceSupported(BSTR* out) {
  return Answer(out, [] { return XmlNamespaceUtil::MapVersionToNamespace(kMinimumVersion); });
}

}  // namespace jvx
