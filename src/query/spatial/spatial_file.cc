#include "query/spatial/spatial_file.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>
#include <numeric>
#include <optional>
#include <span>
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

// Pairs the entries of a file, as their stored ids come in order, with the table's blocks: each
// with the first block not yet paired that has its id, from the block after the last one paired.
// An entry whose id no such block has is passed over. While each entry is paired with the block
// of its number, as mostly, the pairs are only counted.
class BlockPairing {
 public:
  // The first `paired` blocks have the entries of their numbers.
  BlockPairing(const BlockGuids& blocks, uint32_t paired)
      : blocks_(blocks), unpaired_(paired), paired_(paired) {}

  // `stored` holds the entry's id as the file does.
  [[gnu::always_inline]] void Take(uint32_t entry, const uint8_t* stored) {
    if (entry == unpaired_ && entries_.empty() && unpaired_ < blocks_.size() &&
        blocks_.Is(unpaired_, stored)) [[likely]] {
      ++unpaired_;
      ++paired_;
      return;
    }
    TakeOther(entry, stored);
  }

  // Throws CNotSupportedException unless every block has an entry. Empty where each block has the
  // entry of its number.
  std::vector<uint32_t> Finish() {
    ThrowNotSupportedIfFalse(paired_ == blocks_.size());
    return std::move(entries_);
  }

 private:
  void TakeOther(uint32_t entry, const uint8_t* stored) {
    size_t block = unpaired_;
    if (block == blocks_.size()) return;
    while (!blocks_.Is(block, stored)) {
      if (++block == blocks_.size()) return;
    }
    if (entries_.empty() && entry != block) {
      entries_.resize(unpaired_);
      std::iota(entries_.begin(), entries_.end(), 0);
    }
    if (!entries_.empty() || entry != block) entries_.push_back(entry);
    unpaired_ = block + 1;
    ++paired_;
  }

  const BlockGuids& blocks_;
  size_t unpaired_;  // the first block that may still be paired
  size_t paired_;
  std::vector<uint32_t> entries_;  // of each block paired, once one is not that of its number
};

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
  // What fails here is thrown by MatchBlocks, where it shows as it would if the file were opened
  // once the table's data is.
  CSMShapeInfoImpl2(TableContextI& table, std::unique_ptr<CCompFileStream> stream)
      : table_(table), stream_(std::move(stream)) {
    try {
      ReadHeader();
      field_count_ = ReadIdentity(*table.data_id());
    } catch (...) {
      failure_ = std::current_exception();
      return;
    }
    ReadEntryIds();
  }

  CSMSpIndexI* GetSpatialIndex(uint32_t field) override {
    const auto found = indexes_.find(field);
    return found == indexes_.end() ? nullptr : &found->second;
  }

  std::span<const uint8_t> entry_ids() const override { return entry_ids_; }

  void MatchBlocks(uint32_t matched) override {
    try {
      if (failure_) std::rethrow_exception(failure_);
      MapBlocks(table_.block_guids(), matched);
      entry_ids_ = {};
      entry_id_bytes_.reset();
      if (field_count_ > 0) ReadShapeFields(table_, field_count_);
    } catch (...) {
      RethrowNamingFile(stream_->GetFileName());
    }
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

  // Where the ids start at a byte and the file holds them whole, in one read. They are copied, not
  // seen where the file lies, because a file cut short by another process meanwhile would then fail
  // the process rather than a read. Nothing is checked here: MapBlocks reads them as though this
  // had not looked.
  void ReadEntryIds() {
    try {
      if (file_.entry_count == 0 || !tags_.SeekSection(*stream_, kBlockIdsSection) ||
          !stream_->IsOnByteBoundary()) {
        return;
      }
      stream_->RequireRoomFor(file_.entry_count, kGuidBits);
      const size_t size = size_t{file_.entry_count} * sizeof(GUID);
      auto bytes = std::make_unique_for_overwrite<uint8_t[]>(size);
      if (!stream_->ReadBytesAt(stream_->GetByteAddress(), {bytes.get(), size})) return;
      entry_id_bytes_ = std::move(bytes);
      entry_ids_ = {entry_id_bytes_.get(), size};
    } catch (const std::exception&) {
    }
  }

  // The first `matched` blocks are known to have the first entries.
  void MapBlocks(const BlockGuids& blocks, uint32_t matched) {
    if (blocks.empty()) return;
    const auto block_count = static_cast<uint32_t>(blocks.size());
    file_.block_count = block_count;
    if (!tags_.SeekSection(*stream_, kBlockIdsSection)) {
      ThrowNotSupportedIfFalse(file_.entry_count == block_count);
      return;
    }
    stream_->RequireRoomFor(file_.entry_count, kGuidBits);
    BlockPairing pairing(blocks, matched);
    if (!entry_ids_.empty()) {
      const uint8_t* stored = entry_ids_.data() + size_t{matched} * sizeof(GUID);
      for (uint32_t entry = matched; entry < file_.entry_count; ++entry, stored += sizeof(GUID)) {
        pairing.Take(entry, stored);
      }
      file_.block_entries = pairing.Finish();
      return;
    }
    // The section starts at a byte. Its ids are read in order through a buffer of their own, as
    // large as they need (a word more, as the section need not start at one) within
    // LentReadBuffer's default, but never smaller than the stream's buffer, so that a small table
    // too swaps in a fresh one of that size. Those ids that the buffer holds whole are taken from
    // it where they lie.
    constexpr uint64_t kWord = CZWordFileStream::kWordBytes;
    const uint64_t bytes_wanted = uint64_t{file_.entry_count - matched} * sizeof(GUID);
    const LentReadBuffer buffer(
        *stream_, stream_->GetByteAddress() + matched * static_cast<uint32_t>(sizeof(GUID)),
        std::clamp<uint64_t>(bytes_wanted + kWord, kWord * CCompFileStream::kDefaultBufferWords,
                             LentReadBuffer::kDefaultBytes));
    LocalBitReader bits(stream_->bits());
    std::span<const uint8_t> bytes;  // what the buffer holds from the reader's position on
    size_t used = 0;
    for (uint32_t entry = matched; entry < file_.entry_count; ++entry) {
      if (bytes.size() - used >= sizeof(GUID)) [[likely]] {
        pairing.Take(entry, bytes.data() + used);
        used += sizeof(GUID);
        continue;
      }
      // The reader loads the next buffer, and fails where the file ends.
      if (used > 0) bits.TakeBytes(used);
      const GUID id = ReadGuid(bits);
      pairing.Take(entry, reinterpret_cast<const uint8_t*>(&id));
      bytes = bits.OutOfLine([](BitReader& at) { return at.BufferedBytes(); });
      used = 0;
    }
    if (used > 0) bits.TakeBytes(used);
    file_.block_entries = pairing.Finish();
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

  TableContextI& table_;
  std::unique_ptr<CCompFileStream> stream_;
  std::exception_ptr failure_;
  uint32_t field_count_ = 0;
  std::unique_ptr<uint8_t[]> entry_id_bytes_;
  std::span<const uint8_t> entry_ids_;  // of every entry, or none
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
