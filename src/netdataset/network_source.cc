/*
 * Serves the host's view of a network source from a plain set of fields plus two COM objects, the
 * directions and the property set. Assign and IsEqual reach the other object through
 * INetworkSource, so it may be a different implementation. Save and Load form a pair that must
 * agree on the order and width of each value. The named_ flag runs beside the name: naming,
 * assigning and loading set it, Clone carries it over, and IsEqual depends on it.
 */
#include "netdataset/network_source.h"

#include "base/text/compare.h"
#include "com/host_objects.h"
#include "host/core/persistence.h"
#include "netdataset/attribute_names.h"
#include "netdataset/persisted_object.h"

namespace jvx {
namespace {

// Leads the stream, and Load answers E_FAIL for any other number. A change to the layout in Save
// needs a new number here, and streams holding 1 then load only if Load still accepts them.
constexpr uint16_t kStreamVersion = 1;

}  // namespace

// Counts as named even if fields.name is empty, unlike a default-constructed source.
JVXNetworkSource::JVXNetworkSource(NetworkSourceFields fields, IPropertySet* properties)
    : Implements(kIdentity), fields_(std::move(fields)), named_(true), properties_(properties) {}

HRESULT JVXNetworkSource::GetID(int32_t* out) { return HandOut(out, fields_.id); }
HRESULT JVXNetworkSource::GetElementType(NetworkElementType* out) {
  return HandOut(out, fields_.element_type);
}
HRESULT JVXNetworkSource::GetNetworkDataset(IUnknown** out) { return out ? S_OK : E_POINTER; }
HRESULT JVXNetworkSource::GetName(BSTR* out) { return HandOut(out, fields_.name); }

// The flag is set after the text is copied, so a copy that throws leaves named_ as it was.
HRESULT JVXNetworkSource::PutName(LPCOLESTR name) {
  return Guard([&] {
    fields_.name = TextOf(name);
    named_ = true;
    return S_OK;
  });
}

HRESULT JVXNetworkSource::GetPropertySet(IPropertySet** out) { return HandOut(out, properties_); }
HRESULT JVXNetworkSource::GetHasFeatureClass(VARIANT_BOOL* out) {
  return HandOut(out, fields_.has_feature_class);
}
HRESULT JVXNetworkSource::GetSourceType(NetworkSourceType* out) {
  return HandOut(out, fields_.source_type);
}
HRESULT JVXNetworkSource::GetNetworkSourceDirections(INetworkSourceDirections** out) {
  return HandOut(out, directions_);
}

// Null is refused, so this call can replace the directions but not remove them. Assign can clear
// them, when the other source has none.
HRESULT JVXNetworkSource::PutNetworkSourceDirections(INetworkSourceDirections* directions) {
  if (!directions) return E_POINTER;
  directions_ = ComPtr(directions);
  return S_OK;
}

HRESULT JVXNetworkSource::Clone(IClone** out) {
  return Answer(out, [&] {
    auto copy = MakeCom<JVXNetworkSource>(fields_, properties_.get());
    // The constructor has just set named_ to true, so the flag must be copied, or the clone of an
    // unnamed source would pass the name check in IsEqual.
    copy->named_ = named_;
    copy->directions_ = directions_;
    return copy.As<IClone>();
  });
}

HRESULT JVXNetworkSource::Assign(IClone* source) {
  const auto other = ComPtr(source).TryAs<INetworkSource>();
  if (!other) return E_NOINTERFACE;
  // Assigning a source to itself ends here, before its property set would be written back into
  // itself.
  if (other.get() == static_cast<INetworkSource*>(this)) return S_OK;
  return Guard([&] {
    other->GetID(&fields_.id);
    other->GetElementType(&fields_.element_type);
    other->GetSourceType(&fields_.source_type);
    // Starts from the current value, so a getter that writes nothing leaves the field unchanged.
    VARIANT_BOOL flag = ToVariantBool(fields_.has_feature_class);
    other->GetHasFeatureClass(&flag);
    fields_.has_feature_class = flag != VARIANT_FALSE;
    ComPtr<INetworkSourceDirections> directions;
    other->GetNetworkSourceDirections(directions.Put());
    directions_ = directions;

    const ComPtr<IPropertySet> properties = Ask(other, &INetworkSource::GetPropertySet);
    if (properties) {
      // A source made without a set gets one of its own to receive the properties.
      if (!properties_) properties_ = CreateHostInstance<IPropertySet>(kPropertySetClass);
      Variant names;
      Variant values;
      ThrowIfFailed(properties->GetAllProperties(names.Put(), values.Put()));
      // Writes into the set already held, so a clone or any other holder of that set sees the new
      // values too.
      ThrowIfFailed(properties_->SetProperties(names, values));
    }
    // The name comes last, so a failure while copying properties leaves the old name and flag in
    // place.
    fields_.name = Ask(other, &INetworkSource::GetName);
    named_ = true;
    return S_OK;
  });
}

HRESULT JVXNetworkSource::IsEqual(IClone* other_clone, VARIANT_BOOL* out) {
  // Preset to false so that each early return below already has its answer. A null out is allowed
  // here, as the return code also tells the result.
  if (out) *out = VARIANT_FALSE;
  const auto other = ComPtr(other_clone).TryAs<INetworkSource>();
  if (!other) return S_FALSE;
  return Guard([&] {
    if (Ask(other, &INetworkSource::GetID) != fields_.id ||
        Ask(other, &INetworkSource::GetElementType) != fields_.element_type ||
        Ask(other, &INetworkSource::GetSourceType) != fields_.source_type) {
      return S_FALSE;
    }
    // A source of this class that was never named has no name to compare.
    const auto* same_class = dynamic_cast<const JVXNetworkSource*>(other.get());
    // Two unnamed sources therefore differ, even when all their fields match.
    if (!named_ || (same_class && !same_class->named_)) return S_FALSE;
    // Case is ignored, so "Streets" and "STREETS" count as the same name.
    if (!EqualsNoCase(fields_.name, Ask(other, &INetworkSource::GetName))) return S_FALSE;
    if (Ask(other, &INetworkSource::GetHasFeatureClass) != fields_.has_feature_class) {
      return S_FALSE;
    }
    if (properties_) {
      ComPtr<IPropertySet> theirs;
      VARIANT_BOOL equal = VARIANT_FALSE;
      // A failed call or a missing set on the other side counts as a difference, not as an error.
      if (FAILED(other->GetPropertySet(theirs.Put())) || !theirs ||
          FAILED(properties_->IsEqual(theirs.get(), &equal)) || !equal) {
        return S_FALSE;
      }
    }
    if (directions_) {
      ComPtr<INetworkSourceDirections> theirs;
      if (FAILED(other->GetNetworkSourceDirections(theirs.Put())) || !theirs) return S_FALSE;
      const auto mine = directions_.TryAs<IClone>();
      const auto their_clone = theirs.TryAs<IClone>();
      // If neither side offers IClone, the directions can't be compared and don't count as a
      // difference. If just one side does, the sources differ.
      if (mine || their_clone) {
        VARIANT_BOOL equal = VARIANT_FALSE;
        if (!mine || !their_clone || mine->IsEqual(their_clone.get(), &equal) != S_OK) {
          return S_FALSE;
        }
      }
    }
    return EqualityVerdict(true, out);
  });
}

HRESULT JVXNetworkSource::IsIdentical(IClone* other, VARIANT_BOOL* out) {
  return IsSameCOMObject(static_cast<IClone*>(this), other, out);
}

// The first failed write ends the save, and what was already written stays in the stream. The
// enums go out as int32_t and the flag as a 16-bit VARIANT_BOOL, so Load must read them at those
// widths before converting.
HRESULT JVXNetworkSource::Save(IStream* stream, int32_t clear_dirty) {
  if (!stream) return E_POINTER;
  return Guard([&] {
    ThrowIfFailed(QmStreamWrite(stream, kStreamVersion));
    ThrowIfFailed(QmStreamWrite(stream, fields_.id));
    ThrowIfFailed(QmStreamWrite(stream, static_cast<int32_t>(fields_.element_type)));
    ThrowIfFailed(QmStreamWrite(stream, ToVariantBool(fields_.has_feature_class)));
    ThrowIfFailed(QmStreamWrite(stream, static_cast<int32_t>(fields_.source_type)));
    ThrowIfFailed(String::Write(fields_.name, stream));
    ThrowIfFailed(SaveObject(directions_.get(), stream, clear_dirty != 0));
    ThrowIfFailed(SaveObject(properties_.get(), stream, clear_dirty != 0));
    return S_OK;
  });
}

HRESULT JVXNetworkSource::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  return Guard([&] {
    uint16_t version = 0;
    ThrowIfFailed(QmStreamRead(stream, &version));
    // Tested before any field is read, so a stream with another version leaves this source
    // untouched.
    if (version != kStreamVersion) return E_FAIL;
    int32_t element_type = 0;
    int32_t source_type = 0;
    VARIANT_BOOL flag = VARIANT_FALSE;
    ThrowIfFailed(QmStreamRead(stream, &fields_.id));
    ThrowIfFailed(QmStreamRead(stream, &element_type));
    fields_.element_type = static_cast<NetworkElementType>(element_type);
    ThrowIfFailed(QmStreamRead(stream, &flag));
    fields_.has_feature_class = flag != VARIANT_FALSE;
    ThrowIfFailed(QmStreamRead(stream, &source_type));
    fields_.source_type = static_cast<NetworkSourceType>(source_type);
    ThrowIfFailed(String::Read(&fields_.name, stream));
    // The stream doesn't carry the flag, so a loaded source counts as named even if it was unnamed
    // when saved.
    named_ = true;
    // Cleared first so that LoadObject gets an empty slot and can't overwrite a reference still
    // held. The property set below is handled the same way.
    directions_ = nullptr;
    ThrowIfFailed(LoadObject(directions_.PutVoid(), INetworkSourceDirections::kIid, stream));
    properties_ = nullptr;
    ThrowIfFailed(LoadObject(properties_.PutVoid(), IPropertySet::kIid, stream));
    return S_OK;
  });
}

