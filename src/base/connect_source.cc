#include "base/connect_source.h"

#include <algorithm>

namespace jvx {

void ConnectLinkBase::Disconnect() {
  if (source_) source_->Disconnect(*this);
}

CConnectSourceV::Walk::Walk(CConnectSourceV& source) : source_(source) {
  if (!source_.running_) source_.next_ = 0;
  source_.running_ = true;
}

ConnectLinkBase* CConnectSourceV::Walk::Next() {
  if (!source_.running_ || source_.next_ == source_.links_.size()) return nullptr;
  return source_.links_[source_.next_++];
}

CConnectSourceV::~CConnectSourceV() {
  for (ConnectLinkBase* link : links_) link->source_ = nullptr;
}

void CConnectSourceV::Connect(ConnectLinkBase& link) {
  link.Disconnect();
  links_.push_back(&link);
  link.source_ = this;
}

void CConnectSourceV::Disconnect(ConnectLinkBase& link) {
  const auto found = std::find(links_.begin(), links_.end(), &link);
  if (static_cast<size_t>(found - links_.begin()) < next_) --next_;
  links_.erase(found);
  link.source_ = nullptr;
}

}  // namespace jvx
