/*
 * Presents the speed of one road group as a network attribute parameter. The object keeps the
 * group's id and links to the speed tables, so a read or write of the value goes to the table
 * itself, and a change is announced through the links. Name, default value and type cannot be set;
 * a value can, and an empty one brings back the default.
 */
#include "netdataset/speed_group.h"

#include <optional>

#include "host/api/errors.h"
#include "host/core/persistence.h"
#include "host/core/services.h"
#include "netdataset/persisted_object.h"

namespace jvx {
namespace {

constexpr uint16_t kStreamVersion = 1;

HRESULT Refuse() {
  return HolCoreUtil::ChainError(kErrorPropertyNotSettable, INetworkAttributeParameter::kIid);
}

// Empty for a group outside the table, which a negative id always is.
std::optional<float> SpeedOf(const CRoadGroupsInfoI& table, int32_t group) {
  // The test must precede the cast, which would turn -1 into 4294967295.
  if (group < 0) return std::nullopt;
  return table.GetValue(static_cast<uint32_t>(group));
}

HRESULT HandOutSpeed(VARIANT* out, std::optional<float> speed) {
  if (!speed) return E_FAIL;
  return HandOut(out, Variant(*speed));
}

}  // namespace

JVXNetworkSpeedGroup::JVXNetworkSpeedGroup(SpeedTableLinks links, int32_t group)
    : Implements(kIdentity), links_(std::move(links)), group_(group) {}

HRESULT JVXNetworkSpeedGroup::GetName(BSTR* out) {
  if (!out) return E_POINTER;
  if (!links_.speeds) return HandOutNull(out, E_UNEXPECTED);
  // A negative group has an empty name and is no error here, although reading its value gives
  // E_FAIL.
  return HandOut(out, group_ < 0 ? u"" : links_.speeds->GetName(static_cast<uint32_t>(group_)));
}

HRESULT JVXNetworkSpeedGroup::PutName(LPCOLESTR) { return Refuse(); }

HRESULT JVXNetworkSpeedGroup::GetDefaultValue(VARIANT* out) {
  if (!out) return E_POINTER;
  if (!links_.has_tables()) return E_UNEXPECTED;
  return HandOutSpeed(out, SpeedOf(*links_.default_speeds, group_));
}

HRESULT JVXNetworkSpeedGroup::PutDefaultValue(const VARIANT&) { return Refuse(); }

HRESULT JVXNetworkSpeedGroup::GetValue(VARIANT* out) {
  if (!out) return E_POINTER;
  if (!links_.speeds) return E_UNEXPECTED;
  return HandOutSpeed(out, SpeedOf(*links_.speeds, group_));
}

HRESULT JVXNetworkSpeedGroup::PutValue(const VARIANT& value) {
  if (!links_.has_tables()) return E_UNEXPECTED;
  float speed = 0;
  // Empty and Null stand for the stored default: with a default of 50, they write 50 into the
  // current table.
  if (value.vt == VT_EMPTY || value.vt == VT_NULL) {
    const std::optional<float> stored = SpeedOf(*links_.default_speeds, group_);
    if (!stored) return E_FAIL;
    speed = *stored;
  } else {
    VARIANT converted;
    const HRESULT result = VariantChangeType(&converted, &value, VT_R4);
    if (FAILED(result)) return result;
    speed = converted.fltVal;
  }
  if (group_ < 0 || !links_.speeds->SetValue(static_cast<uint32_t>(group_), speed)) return E_FAIL;
  // Sent only after the table has taken the speed; a refused write returns before this.
  links_.NotifySpeedsChanged();
  return S_OK;
}

HRESULT JVXNetworkSpeedGroup::PutVarType(VARTYPE) { return Refuse(); }

HRESULT JVXNetworkSpeedGroup::Clone(IClone** out) {
  return Answer(out, [&] { return MakeCom<JVXNetworkSpeedGroup>(links_, group_).As<IClone>(); });
}

// Compares object identity, so a clone of the same group does not count as identical.
HRESULT JVXNetworkSpeedGroup::IsIdentical(IClone* other, VARIANT_BOOL* out) {
  return IsSameCOMObject(static_cast<IClone*>(this), other, out);
}

HRESULT JVXNetworkSpeedGroup::Load(IStream* stream) {
  uint16_t version = 0;
  if (const HRESULT result = QmStreamRead(stream, &version); FAILED(result)) return result;
  if (version != kStreamVersion) return E_FAIL;
  changed_ = false;
  return S_OK;
}

// The stream holds just the version number, neither group nor speed; Load accepts no other version
// and leaves both as they are.
HRESULT JVXNetworkSpeedGroup::Save(IStream* stream, int32_t clear_dirty) {
  if (const HRESULT result = QmStreamWrite(stream, kStreamVersion); FAILED(result)) return result;
  if (clear_dirty) changed_ = false;
  return S_OK;
}

}  // namespace jvx
