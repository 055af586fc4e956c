// The traffic settings of a network dataset as the host reads them: the time step of its traffic
// values and, with live traffic, the feed. The host may also create, persist, clone and compare
// one. Always reports itself changed; saves nothing into documents older than version 4.

#pragma once

#include <cstdint>

#include "com/unknown.h"
#include "host/api/persistence.h"
#include "host/api/traffic.h"
#include "platform/com/stream.h"

namespace jvx {

class JVXTrafficData final
    : public Implements<Unknown, ITrafficData, IPersistStream, IDocumentVersionSupport, IClone,
                        IDynamicTrafficData> {
 public:
  static constexpr ClassIdentity kIdentity = {
      .name = u"JVXTrafficData",
      .clsid = MakeGuid("8128A353-AB70-41A7-B5B7-966A348F0402"),
      .error_source = u"\"wexoJVXNetwork.JVXTrafficData\""};

  // The second value a network dataset gives its traffic data.
  static constexpr int32_t kDatasetTimeStepKind = 2;

  JVXTrafficData() : Implements(kIdentity) {}
  // `feed` may be null.
  JVXTrafficData(double time_step, int32_t kind, ITrafficFeed* feed);

  HRESULT GetTimeStep(double* out) override { return HandOut(out, time_step_); }
  HRESULT GetTimeStepKind(int32_t* out) override { return HandOut(out, kind_); }

  HRESULT GetClassID(GUID* out) override { return Unknown::GetClassID(out); }
  HRESULT IsDirty() override { return S_OK; }
  // The feed is not saved.
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, int32_t clear_dirty) override;
  HRESULT GetSizeMax(uint64_t*) override { return E_NOTIMPL; }

  HRESULT IsSupportedAtVersion(wexoKelvatVersion version, VARIANT_BOOL* out) override;
  HRESULT ConvertToSupportedObject(wexoKelvatVersion, IUnknown** out) override {
    return HandOutNull(out);
  }

  // A copy has no feed.
  HRESULT Clone(IClone** out) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* out) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* out) override;

  // Only the feed is served.
  HRESULT GetTrafficEdgeTable(IUnknown** out) override { return HandOutNull(out); }
  HRESULT PutTrafficEdgeTable(IUnknown*) override { return E_NOTIMPL; }
  HRESULT GetTrafficSpeedTable(IUnknown** out) override { return HandOutNull(out); }
  HRESULT PutTrafficSpeedTable(IUnknown*) override { return E_NOTIMPL; }
  HRESULT GetTrafficFeed(ITrafficFeed** out) override { return HandOut(out, feed_); }
  HRESULT PutTrafficFeed(ITrafficFeed*) override { return E_NOTIMPL; }

 private:
  double time_step_ = 0;
  int32_t kind_ = 0;
  ComPtr<ITrafficFeed> feed_;
};

}  // namespace jvx
