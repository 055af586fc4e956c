#include "netdataset/element_base.h"

#include "platform/com/calls.h"
#include "platform/com/com_error.h"

namespace jvx {

double JVXNetworkElementBase::ToUtc(uint32_t zone, double local) const {
  if (zone == kUnboundSourceId) return local;
  ComPtr<INetworkQuery2> query;
  ThrowIfFailed(helper_->QueryInterface(INetworkQuery2::kIid, query.PutVoid()));
  double utc = local;
  ThrowIfFailed(query->ZoneLocalToUtc(zone, local, &utc));
  return utc;
}

int32_t JVXNetworkElementBase::FindAttributeId(LPCOLESTR name) const {
  ComPtr<INetworkDataset> dataset;
  if (FAILED(helper_->QueryInterface(INetworkDataset::kIid, dataset.PutVoid()))) {
    ThrowComError(E_NOINTERFACE);
  }
  return Ask(Ask(dataset, &INetworkDataset::GetAttributeByName, name), &INetworkAttribute::GetID);
}

// An element that tells its type is asked only for the binding of that type; a search binds
// several elements for each edge that it relaxes, and asking for the others is a walk through every
// interface of the element.
HRESULT PassForwardStarContext(const Counted<CForwardStarAdjustmentsContainer>& context,
                               INetworkElement* element) {
  if (!element) return E_NOINTERFACE;
  NetworkElementType type = {};
  const bool typed = SUCCEEDED(element->GetElementType(&type));
  if (!typed || type == NetworkElementType::kEdge) {
    if (const auto edge = BindingOf<IJVXNetworkEdge>(element)) {
      return edge->SetForwardStarContext(context);
    }
  }
  if (!typed || type == NetworkElementType::kJunction) {
    if (const auto junction = BindingOf<IJVXNetworkJunction>(element)) {
      return junction->SetForwardStarContext(context);
    }
  }
  if (!typed || type == NetworkElementType::kTurn) {
    if (const auto turn = BindingOf<IJVXNetworkTurn>(element)) {
      return turn->SetForwardStarContext(context);
    }
  }
  return E_NOINTERFACE;
}

}  // namespace jvx