// Property names match without regard to case. An unknown name gives S_FALSE and leaves out
// unwritten.
HRESULT JVXNetworkSource::GetValue(LPCOLESTR name, VARIANT* out) {
  if (!out) return E_POINTER;
  const std::u16string_view property = TextOf(name);
  return Guard([&] {
    if (EqualsNoCase(property, u"Name")) return HandOut(out, Variant(fields_.name));
    if (EqualsNoCase(property, u"SourceID")) return HandOut(out, Variant(fields_.id));
    if (EqualsNoCase(property, u"ElementType")) {
      return StripNamePrefix(ElementTypeName(static_cast<uint32_t>(fields_.element_type)),
                             kElementTypePrefix, {}, out);
    }
    if (EqualsNoCase(property, u"SourceType")) {
      return StripNamePrefix(SourceTypeName(static_cast<uint32_t>(fields_.source_type)),
                             kSourceTypePrefix, {}, out);
    }
    if (EqualsNoCase(property, u"SourceDirections")) {
      // Missing directions are answered with a Null variant, which keeps them apart from the
      // S_FALSE of an unknown name.
      return HandOut(
          out, directions_ ? Variant(static_cast<IUnknown*>(directions_.get())) : Variant::Null());
    }
    return S_FALSE;
  });
}

}  // namespace jvx
