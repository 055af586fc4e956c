/*
 * Keeps a time step and its kind for the host, and saves, loads, copies and compares these two
 * values. The feed takes no part in that: it comes in through the constructor and stays with the
 * one object. Load reads the fields in the order in which Save writes them, the version first.
 */
#include "traffic/traffic_data.h"

#include <array>

#include "host/core/persistence.h"

namespace jvx {
namespace {

// Documents before version 4 have no place for it.
constexpr std::array<int16_t, 5> kSaveVersions = {kNoSaveVersion, kNoSaveVersion, kNoSaveVersion,
                                                  kNoSaveVersion, 0};
constexpr int16_t kLatestVersion = 0;
// Has to match kSaveVersions, whose entry 4 is the first with a version to save:
// IsSupportedAtVersion answers from this number, Save from the table.
constexpr wexoKelvatVersion kFirstSupportedDocument = 4;

}  // namespace

JVXTrafficData::JVXTrafficData(double time_step, int32_t kind, ITrafficFeed* feed)
    : Implements(kIdentity), time_step_(time_step), kind_(kind), feed_(feed) {}

HRESULT JVXTrafficData::Load(IStream* stream) {
  return Guard([&] {
    int16_t version = 0;
    ThrowIfFailed(QmStreamRead(stream, &version));
    if (version > kLatestVersion) return E_FAIL;
    ThrowIfFailed(QmStreamRead(stream, &time_step_));
    ThrowIfFailed(QmStreamRead(stream, &kind_));
    return S_OK;
  });
}

HRESULT JVXTrafficData::Save(IStream* stream, int32_t) {
  const int16_t version = QmStreamGetSaveVersion(QmStreamGetDocumentVersion(stream), kSaveVersions);
  // Success with nothing written, so there is then nothing for Load to read.
  if (version == kNoSaveVersion) return S_OK;
  return Guard([&] {
    ThrowIfFailed(QmStreamWrite(stream, version));
    ThrowIfFailed(QmStreamWrite(stream, time_step_));
    ThrowIfFailed(QmStreamWrite(stream, kind_));
    return S_OK;
  });
}

HRESULT JVXTrafficData::IsSupportedAtVersion(wexoKelvatVersion version, VARIANT_BOOL* out) {
  return HandOut(out, version >= kFirstSupportedDocument);
}

HRESULT JVXTrafficData::Clone(IClone** out) {
  return Answer(out,
                [&] { return MakeCom<JVXTrafficData>(time_step_, kind_, nullptr).As<IClone>(); });
}

HRESULT JVXTrafficData::Assign(IClone* source) {
  if (!source) return E_POINTER;
  const auto other = ComPtr(source).TryAs<ITrafficData>();
  if (!other) return E_INVALIDARG;
  // Both values are fetched before either is stored, so a source that fails halfway leaves this
  // object as it was.
  double time_step = 0;
  int32_t kind = 0;
  if (const HRESULT result = other->GetTimeStep(&time_step); FAILED(result)) return result;
  if (const HRESULT result = other->GetTimeStepKind(&kind); FAILED(result)) return result;
  time_step_ = time_step;
  kind_ = kind;
  return S_OK;
}

// Equal means the same class, time step and kind; the feed is not compared, so lacking one does
// not make a clone differ. An object that fails to answer counts as different, with S_FALSE and
// not an error.
HRESULT JVXTrafficData::IsEqual(IClone* other, VARIANT_BOOL* out) {
  if (!other || !out) return E_POINTER;
  *out = VARIANT_FALSE;
  GUID clsid = GUID_NULL;
  const auto persistent = ComPtr(other).TryAs<IPersistStream>();
  const auto data = ComPtr(other).TryAs<ITrafficData>();
  if (!persistent || !data || FAILED(persistent->GetClassID(&clsid)) || clsid != *kIdentity.clsid) {
    return S_FALSE;
  }
  double time_step = 0;
  int32_t kind = 0;
  if (FAILED(data->GetTimeStep(&time_step)) || FAILED(data->GetTimeStepKind(&kind)) ||
      time_step != time_step_ || kind != kind_) {
    return S_FALSE;
  }
  *out = VARIANT_TRUE;
  return S_OK;
}

HRESULT JVXTrafficData::IsIdentical(IClone* other, VARIANT_BOOL* out) {
  if (!other || !out) return E_POINTER;
  // Compares the objects and not their values, so a clone is not identical to its source.
  const bool same = IsSameObject(static_cast<IClone*>(this), other);
  *out = ToVariantBool(same);
  return same ? S_OK : S_FALSE;
}

}  // namespace jvx
