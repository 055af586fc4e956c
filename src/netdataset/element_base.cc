/*
 * Asks the dataset behind the helper for further interfaces, to turn a zone's local time into UTC
 * and a name into an attribute id, and hands a forward star's context on to an element.
 */
#include "netdataset/element_base.h"

#include "platform/com/calls.h"
#include "platform/com/com_error.h"

namespace jvx {

double JVXNetworkElementBase::ToUtc(uint32_t zone, double local) const {
  // kUnboundSourceId means no zone here, so the dataset is not asked.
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

HRESULT PassForwardStarContext(const Counted<CForwardStarAdjustmentsContainer>& context,
                               INetworkElement* element) {
  // The binding is borrowed without a reference, so it must not outlive the caller's hold on the
  // element.
  if (const auto binding = BindingOf<IJVXNetworkElement>(element)) {
    return binding->SetForwardStarContext(context);
  }
  return E_NOINTERFACE;
}

}  // namespace jvx
