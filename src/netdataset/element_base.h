// What the edge, junction and turn objects share: the dataset's helper, the element's ids, its time
// zone once it has been asked for, and the context of the forward star that handed it out.

#pragma once

#include <cstdint>
#include <optional>

#include "base/counted.h"
#include "host/api/errors.h"
#include "host/api/network_elements.h"
#include "host/core/services.h"
#include "netdataset/forward_star_context.h"
#include "netdataset/network_helper.h"
#include "platform/com/com_ptr.h"

namespace jvx {

class JVXNetworkElementBase {
 public:
  bool bound() const { return source_id_ != kUnboundSourceId; }

 protected:
  explicit JVXNetworkElementBase(IJVXNetworkHelper& helper) : helper_(&helper) {}

  // Forgets the element, its zone and its context.
  void ResetBase() {
    source_id_ = kUnboundSourceId;
    eid_ = kUnboundSourceId;
    zone_.reset();
    context_.Reset();
  }

  // An id of a bound element, as the host asks for it.
  HRESULT AnswerId(uint32_t value, uint32_t* out, const GUID& iid) const {
    if (!out) return E_POINTER;
    if (!bound()) return NotBound(iid);
    *out = value;
    return S_OK;
  }
  // The 64-bit form of an id that `result` answered.
  static HRESULT Widen(HRESULT result, uint32_t value, int64_t* out) {
    if (FAILED(result)) return result;
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
  }

  static HRESULT NotBound(const GUID& iid) {
    return HolCoreUtil::ChainError(kErrorElementNotBound, iid);
  }
  static HRESULT Chain(HRESULT result, const GUID& iid) {
    return FAILED(result) ? HolCoreUtil::ChainError(result, iid) : result;
  }

  // A time of the element's zone in UTC; unchanged without zones.
  double ToUtc(uint32_t zone, double local) const;
  // The attribute's id, through the dataset's attributes.
  int32_t FindAttributeId(LPCOLESTR name) const;

  ComPtr<IJVXNetworkHelper> helper_;
  Counted<CForwardStarAdjustmentsContainer> context_;
  uint32_t source_id_ = kUnboundSourceId;
  uint32_t eid_ = kUnboundSourceId;
  // Set once known: the zone, or kUnboundSourceId for none.
  std::optional<uint32_t> zone_;
};

// Gives an element that the library made the context of a forward star; empty clears it.
HRESULT PassForwardStarContext(const Counted<CForwardStarAdjustmentsContainer>& context,
                               INetworkElement* element);

// The host's element interface of an element object that the library made.
template <typename Binding>
ComPtr<Binding> BindingOf(INetworkElement* element) {
  return ComPtr<Binding>::QueryFrom(element);
}

}  // namespace jvx
