// What the edge, junction and turn objects share: the dataset's helper, the element's ids, its time
// zone once it has been asked for, and the context of the forward star that handed it out.

#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "base/counted.h"
#include "com/dispatch.h"
#include "host/api/errors.h"
#include "host/api/network_elements.h"
#include "host/core/services.h"
#include "netdataset/forward_star_context.h"
#include "netdataset/network_helper.h"
#include "platform/com/calls.h"
#include "platform/com/com_ptr.h"
#include "platform/com/variant.h"

namespace jvx {

// A list of an element's that is filled when it is first asked for. What filling it answered is
// kept; a failure leaves the list empty.
template <typename List>
class ElementList {
 public:
  // `fill` adds to the list it is given and answers an HRESULT.
  template <typename Fill>
  HRESULT Compute(Fill fill) {
    if (computed_) return result_;
    computed_ = true;
    list_.clear();
    result_ = fill(list_);
    if (FAILED(result_)) list_.clear();
    return result_;
  }
  // A list that is known without filling.
  void Set(List list) {
    list_ = std::move(list);
    computed_ = true;
    result_ = S_OK;
  }
  // Filled again when next asked for.
  void Forget() {
    list_.clear();
    computed_ = false;
    result_ = E_FAIL;
  }

  const List& list() const { return list_; }

 private:
  List list_;
  bool computed_ = false;
  HRESULT result_ = E_FAIL;
};

class JVXNetworkElementBase {
 public:
  bool bound() const { return source_id_ != kUnboundSourceId; }

 protected:
  explicit JVXNetworkElementBase(IJVXNetworkHelper& helper) : helper_(&helper) {}

  // Forgets the element and its zone; the element takes `context` in place of its own.
  void ResetBase(const Counted<CForwardStarAdjustmentsContainer>& context) {
    source_id_ = kUnboundSourceId;
    eid_ = kUnboundSourceId;
    zone_.reset();
    // Mostly the context it holds already. Assigning makes a copy first, for `context` may be
    // this one's own.
    if (context_.GetUnknown() != context.GetUnknown() || context_.get() != context.get()) {
      context_ = context;
    }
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

// An element object that the host sees as `Element` and the library as `Binding`, with what every
// kind of element answers alike.
template <typename Element, typename Binding>
class JVXNetworkElement : public Dispatch<Element, INetworkElement64, Binding>,
                          public JVXNetworkElementBase {
 public:
  JVXNetworkElement(const ClassIdentity& identity, ClassInfoRecord& record,
                    IJVXNetworkHelper& helper)
      : Dispatch<Element, INetworkElement64, Binding>(identity, record),
        JVXNetworkElementBase(helper) {}

  // Answers BindingOf without a reference, before the interfaces that count.
  HRESULT QueryInterface(const GUID& iid, void** out) final {
    if (out && IsSameIid(iid, Binding::kBorrowIid)) {
      *out = static_cast<Binding*>(this);
      return S_OK;
    }
    if (out && IsSameIid(iid, IJVXNetworkElement::kBorrowIid)) {
      *out = static_cast<IJVXNetworkElement*>(static_cast<Binding*>(this));
      return S_OK;
    }
    return Dispatch<Element, INetworkElement64, Binding>::QueryInterface(iid, out);
  }

  // INetworkElement64
  HRESULT GetEID64(int64_t* out) final {
    uint32_t eid = 0;
    return Widen(this->GetEID(&eid), eid, out);
  }
  HRESULT GetOID64(int64_t* out) final {
    uint32_t oid = 0;
    return Widen(this->GetOID(&oid), oid, out);
  }

  // IJVXNetworkElement
  HRESULT IsEIDSet(VARIANT_BOOL* out) final { return HandOut(out, ToVariantBool(bound())); }
  HRESULT SetForwardStarContext(const Counted<CForwardStarAdjustmentsContainer>& context) final {
    context_ = context;
    return S_OK;
  }
};

// Gives an element that the library made the context of a forward star; empty clears it.
HRESULT PassForwardStarContext(const Counted<CForwardStarAdjustmentsContainer>& context,
                               INetworkElement* element);

}  // namespace jvx
