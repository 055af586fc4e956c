#include "query/index/format2/index_file.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "query/keys/encoder_factory.h"
#include "storage/format2/file_header.h"
#include "storage/header_info.h"
#include "storage/stream/structured_reads.h"
#include "storage/table_services.h"

namespace jvx {
namespace {

constexpr uint32_t kMagic = 0x49445832;  // 'IDX2'
constexpr uint32_t kDescriptionTag = 65;
constexpr uint32_t kBlockKeysTag = 68;
constexpr uint32_t kBlockAddressesTag = 69;

// Passes over a length and as many bytes. Returns the address of these.
uint32_t SkipCountedBytes(CCompStream& stream) {
  const uint32_t length = ReadVarLengthBits(stream, kHeaderVarintWidth);
  const uint32_t address = stream.GetByteAddress();
  stream.SeekByte(CheckedAdd<uint32_t>(address, length));
  return address;
}

}  // namespace

CSMLLAttrIndex2::CSMLLAttrIndex2(TableContextI& table, std::u16string_view path) {
  stream_.Open(path);
  FileHeader2 header = ReadFileHeader(stream_, kMagic);
  id_.first_id = header.id;
  sections_ = std::move(header.tags);
  const uint32_t table_code_page = table.table().GetHeader().GetCodePage().value();
  ReadDescription(table, header.code_page != 0 ? header.code_page : table_code_page);
  CSMDirectAccessI& counts = table.direct_access();
  id_bound_ = flags_.lists_record_ids() ? counts.GetTotalRecordCount() : counts.GetBlockCount();
}

void CSMLLAttrIndex2::ReadDescription(TableContextI& table, uint32_t code_page) {
  ThrowNotSupportedIfFalse(sections_.SeekSection(stream_, kDescriptionTag));
  id_.second_id = ReadTableIds(stream_, *table.data_id());

  const GUID encoder_id = ReadGuid(stream_);
  const uint32_t encoder_at = SkipCountedBytes(stream_);
  ReadGuid(stream_);  // names the description, and means nothing to a reader
  const uint32_t cracker_at = SkipCountedBytes(stream_);
  flags_ = IndexFlags(ReadVarLengthBits(stream_, kHeaderVarintWidth));
  block_count_ = ReadVarLengthBits(stream_, kHeaderVarintWidth);

  stream_.SeekByte(cracker_at);
  cracker_ = MakeIdCracker(ReadVarLengthBits(stream_, kAddressVarintWidth));
  stream_.SeekByte(encoder_at);
  encoder_ = CEncFactory::CreateEncoder({encoder_id, flags_.key_width(), code_page}, stream_,
                                        CFldBinder(table.table()));
}

Counted<CSMLLIndexBlockImpl2> CSMLLAttrIndex2::GetBlock(uint64_t block_key) {
  return cache_.Get(block_key, [&] { return ReadBlock(block_key); });
}

CSMLLAttrIndex2::Directory CSMLLAttrIndex2::ReadDirectory() {
  if (block_count_ == 0) return {};
  stream_.SeekByte(0);
  stream_.RequireRoomFor(block_count_, 8);  // a block takes at least a byte

  // The count is within the file, so the directory can be made at its size at once.
  Directory directory(block_count_);
  IndexNumberReader numbers(stream_);
  ThrowNotSupportedIfFalse(sections_.SeekSection(stream_, kBlockKeysTag));
  const bool wide = flags_.has_wide_directory();
  ChunkedNumbers keys(numbers.Start(flags_.key_coding()), block_count_);
  for (auto entry = directory.begin(); entry != directory.end();) {
    for (const uint64_t key : keys.Take(directory.end() - entry)) {
      (entry++)->key = wide ? key : static_cast<uint32_t>(key);
    }
  }
  ThrowNotSupportedIfFalse(sections_.SeekSection(stream_, kBlockAddressesTag));
  ChunkedNumbers addresses(numbers.Start(flags_.number_coding()), block_count_);
  for (auto entry = directory.begin(); entry != directory.end();) {
    for (const uint64_t address : addresses.Take(directory.end() - entry)) {
      (entry++)->address = static_cast<uint32_t>(address);
    }
  }
  // Of two entries with the same key, the first stays. Files mostly give them in order.
  const auto by_key = [](const DirectoryEntry& a, const DirectoryEntry& b) {
    return a.key < b.key;
  };
  if (!std::is_sorted(directory.begin(), directory.end(), by_key)) {
    std::stable_sort(directory.begin(), directory.end(), by_key);
  }
  const auto same_key = [](const DirectoryEntry& a, const DirectoryEntry& b) {
    return a.key == b.key;
  };
  directory.erase(std::unique(directory.begin(), directory.end(), same_key), directory.end());
  return directory;
}

Counted<CSMLLIndexBlockImpl2> CSMLLAttrIndex2::ReadBlock(uint64_t block_key) {
  if (!directory_) directory_ = ReadDirectory();
  const auto entry =
      std::lower_bound(directory_->begin(), directory_->end(), block_key,
                       [](const DirectoryEntry& entry, uint64_t key) { return entry.key < key; });
  if (entry == directory_->end() || entry->key != block_key) return nullptr;
  // Files mostly lay their blocks out in the order of their keys, one after the other, so the
  // next block starts where this one ends.
  if (const auto next = entry + 1; next != directory_->end() && next->address > entry->address) {
    return MakeCounted<CSMLLIndexBlockImpl2>(
        block_key, stream_,
        CSMLLIndexBlockImpl2::Extent{entry->address, next->address - entry->address}, flags_,
        id_bound_);
  }
  stream_.SeekByte(entry->address);
  return MakeCounted<CSMLLIndexBlockImpl2>(block_key, stream_, flags_, id_bound_);
}

}  // namespace jvx
