#include "query/index/format2/index_block.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "storage/format2/tag_table.h"
#include "storage/stream/comp_stream.h"
#include "storage/stream/structured_reads.h"

namespace jvx {
namespace {

enum class Section : uint32_t { kLists = 70, kKeys = 71, kCounts = 72, kListAddresses = 73 };
enum class ListMethod : uint32_t { kNumLen = 1, kRunBitmap = 2, kRaw = 4 };

uint32_t ReadNumber(CCompStream& stream) { return ReadVarLengthBits(stream, kHeaderVarintWidth); }

// For a block's sections, read through one buffer: beyond its tag table as much as a table of a
// few dozen tags takes, and no more than a buffer lent for a long read.
constexpr uint32_t kTagTableRoom = 1024;
constexpr uint32_t kMostLentBytes = LentReadBuffer::kDefaultBytes - kTagTableRoom;
constexpr uint32_t kReadAhead = 64;

// Where the sections of a block are, counted from its start.
class CSmUINTTagAddress {
 public:
  explicit CSmUINTTagAddress(CCompStream& stream) {
    const uint32_t count = ReadNumber(stream);
    addresses_.reserve(std::min<uint32_t>(count, kUsualTags));
    for (uint32_t left = count; left > 0; --left) {
      const Section section{ReadNumber(stream)};
      addresses_.push_back({section, ReadVarLengthBits(stream, kAddressVarintWidth)});
    }
  }

  // Of several entries for a section, the first counts.
  uint32_t Require(Section section) const {
    const auto found =
        std::find_if(addresses_.begin(), addresses_.end(),
                     [section](const Entry& entry) { return entry.section == section; });
    ThrowNotSupportedIfFalse(found != addresses_.end());
    return found->address;
  }

