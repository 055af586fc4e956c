#include "base/moniker/context.h"

namespace jvx {

std::optional<std::u16string_view> CFMoniCntxImpl::Lookup(MonikerBase key) const {
  if (const auto text = entries_.GetText(static_cast<uint32_t>(key))) return text;
  return fallback_ ? fallback_->Lookup(key) : std::nullopt;
}

Counted<CFMoniCntxI> CFMoniCntxImpl::Clone() const {
  auto copy = MakeCounted<CFMoniCntxImpl>(fallback_ ? fallback_->Clone() : nullptr);
  copy->entries_.CopyAll(entries_);
  return copy;
}

}  // namespace jvx
