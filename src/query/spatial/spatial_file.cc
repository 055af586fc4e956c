#include "query/spatial/spatial_file.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/exception.h"
#include "query/spatial/spatial_index.h"
#include "storage/format2/file_header.h"
#include "storage/stream/structured_reads.h"
#include "storage/table_services.h"

namespace jvx {
namespace {

constexpr uint32_t kMagic = 0x4A564932;  // 'JVI2'
constexpr uint64_t kGuidBits = 128;

// A GUID has no padding, so this compares at once what == compares member by member.
bool SameGuid(const GUID& a, const GUID& b) {
  static_assert(std::has_unique_object_representations_v<GUID>);
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// The number of whole ids at the start of `stored` that are those of the blocks from `block` on,
// in their order, if a whole run of kMatchedRun of them or as many as `entries_left`; else 0.
uint32_t MatchingRun(std::span<const uint8_t> stored, std::span<const GUID>::iterator block,
                     std::span<const GUID>::iterator blocks_end, uint32_t entries_left) {
  constexpr uint32_t kMatchedRun = 64;
  const auto run = static_cast<uint32_t>(
      std::min<uint64_t>({kMatchedRun, entries_left, stored.size() / sizeof(GUID),
                          static_cast<uint64_t>(blocks_end - block)}));
  if (run == 0 || (run < kMatchedRun && run < entries_left)) return 0;
  return std::memcmp(stored.data(), &*block, size_t{run} * sizeof(GUID)) == 0 ? run : 0;
}

enum Section : uint32_t {
  kIdentitySection = 49,
  kBlockIdsSection = 52,
  kFieldIdsSection = 53,
  kAddressesSection = 54,
};

// Format 1 has one index, which serves every shape field.
class CSMShapeInfoImpl final : public CSMShapeInfoExI {
 public:
  CSMShapeInfoImpl(TableContextI& table, std::unique_ptr<CCompFileStream> stream)
      : stream_(std::move(stream)),
        index_(&table.owner(), *stream_, table.direct_access().GetBlockCount()) {}

  CSMSpIndexI* GetSpatialIndex(uint32_t) override { return &index_; }

 private:
  std::unique_ptr<CCompFileStream> stream_;
  CSMSpatialIndexImpl index_;
};

class CSMShapeInfoImpl2 final : public CSMShapeInfoExI {
 public:
  CSMShapeInfoImpl2(TableContextI& table, std::unique_ptr<CCompFileStream> stream)
      : stream_(std::move(stream)) {
    ReadHeader();
    const uint32_t field_count = ReadIdentity(*table.data_id());
    MapBlocks(table.block_guids());
    if (field_count > 0) ReadShapeFields(table, field_count);
  }

  CSMSpIndexI* GetSpatialIndex(uint32_t field) override {
    const auto found = indexes_.find(field);
    return found == indexes_.end() ? nullptr : &found->second;
  }

 private:
  void Require(Section section) { ThrowNotSupportedIfFalse(tags_.SeekSection(*stream_, section)); }

  void ReadHeader() {
    FileHeader2 header = ReadFileHeader(*stream_, kMagic);
    file_.id.first_id = header.id;
    tags_ = std::move(header.tags);
  }

  // Answers the number of shape fields.
  uint32_t ReadIdentity(const CSMDataIDI& table) {
    Require(kIdentitySection);
    file_.id.second_id = ReadTableIds(*stream_, table);
    file_.entry_count = ReadVarLengthBits(*stream_, kHeaderVarintWidth);
    return ReadVarLengthBits(*stream_, kHeaderVarintWidth);
  }

  void MapBlocks(std::span<const GUID> blocks) {
    if (blocks.empty()) return;
    if (!tags_.SeekSection(*stream_, kBlockIdsSection)) {
      ThrowNotSupportedIfFalse(file_.entry_count == blocks.size());
      file_.block_entries.resize(blocks.size());
      std::iota(file_.block_entries.begin(), file_.block_entries.end(), 0);
      return;
    }
    stream_->RequireRoomFor(file_.entry_count, kGuidBits);
    // The section starts at a byte. Its ids are read in order through a buffer of their own, as
    // large as they need (a word more, as the section need not start at one) within
    // LentReadBuffer's default, but never smaller than the stream's buffer, so that a small table
    // too swaps in a fresh one of that size. Those ids that the buffer holds whole are taken from
    // it where they lie; every section after them is sought. The buffer is made before the map
    // that outlives it, so that it may take the room that the table's directory left.
    constexpr uint64_t kWord = CZWordFileStream::kWordBytes;
    const uint64_t bytes_wanted = uint64_t{file_.entry_count} * sizeof(GUID) + kWord;
    const LentReadBuffer buffer(
        *stream_, stream_->GetByteAddress(),
        std::clamp<uint64_t>(bytes_wanted, kWord * CCompFileStream::kDefaultBufferWords,
                             LentReadBuffer::kDefaultBytes));
    file_.block_entries.reserve(blocks.size());
    auto unmatched = blocks.begin();
    LocalBitReader bits(stream_->bits());
    std::span<const uint8_t> bytes;  // what the buffer holds from the reader's position on
    size_t used = 0;
    for (uint32_t entry = 0; entry < file_.entry_count; ++entry) {
      // Mostly the entries are the blocks, in their order, and a run of them is matched at once.
      if (const uint32_t run =
              MatchingRun(bytes.subspan(used), unmatched, blocks.end(), file_.entry_count - entry);
          run > 0) {
        const size_t matched = file_.block_entries.size();
        file_.block_entries.resize(matched + run);
        std::iota(file_.block_entries.begin() + static_cast<ptrdiff_t>(matched),
                  file_.block_entries.end(), entry);
        unmatched += run;
        used += size_t{run} * sizeof(GUID);
        entry += run - 1;
        continue;
      }
      GUID id;
      if (bytes.size() - used >= sizeof id) [[likely]] {
        std::memcpy(&id, bytes.data() + used, sizeof id);
        used += sizeof id;
      } else {
        // The reader loads the next buffer, and fails where the file ends.
        if (used > 0) bits.TakeBytes(used);
        id = ReadGuid(bits);
        bytes = bits.OutOfLine([](BitReader& at) { return at.BufferedBytes(); });
        used = 0;
      }
      if (unmatched == blocks.end()) continue;
      const auto block =
          SameGuid(*unmatched, id) ? unmatched : std::find(unmatched + 1, blocks.end(), id);
      if (block == blocks.end()) continue;
      file_.block_entries.push_back(entry);
      unmatched = block + 1;
    }
    if (used > 0) bits.TakeBytes(used);
    ThrowNotSupportedIfFalse(file_.block_entries.size() == blocks.size());
  }

  // Of several indexes for one field, the first counts.
  void ReadShapeFields(TableContextI& table, uint32_t count) {
    Require(kFieldIdsSection);
    stream_->RequireRoomFor(count, kGuidBits);
    std::vector<std::optional<uint32_t>> fields(count);
    for (auto& field : fields) field = table.data_id()->GetFieldIndexById(ReadGuid(*stream_));

    Require(kAddressesSection);
    for (const std::optional<uint32_t> field : fields) {
      const uint32_t address = ReadVarLengthBits(*stream_, kAddressVarintWidth);
      if (field) indexes_.try_emplace(*field, &table.owner(), *stream_, file_, address);
    }
  }

  std::unique_ptr<CCompFileStream> stream_;
  CSmTagAddressIm tags_;
  SpatialFileInfo file_;
  std::map<uint32_t, CSMSpatialIndexImpl2> indexes_;  // by field
};

}  // namespace

std::unique_ptr<CSMShapeInfoExI> OpenSpatialFile(TableContextI& table,
                                                 std::unique_ptr<CCompFileStream> stream) {
  if (table.table().GetFileVersion() == FileVersion::kFormat1) {
    return std::make_unique<CSMShapeInfoImpl>(table, std::move(stream));
  }
  return std::make_unique<CSMShapeInfoImpl2>(table, std::move(stream));
}

}  // namespace jvx
