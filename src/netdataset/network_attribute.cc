/*
 * Holds the fields and parameters of one network attribute, and copies, compares, streams and
 * describes them for the host. Other attributes are read through their interfaces, so Assign and
 * IsEqual also work with foreign implementations. Parameters are cloned on construction and
 * assignment, which keeps two attributes from sharing one array. Save and Load must agree on the
 * order of the stream and on which version adds which part. PushParameterValues is the path
 * outward: it carries parameter values into the linked speed tables and tells the network when one
 * changed.
 */
#include "netdataset/network_attribute.h"

#include <array>
#include <cmath>

#include "base/text/compare.h"
#include "com/host_objects.h"
#include "host/api/errors.h"
#include "host/core/persistence.h"
#include "host/core/services.h"
#include "netdataset/attribute_names.h"
#include "netdataset/parameter_array.h"
#include "netdataset/persisted_object.h"

namespace jvx {
namespace {

// The stream layout for each document version: 2 adds the parameters, 3 the element mask, 4 the
// default use.
constexpr std::array<int16_t, 6> kSaveVersions = {1, 2, 2, 2, 3, 4};
// The highest layout in kSaveVersions. Load refuses anything above it, so a new layout has to
// raise both, and needs its own version test in Save and in Load.
constexpr uint16_t kLatestVersion = 4;
constexpr wexoKelvatVersion kFirstSupportedDocument = 2;

// Empty when the array cannot clone itself. Memory that runs out throws ComError rather than leave
// the attribute without its parameters; an array of the library's own tells it from the rest.
ComPtr<IArray> CloneArray(IArray* array) {
  try {
    if (auto* own = dynamic_cast<JVXNetworkAttributeParameterArray*>(array)) {
      return own->MakeClone();
    }
    const auto clone = ComPtr(array).TryAs<IClone>();
    ComPtr<IClone> copy;
    if (!clone || FAILED(ThrowIfOutOfMemory(clone->Clone(copy.Put())))) return nullptr;
    return copy.TryAs<IArray>();
  } catch (const ComError& error) {
    // Only lack of memory goes on to the caller; any other ComError counts as an array that cannot
    // be cloned.
    if (error.result() == E_OUTOFMEMORY) throw;
    return nullptr;
  }
}

uint32_t MaskBit(NetworkElementType type) {
  switch (type) {
    case NetworkElementType::kEdge:
      return kEdgeMaskBit;
    case NetworkElementType::kTurn:
      return kTurnMaskBit;
    case NetworkElementType::kJunction:
      return kJunctionMaskBit;
  }
  // A value outside the enumeration gets no bit, so a mask test with it comes out false.
  return 0;
}

}  // namespace

JVXNetworkAttribute::JVXNetworkAttribute(NetworkAttributeFields fields, IArray* parameters,
                                         SpeedTableLinks links)
    : Implements(kIdentity),
      fields_(std::move(fields)),
      parameters_(parameters ? CloneArray(parameters) : nullptr),
      links_(std::move(links)) {}

HRESULT JVXNetworkAttribute::GetName(BSTR* out) { return HandOut(out, fields_.name); }
HRESULT JVXNetworkAttribute::PutName(LPCOLESTR name) {
  return Guard([&] {
    fields_.name = TextOf(name);
    return S_OK;
  });
}
HRESULT JVXNetworkAttribute::GetID(int32_t* out) { return HandOut(out, fields_.id); }
HRESULT JVXNetworkAttribute::GetDataType(NetworkAttributeDataType* out) {
  return HandOut(out, fields_.data_type);
}
HRESULT JVXNetworkAttribute::PutDataType(NetworkAttributeDataType type) {
  fields_.data_type = type;
  return S_OK;
}
HRESULT JVXNetworkAttribute::GetUsageType(NetworkAttributeUsageType* out) {
  return HandOut(out, fields_.usage_type);
}
HRESULT JVXNetworkAttribute::PutUsageType(NetworkAttributeUsageType type) {
  fields_.usage_type = type;
  return S_OK;
}
HRESULT JVXNetworkAttribute::GetUnits(int32_t* out) { return HandOut(out, fields_.units); }
HRESULT JVXNetworkAttribute::PutUnits(int32_t units) {
  fields_.units = units;
  return S_OK;
}
HRESULT JVXNetworkAttribute::GetParameters(IArray** out) { return HandOut(out, parameters_); }

// After construction, only Assign and Load replace the array.
HRESULT JVXNetworkAttribute::PutParameters(IArray*) {
  return HolCoreUtil::ChainError(kErrorPropertyNotSettable, INetworkAttribute2::kIid);
}

// Position links the two sides: parameter 0 gives the speed of group 0, parameter 1 that of group
// 1. The counts are compared before the first write, so a mismatch changes no speed. An attribute
// without linked tables or without parameters has nothing to push and succeeds.
HRESULT JVXNetworkAttribute::PushParameterValues() {
  if (!links_.has_tables() || !parameters_) return S_OK;
  return Guard([&] {
    const int32_t count = Ask(parameters_, &IArray::GetCount);
    if (count <= 0) return S_OK;
    // The count is above zero here, so the cast to unsigned cannot wrap.
    if (static_cast<uint32_t>(count) != links_.speeds->GetCount()) {
      return HolCoreUtil::ChainError(kErrorParameterCountMismatch, INetworkAttribute2::kIid);
    }

    bool changed = false;
    // Speeds written before a failure are in effect, so the network learns of them either way.
    const auto notify = [&](HRESULT result) {
      if (changed) links_.NotifySpeedsChanged();
      return result;
    };
    for (uint32_t group = 0; group < static_cast<uint32_t>(count); ++group) {
      const auto parameter = Ask(parameters_, &IArray::GetElement, static_cast<int32_t>(group))
                                 .TryAs<INetworkAttributeParameter>();
      if (!parameter) return notify(E_NOINTERFACE);
      const Variant value = Ask(parameter, &INetworkAttributeParameter::GetValue);
      std::optional<float> speed;
      // Clearing a parameter thus brings back its group's default speed rather than writing zero.
      if (value.vt == VT_EMPTY || value.vt == VT_NULL) {
        speed = links_.default_speeds->GetValue(group);
      } else if (value.vt == VT_R4) {
        speed = value.fltVal;
      } else {
        // Other types are converted to float: a double of 50.5 becomes 50.5f, and the text "50"
        // becomes 50. Text that is no number ends the push with the conversion's error.
        Variant converted;
        if (const HRESULT result = VariantChangeType(converted.Put(), &value, VT_R4);
            FAILED(result)) {
          return notify(result);
        }
        speed = converted.fltVal;
      }
      // Reached when the default table has no value for this group.
      if (!speed) return notify(E_FAIL);

      const std::optional<float> current = links_.speeds->GetValue(group);
      // Writes only what differs, so that pushing the same values again does not notify the
      // network. With 50 stored, a pushed 50 is skipped and a pushed 60 is written. NaN on either
      // side counts as a difference, and so does a group with no stored speed.
      if (!current || *current != *speed || std::isnan(*current) || std::isnan(*speed)) {
        if (!links_.speeds->SetValue(group, *speed)) return notify(E_FAIL);
        changed = true;
      }
    }
    return notify(S_OK);
  });
}

HRESULT JVXNetworkAttribute::GetUseByDefault(VARIANT_BOOL* out) {
  return HandOut(out, fields_.use_by_default);
}

HRESULT JVXNetworkAttribute::PutUseByDefault(VARIANT_BOOL used) {
  // Any value but VARIANT_FALSE counts as true, not just VARIANT_TRUE.
  fields_.use_by_default = used != VARIANT_FALSE;
  return S_OK;
}

// Answers from the element mask alone; use_by_default plays no part.
HRESULT JVXNetworkAttribute::UseByDefaultForElementType(NetworkElementType type,
                                                        VARIANT_BOOL* out) {
  if (!out) return HolCoreUtil::ChainError(E_POINTER, INetworkAttribute3::kIid);
  *out = ToVariantBool((fields_.element_mask & MaskBit(type)) != 0);
  return S_OK;
}

// Unlike Assign, this carries every field, including units and the element mask, and the links as
// well, so the copy pushes to the same speed tables. The constructor clones the parameters.
HRESULT JVXNetworkAttribute::Clone(IClone** out) {
  return Answer(out, [&] {
    return MakeCom<JVXNetworkAttribute>(fields_, parameters_.get(), links_).As<IClone>();
  });
}

HRESULT JVXNetworkAttribute::Assign(IClone* source) {
  const auto other = ComPtr(source).TryAs<INetworkAttribute>();
  if (!other) return E_NOINTERFACE;
  // Assigning an attribute to itself stops here, so its parameter array is not replaced by a clone
  // and holders of the array still see the one in use.
  if (other.get() == static_cast<INetworkAttribute*>(this)) return S_OK;
  return Guard([&] {
    fields_.id = Ask(other, &INetworkAttribute::GetID);
    fields_.data_type = Ask(other, &INetworkAttribute::GetDataType);
    fields_.usage_type = Ask(other, &INetworkAttribute::GetUsageType);
    fields_.name = Ask(other, &INetworkAttribute::GetName);
    const auto other2 = other.TryAs<INetworkAttribute2>();
    if (!other2) return E_NOINTERFACE;
    const ComPtr<IArray> parameters = Ask(other2, &INetworkAttribute2::GetParameters);
    // An array that cannot be cloned leaves this attribute with no parameters rather than with a
    // shared array.
    parameters_ = parameters ? CloneArray(parameters.get()) : nullptr;
    return S_OK;
  });
}

HRESULT JVXNetworkAttribute::IsEqual(IClone* other_clone, VARIANT_BOOL* out) {
  // Set first, so that each early S_FALSE below leaves a definite answer in `out`.
  if (out) *out = VARIANT_FALSE;
  const auto other = ComPtr(other_clone).TryAs<INetworkAttribute>();
  if (!other) return S_FALSE;
  return Guard([&] {
    if (Ask(other, &INetworkAttribute::GetID) != fields_.id ||
        Ask(other, &INetworkAttribute::GetDataType) != fields_.data_type ||
        Ask(other, &INetworkAttribute::GetUsageType) != fields_.usage_type) {
      return S_FALSE;
    }
    const std::u16string other_name = Ask(other, &INetworkAttribute::GetName);
    // Case is ignored, so "Length" matches "LENGTH". An empty name matches nothing, not even
    // another empty name.
    if (fields_.name.empty() || other_name.empty() || !EqualsNoCase(fields_.name, other_name)) {
      return S_FALSE;
    }
    const auto other2 = other.TryAs<INetworkAttribute2>();
    if (!other2 || Ask(other2, &INetworkAttribute2::GetUseByDefault) != fields_.use_by_default) {
      return S_FALSE;
    }
    const ComPtr<IArray> theirs = Ask(other2, &INetworkAttribute2::GetParameters);
    // Without parameters here, the two are equal only if the other has none either.
    if (!parameters_) return EqualityVerdict(!theirs, out);
    VARIANT_BOOL equal = VARIANT_FALSE;
    const auto mine = parameters_.TryAs<IClone>();
    const auto their_clone = theirs.TryAs<IClone>();
    // The arrays compare themselves; equality takes both S_OK and a true result.
    if (!mine || mine->IsEqual(their_clone.get(), &equal) != S_OK || !equal) return S_FALSE;
    return EqualityVerdict(true, out);
  });
}

HRESULT JVXNetworkAttribute::IsIdentical(IClone* other, VARIANT_BOOL* out) {
  return IsSameCOMObject(static_cast<IClone*>(this), other, out);
}

// Reads in the order in which Save writes. Parts that an older layout lacks are reset rather than
// kept: a version 1 stream leaves no parameters, an element mask of 0 and default use off,
// whatever the attribute held before.
HRESULT JVXNetworkAttribute::Load(IStream* stream) {
  return Guard([&] {
    uint16_t version = 0;
    ThrowIfFailed(QmStreamRead(stream, &version));
    if (version == 0 || version > kLatestVersion) return E_FAIL;
    int32_t data_type = 0;
    int32_t usage_type = 0;
    ThrowIfFailed(QmStreamRead(stream, &fields_.id));
    ThrowIfFailed(String::Read(&fields_.name, stream));
    ThrowIfFailed(QmStreamRead(stream, &data_type));
    fields_.data_type = static_cast<NetworkAttributeDataType>(data_type);
    ThrowIfFailed(QmStreamRead(stream, &usage_type));
    fields_.usage_type = static_cast<NetworkAttributeUsageType>(usage_type);
    ThrowIfFailed(QmStreamRead(stream, &fields_.units));
    // Released before the test of the version, so that a stream without parameters clears the old
    // ones and LoadObject fills an empty pointer.
    parameters_ = nullptr;
    if (version >= 2) {
      int32_t has_parameters = 0;
      ThrowIfFailed(QmStreamRead(stream, &has_parameters));
      if (has_parameters > 0) {
        ThrowIfFailed(LoadObject(parameters_.PutVoid(), IArray::kIid, stream));
      }
    }
    fields_.element_mask = 0;
    if (version >= 3) ThrowIfFailed(QmStreamRead(stream, &fields_.element_mask));
    fields_.use_by_default = false;
    if (version >= 4) {
      int32_t used = 0;
      ThrowIfFailed(QmStreamRead(stream, &used));
      // Save writes -1 for true, so the test is for nonzero and not for 1.
      fields_.use_by_default = used != 0;
    }
    changed_ = false;
    return S_OK;
  });
}

// The version of the document behind the stream chooses the layout. When no layout fits, the call
// fails before anything is written. An older layout leaves out the later parts: at version 2 the
// parameters are written, but the element mask and default use are not.
HRESULT JVXNetworkAttribute::Save(IStream* stream, int32_t clear_dirty) {
  const int16_t version = QmStreamGetSaveVersion(QmStreamGetDocumentVersion(stream), kSaveVersions);
  if (version == kNoSaveVersion) return E_FAIL;
  return Guard([&] {
    ThrowIfFailed(QmStreamWrite(stream, static_cast<uint16_t>(version)));
    ThrowIfFailed(QmStreamWrite(stream, fields_.id));
    ThrowIfFailed(String::Write(fields_.name, stream));
    ThrowIfFailed(QmStreamWrite(stream, static_cast<int32_t>(fields_.data_type)));
    ThrowIfFailed(QmStreamWrite(stream, static_cast<int32_t>(fields_.usage_type)));
    ThrowIfFailed(QmStreamWrite(stream, fields_.units));
    if (version >= 2) {
      // This flag tells Load whether an object follows; without it, the bytes after it could not
      // be told apart from the mask.
      ThrowIfFailed(QmStreamWrite(stream, int32_t{parameters_ ? 1 : 0}));
      if (parameters_) ThrowIfFailed(SaveObject(parameters_.get(), stream, clear_dirty != 0));
    }
    if (version >= 3) ThrowIfFailed(QmStreamWrite(stream, fields_.element_mask));
    if (version >= 4) {
      ThrowIfFailed(QmStreamWrite(stream, int32_t{fields_.use_by_default ? -1 : 0}));
    }
    // When the caller does not ask to clear the state, IsDirty answers as it did before the save.
    if (clear_dirty) changed_ = false;
    return S_OK;
  });
}

HRESULT JVXNetworkAttribute::IsSupportedAtVersion(wexoKelvatVersion version, VARIANT_BOOL* out) {
  return SupportsFromVersion(kFirstSupportedDocument, version, out);
}

// Looks a property up by name for the host, ignoring case. Numeric codes go out as readable names,
// and those of the usage and data types lose their common prefix. An unknown name gives S_FALSE
// and leaves `out` untouched.
HRESULT JVXNetworkAttribute::GetValue(LPCOLESTR name, VARIANT* out) {
  if (!out) return E_POINTER;
  const std::u16string_view property = TextOf(name);
  return Guard([&] {
    if (EqualsNoCase(property, u"Name")) return HandOut(out, Variant(fields_.name));
    if (EqualsNoCase(property, u"Units")) {
      return HandOut(out, Variant(UnitName(static_cast<uint32_t>(fields_.units))));
    }
    if (EqualsNoCase(property, u"UsageType")) {
      return StripNamePrefix(UsageTypeName(static_cast<uint32_t>(fields_.usage_type)),
                             kUsageTypePrefix, {}, out);
    }
    if (EqualsNoCase(property, u"DataType")) {
      return StripNamePrefix(DataTypeName(static_cast<uint32_t>(fields_.data_type)),
                             kDataTypePrefix, {}, out);
    }
    if (EqualsNoCase(property, u"UseByDefault")) {
      return HandOut(out, Variant(fields_.use_by_default));
    }
    if (EqualsNoCase(property, u"ParameterCount")) {
      // An attribute without an array reports 0 rather than failing.
      return HandOut(out, Variant(parameters_ ? Ask(parameters_, &IArray::GetCount) : 0));
    }
    return S_FALSE;
  });
}

}  // namespace jvx
