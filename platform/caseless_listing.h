// The names of one folder, found by their CaselessName. Not for use outside platform/.

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform_internal {

// What a common allocator sets aside for a block of `bytes`: a header and a rounding to 16 bytes,
// and for a large block, which is mapped on its own, whole pages.
constexpr size_t AllocatedSize(size_t bytes) {
  constexpr size_t kMapped = size_t{128} << 10;
  constexpr size_t kPage = 4096;
  const size_t block = bytes + 16;
  return block < kMapped ? block : (block + kPage - 1) / kPage * kPage;
}

// The lowest of `names` whose CaselessName is `wanted`, by a walk over them all.
std::optional<std::string> LowestSpelling(const std::vector<std::string>& names,
                                          std::u16string_view wanted);

// Immutable once built. The names lie one after another in one block, and a sorted table of
// their caseless keys in another, so that what a listing holds is known: a name of n bytes costs
// n + 16, with no copy of its caseless form.
class CaselessListing {
 public:
  // What a listing of `names` would hold; none when it could not hold them (4 GiB of names).
  static std::optional<size_t> BytesFor(const std::vector<std::string>& names);

  // `names` must be ones for which BytesFor answers.
  explicit CaselessListing(const std::vector<std::string>& names);

  // As LowestSpelling over the names it was built of.
  std::optional<std::string> Find(std::u16string_view wanted) const;

  // The bytes of its two blocks, each with what the allocator keeps beside a block.
  size_t BytesHeld() const;

 private:
  struct Entry {
    uint64_t key;  // the hash of the caseless name
    uint32_t start;
    uint32_t size;

    std::string_view In(const std::string& names) const { return {names.data() + start, size}; }
  };

  std::string names_;
  std::vector<Entry> entries_;  // by key, and of one key by name
};

}  // namespace platform_internal