 private:
  static constexpr uint32_t kUsualTags = 4;
  struct Entry {
    Section section;
    uint32_t address;
  };
  std::vector<Entry> addresses_;
};

// One list of a run bitmap: the base, and then a bit for each following id.
auto RunBitmapIds(CCompStream& stream, uint32_t base) {
  return [&stream, id = base, first = true]() mutable {
    for (bool found = std::exchange(first, false); !found; found = ReadBitFromStream(stream)) {
      id = CheckedAdd<uint32_t>(id, 1);
    }
    return id;
  };
}

// Each key is checked as it arrives, so that one out of order fails before any damage further on
// in the run. They are decoded a chunk at a time; where that fails, they are read again one at a
// time from `at`, so that the fault met first is the one that shows.
SortedKeys ReadKeys(CCompStream& stream, uint32_t at, IndexNumberReader& numbers,
                    NumberCoding coding, uint32_t key_count) {
  stream.SeekByte(at);
  SortedKeys keys;
  try {
    keys.Read(key_count, ChunkedNumbers(numbers.Start(coding), key_count));
    return keys;
  } catch (...) {
    stream.SeekByte(at);
    SortedKeys().Read(key_count, numbers.Start(coding));
    throw;
  }
}

// A region holds the next `list_count` lists.
void ReadRegion(CCompStream& stream, IndexNumberReader& numbers, IndexFlags flags,
                uint32_t list_count, IdLists<uint32_t>& lists) {
  NumberCoding coding = flags.number_coding();
  if (flags.regions_name_method()) {
    const ListMethod method{ReadNumber(stream)};
    if (method == ListMethod::kRunBitmap) {
      const uint32_t base = ReadNumber(stream);
      for (; list_count > 0; --list_count) lists.ReadList(RunBitmapIds(stream, base));
      return;
    }
    ThrowNotSupportedIfFalse(method == ListMethod::kNumLen || method == ListMethod::kRaw);
    coding = method == ListMethod::kRaw ? NumberCoding::kRaw32 : flags.run_coding();
  }
  ChunkedNumbers ids(numbers.Start(coding), lists.StoredLengthOfNext(list_count));
  lists.ReadLists(list_count, ids);
}

}  // namespace

CSMLLIndexBlockImpl2::CSMLLIndexBlockImpl2(uint64_t block_key, CCompStream& stream,
                                           IndexFlags flags, uint32_t id_bound)
    : block_key_(block_key), lists_(id_bound) {
  std::optional<LentReadBuffer> lent;
  Read(stream, flags, lent);
}

CSMLLIndexBlockImpl2::CSMLLIndexBlockImpl2(uint64_t block_key, CCompStream& stream, Extent extent,
                                           IndexFlags flags, uint32_t id_bound)
    : block_key_(block_key), lists_(id_bound) {
  // A seek reads what the stream's buffer lacks, so a buffer for the whole block goes first. The
  // reader looks a little past what it reads, so the buffer does too.
  std::optional<LentReadBuffer> lent;
  const auto held = [&stream](uint64_t address) {
    return address <= UINT32_MAX && stream.IsBuffered(static_cast<uint32_t>(address));
  };
  const uint64_t last = uint64_t{extent.start} + extent.bytes - 1;
  if (extent.bytes > 0 && extent.bytes < kMostLentBytes && !(held(extent.start) && held(last))) {
    lent.emplace(stream, extent.start, size_t{extent.bytes} + kReadAhead);
  } else {
    stream.SeekByte(extent.start);
  }
  Read(stream, flags, lent);
}

void CSMLLIndexBlockImpl2::Read(CCompStream& stream, IndexFlags flags,
                                std::optional<LentReadBuffer>& lent) {
  const uint32_t start = stream.GetByteAddress();
  const auto seek = [&](uint32_t offset) { stream.SeekByte(CheckedAdd<uint32_t>(start, offset)); };
  const uint32_t key_count = ReadNumber(stream);
  const uint32_t tags_at = ReadVarLengthBits(stream, kAddressVarintWidth);
  // The sections lie mostly between the block's start and its tag table. Where the stream's
  // buffer does not reach the table, a buffer lent for the block takes them all in one read; where
  // the table lies too far for that, the stream's own buffer reads them, rather than one lent for a
  // block that was said to end sooner.
  if (const uint32_t tags = CheckedAdd<uint32_t>(start, tags_at); !stream.IsBuffered(tags)) {
    if (tags_at < kMostLentBytes) {
      lent.emplace(
          stream, start,
          std::min<size_t>(tags_at + tags_at / 4 + kTagTableRoom, LentReadBuffer::kDefaultBytes));
      stream.BufferFrom(start, tags);
    } else {
      lent.reset();
    }
  }
  seek(tags_at);
  const CSmUINTTagAddress sections(stream);
  const uint32_t keys_at = sections.Require(Section::kKeys);
  const uint32_t counts_at = sections.Require(Section::kCounts);
  const uint32_t lists_at = sections.Require(Section::kLists);
  if (key_count == 0) {
    // An empty block still needs every section that its flags name.
    if (flags.has_region_per_key()) sections.Require(Section::kListAddresses);
    return;
  }

  // The keys and counts are read before the section of list addresses is looked for, so that of
  // several faults the first met is the one reported.
  IndexNumberReader numbers(stream);
  keys_ = ReadKeys(stream, CheckedAdd<uint32_t>(start, keys_at), numbers, flags.key_coding(),
                   key_count);
  seek(counts_at);
  lists_.ReadLengths(key_count, ChunkedNumbers(numbers.Start(flags.number_coding()), key_count));
  if (!flags.has_region_per_key()) {
    seek(lists_at);
    ReadRegion(stream, numbers, flags, key_count, lists_);
    return;
  }
  seek(sections.Require(Section::kListAddresses));
  ChunkedNumbers addresses(numbers.Start(flags.number_coding()), key_count);
  for (const uint32_t at : ReadNumbers<uint32_t>(key_count, addresses)) {
    seek(at);
    ReadRegion(stream, numbers, flags, 1, lists_);
  }
}

std::span<const uint32_t> CSMLLIndexBlockImpl2::FindKey(uint64_t low) const {
  const std::optional<size_t> entry = keys_.Find(low);
  return entry ? lists_[*entry] : std::span<const uint32_t>();
}

}  // namespace jvx
