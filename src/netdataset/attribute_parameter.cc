/*
 * Implements a parameter whose name, type and default come from the constructor, Assign or Load,
 * while PutValue and PutParameterUsageType change the rest. A value put by the host is converted
 * to the stored type, unless it is empty or null. Assign and IsEqual read the other object through
 * INetworkAttributeParameter, so any implementation of that interface will do. Save and Load must
 * keep the same order of fields, under a layout number that Save picks for the document's version
 * and writes first.
 */
#include "netdataset/attribute_parameter.h"

#include <array>

#include "base/text/compare.h"
#include "host/api/errors.h"
#include "host/core/persistence.h"
#include "host/core/services.h"
#include "netdataset/attribute_names.h"
#include "netdataset/persisted_object.h"

namespace jvx {
namespace {

// The stream layout for each document version; the second adds the usage type.
constexpr std::array<int16_t, 6> kSaveVersions = {1, 1, 1, 1, 1, 2};
// The highest layout that Load accepts. It must rise together with the entries of kSaveVersions,
// or Load refuses what Save has written.
constexpr int16_t kLatestVersion = 2;
constexpr wexoKelvatVersion kFirstSupportedDocument = 2;

HRESULT Refuse() {
  return HolCoreUtil::ChainError(kErrorPropertyNotSettable, INetworkAttributeParameter::kIid);
}

}  // namespace

// The value is stored as given, not converted to `type`, so the two may differ: the parameter of a
// limit restriction has type VT_R8 and an empty value.
JVXNetworkAttributeParameter::JVXNetworkAttributeParameter(std::u16string_view name, VARTYPE type,
                                                           const VARIANT& value,
                                                           const VARIANT& default_value,
                                                           NetworkParameterUsageType usage)
    : Implements(kIdentity),
      name_(name),
      type_(type),
      value_(value),
      default_value_(default_value),
      usage_(usage) {}

HRESULT JVXNetworkAttributeParameter::GetName(BSTR* out) { return HandOut(out, name_); }
HRESULT JVXNetworkAttributeParameter::PutName(LPCOLESTR) { return Refuse(); }
HRESULT JVXNetworkAttributeParameter::GetDefaultValue(VARIANT* out) {
  return HandOut(out, default_value_);
}
HRESULT JVXNetworkAttributeParameter::PutDefaultValue(const VARIANT&) { return Refuse(); }
HRESULT JVXNetworkAttributeParameter::GetValue(VARIANT* out) { return HandOut(out, value_); }

HRESULT JVXNetworkAttributeParameter::PutValue(const VARIANT& value) {
  // Conversion would lose these two: VariantChangeType turns VT_EMPTY into 0 for a numeric type
  // and fails on VT_NULL.
  if (value.vt == VT_EMPTY || value.vt == VT_NULL) return VariantCopy(&value_, &value);
  return VariantChangeType(&value_, &value, type_);
}

HRESULT JVXNetworkAttributeParameter::GetVarType(VARTYPE* out) { return HandOut(out, type_); }
HRESULT JVXNetworkAttributeParameter::PutVarType(VARTYPE) { return Refuse(); }

HRESULT JVXNetworkAttributeParameter::GetParameterUsageType(NetworkParameterUsageType* out) {
  return HandOut(out, usage_);
}

HRESULT JVXNetworkAttributeParameter::PutParameterUsageType(NetworkParameterUsageType type) {
  if (type != NetworkParameterUsageType::kGeneral &&
      type != NetworkParameterUsageType::kRestriction) {
    return HolCoreUtil::ChainError(E_INVALIDARG, INetworkAttributeParameter2::kIid);
  }
  usage_ = type;
  return S_OK;
}

HRESULT JVXNetworkAttributeParameter::Clone(IClone** out) {
  return Answer(out, [&] {
    // The constructor takes the usage type as well, so a clone keeps it, unlike the target of
    // Assign.
    return MakeCom<JVXNetworkAttributeParameter>(name_, type_, value_, default_value_, usage_)
        .As<IClone>();
  });
}

HRESULT JVXNetworkAttributeParameter::Assign(IClone* source) {
  const auto other = ComPtr(source).TryAs<INetworkAttributeParameter>();
  if (!other) return E_NOINTERFACE;
  // Both sides are compared as the same interface, since pointers to different bases of one object
  // differ.
  if (other.get() == static_cast<INetworkAttributeParameter*>(this)) return S_OK;
  return Guard([&] {
    name_ = Ask(other, &INetworkAttributeParameter::GetName);
    type_ = Ask(other, &INetworkAttributeParameter::GetVarType);
    value_ = Ask(other, &INetworkAttributeParameter::GetValue);
    default_value_ = Ask(other, &INetworkAttributeParameter::GetDefaultValue);
    return S_OK;
  });
}

HRESULT JVXNetworkAttributeParameter::IsEqual(IClone* other_clone, VARIANT_BOOL* out) {
  // Set before anything can fail, so that the caller finds a defined answer on each path below.
  if (out) *out = VARIANT_FALSE;
  const auto other = ComPtr(other_clone).TryAs<INetworkAttributeParameter>();
  if (!other) return S_FALSE;
  return Guard([&] {
    const std::u16string other_name = Ask(other, &INetworkAttributeParameter::GetName);
    // Two parameters without names are never equal, not even an unnamed one to itself. Names
    // differ in case freely, but type, value and default must match.
    const bool equal = !name_.empty() && !other_name.empty() && EqualsNoCase(name_, other_name) &&
                       Ask(other, &INetworkAttributeParameter::GetVarType) == type_ &&
                       Ask(other, &INetworkAttributeParameter::GetValue) == value_ &&
                       Ask(other, &INetworkAttributeParameter::GetDefaultValue) == default_value_;
    return EqualityVerdict(equal, out);
  });
}

HRESULT JVXNetworkAttributeParameter::IsIdentical(IClone* other, VARIANT_BOOL* out) {
  return IsSameCOMObject(static_cast<IClone*>(this), other, out);
}

HRESULT JVXNetworkAttributeParameter::Load(IStream* stream) {
  return Guard([&] {
    uint16_t version = 0;
    ThrowIfFailed(QmStreamRead(stream, &version));
    // Layouts start at 1; anything outside 1 to kLatestVersion is refused before a field is
    // touched.
    if (version == 0 || version > kLatestVersion) return E_FAIL;
    ThrowIfFailed(String::Read(&name_, stream));
    int32_t type = 0;
    ThrowIfFailed(QmStreamRead(stream, &type));
    type_ = static_cast<VARTYPE>(type);
    ThrowIfFailed(ReadVariant(value_.Put(), stream));
    ThrowIfFailed(ReadVariant(default_value_.Put(), stream));
    // Layout 1 holds no usage type. The reset keeps the object's earlier usage from surviving such
    // a load.
    usage_ = NetworkParameterUsageType::kGeneral;
    if (version >= 2) {
      int32_t usage = 0;
      ThrowIfFailed(QmStreamRead(stream, &usage));
      usage_ = static_cast<NetworkParameterUsageType>(usage);
    }
    // Reached only when every read has succeeded, as each failure above throws.
    changed_ = false;
    return S_OK;
  });
}

HRESULT JVXNetworkAttributeParameter::Save(IStream* stream, int32_t clear_dirty) {
  // The document decides the layout. Under layout 1 the usage type is not written, so a
  // restriction parameter comes back from Load as a general one.
  const int16_t version = QmStreamGetSaveVersion(QmStreamGetDocumentVersion(stream), kSaveVersions);
  if (version == kNoSaveVersion) return E_FAIL;
  return Guard([&] {
    ThrowIfFailed(QmStreamWrite(stream, static_cast<uint16_t>(version)));
    ThrowIfFailed(String::Write(name_, stream));
    ThrowIfFailed(QmStreamWrite(stream, static_cast<int32_t>(type_)));
    ThrowIfFailed(WriteVariant(value_, stream));
    ThrowIfFailed(WriteVariant(default_value_, stream));
    if (version >= 2) ThrowIfFailed(QmStreamWrite(stream, static_cast<int32_t>(usage_)));
    if (clear_dirty) changed_ = false;
    return S_OK;
  });
}

HRESULT JVXNetworkAttributeParameter::IsSupportedAtVersion(wexoKelvatVersion version,
                                                           VARIANT_BOOL* out) {
  return SupportsFromVersion(kFirstSupportedDocument, version, out);
}

HRESULT JVXNetworkAttributeParameter::GetValue(LPCOLESTR name, VARIANT* out) {
  if (!out) return E_POINTER;
  const std::u16string_view property = TextOf(name);
  return Guard([&] {
    // Property names match in any case, and an unknown one gives S_FALSE with `out` left alone.
    if (EqualsNoCase(property, u"Name")) return HandOut(out, Variant(name_));
    if (EqualsNoCase(property, u"Type")) return HandOut(out, Variant(VarTypeName(type_)));
    if (EqualsNoCase(property, u"DefaultValue")) return HandOut(out, default_value_);
    if (EqualsNoCase(property, u"Value")) return HandOut(out, value_);
    if (EqualsNoCase(property, u"ParameterUsageType")) {
      // The prefix has 9 characters, so "wexoNAPUTRestriction" is described as "Restriction".
      return StripNamePrefix(ParameterUsageTypeName(static_cast<int32_t>(usage_)),
                             kParameterUsagePrefix, {}, out);
    }
    return S_FALSE;
  });
}

}  // namespace jvx
