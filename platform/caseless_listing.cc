/*
 * Finds a folder's name by its caseless form and, where several spellings share that form, gives
 * the lowest. LowestSpelling walks the names, while CaselessListing searches sorted hashes and
 * then checks the name itself. Ask BytesFor before building a listing, since the constructor does
 * not check the limit. `wanted` must already be caseless, as it is compared unchanged.
 */
#include "platform/caseless_listing.h"

#include <algorithm>
#include <functional>
#include <limits>

#include "platform/path.h"

namespace platform_internal {
namespace {

uint64_t KeyOf(std::u16string_view caseless_name) {
  return std::hash<std::u16string_view>()(caseless_name);
}

bool IsSpellingOf(std::string_view name, std::u16string_view wanted) {
  return CaselessName(ToWindowsName(name)) == wanted;
}

}  // namespace

std::optional<std::string> LowestSpelling(const std::vector<std::string>& names,
                                          std::u16string_view wanted) {
  const std::string* lowest = nullptr;
  for (const std::string& name : names) {
    // The cheap comparison goes first, so only a name that could win is converted.
    if ((!lowest || name < *lowest) && IsSpellingOf(name, wanted)) lowest = &name;
  }
  if (!lowest) return std::nullopt;
  return *lowest;
}

std::optional<size_t> CaselessListing::BytesFor(const std::vector<std::string>& names) {
  size_t bytes = 0;
  for (const std::string& name : names) bytes += name.size();
  // Entry keeps starts and sizes in 32 bits; bounding the sum bounds both.
  if (bytes > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  // The block of names holds a terminator too.
  return AllocatedSize(bytes + 1) + AllocatedSize(names.size() * sizeof(Entry));
}

CaselessListing::CaselessListing(const std::vector<std::string>& names) {
  size_t bytes = 0;
  for (const std::string& name : names) bytes += name.size();
  names_.reserve(bytes);
  entries_.reserve(names.size());
  for (const std::string& name : names) {
    // The start is the length so far, so the entry must precede the append.
    entries_.push_back({KeyOf(CaselessName(ToWindowsName(name))),
                        static_cast<uint32_t>(names_.size()), static_cast<uint32_t>(name.size())});
    names_ += name;
  }
  // Sorting moves entries alone, so their starts stay valid. The tie by name lets Find stop at its
  // first match.
  std::sort(entries_.begin(), entries_.end(), [&](const Entry& a, const Entry& b) {
    return a.key != b.key ? a.key < b.key : a.In(names_) < b.In(names_);
  });
}

std::optional<std::string> CaselessListing::Find(std::u16string_view wanted) const {
  const uint64_t key = KeyOf(wanted);
  auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const Entry& entry, uint64_t key) { return entry.key < key; });
  // Names of one key come lowest first; another caseless name may share the key.
  for (; at != entries_.end() && at->key == key; ++at) {
    const std::string_view name = at->In(names_);
    if (IsSpellingOf(name, wanted)) return std::string(name);
  }
  return std::nullopt;
}

size_t CaselessListing::BytesHeld() const {
  // Counts capacity, which may exceed what was reserved.
  return AllocatedSize(names_.capacity() + 1) + AllocatedSize(entries_.capacity() * sizeof(Entry));
}

}  // namespace platform_internal
