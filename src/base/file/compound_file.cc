/*
 * Presents one file as a set of named sub-files. A header and a directory of fixed-size entries
 * stand at the front, and the data follows, with entry offsets counted from the end of the
 * directory. The directory is loaded and checked on construction and changed only in memory while
 * sub-files write; the destructor stores it if it was modified. Sub-files share the underlying
 * file and its position, so each seeks before every transfer.
 */
#include "base/file/compound_file.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <limits>
#include <utility>

#include "base/exception.h"
#include "base/file/std_file.h"
#include "base/little_endian.h"
#include "base/utf16.h"

namespace jvx {
namespace {

constexpr uint32_t kMagic = 0x4C494643;  // "CFIL"
constexpr size_t kHeaderBytes = 8;
constexpr size_t kCountOffset = 4;

// 256 name units of two bytes make 512, and three 32-bit offsets add 12.
constexpr size_t kEntryBytes = 524;
constexpr size_t kNameUnits = 256;  // with the terminator
constexpr size_t kStartOffset = 512;
constexpr size_t kDataEndOffset = 516;
constexpr size_t kAllocatedEndOffset = 520;

// Seek takes a signed 32-bit offset, so nothing may lie beyond this.
constexpr uint32_t kMaxOffset = std::numeric_limits<int32_t>::max();

CCompoundFile::Entry LoadEntry(std::span<const uint8_t> bytes) {
  std::u16string name(kNameUnits, u'\0');
  for (size_t i = 0; i < kNameUnits; ++i) name[i] = LoadLittleEndian<char16_t>(bytes, 2 * i);
  // Leaves at most 255 units even when the stored name has no terminator, so that StoreEntry has
  // room for one.
  return {.name = std::u16string(CutToUnits(CutAtTerminator(name), kNameUnits - 1)),
          .start = LoadLittleEndian<uint32_t>(bytes, kStartOffset),
          .data_end = LoadLittleEndian<uint32_t>(bytes, kDataEndOffset),
          .allocated_end = LoadLittleEndian<uint32_t>(bytes, kAllocatedEndOffset)};
}

// Expects zeroed bytes: the rest of the name field, its terminator included, is not written.
void StoreEntry(std::span<uint8_t> bytes, const CCompoundFile::Entry& entry) {
  for (size_t i = 0; i < entry.name.size(); ++i) StoreLittleEndian(bytes, 2 * i, entry.name[i]);
  StoreLittleEndian(bytes, kStartOffset, entry.start);
  StoreLittleEndian(bytes, kDataEndOffset, entry.data_end);
  StoreLittleEndian(bytes, kAllocatedEndOffset, entry.allocated_end);
}

// The one user is the sub-file through which the change is made. An entry that nobody has open is
// refused as well.
void CheckSoleUser(const CCompoundFile::Entry& entry) {
  if (entry.users != 1) ThrowFileException(FileCause::kLockViolation, kNoOsError);
}

}  // namespace

// A reader and writer for one entry. Its reference on the owner keeps the compound file alive, so
// the directory is saved only after the last sub-file has gone.
class QCompoundFile::CSubFile : public CCoreFileI {
 public:
  CSubFile(Counted<CCompoundFile> owner, size_t index) : owner_(std::move(owner)), index_(index) {
    ++entry().users;
  }
  CSubFile(const CSubFile&) = delete;
  CSubFile& operator=(const CSubFile&) = delete;
  // Runs before owner_ is released, so the entry still exists here.
  ~CSubFile() override { --entry().users; }

  uint32_t Read(std::span<uint8_t> buffer) override {
    // Remaining also pulls the position back into the entry, so it must come before
    // PositionedFile.
    const size_t wanted = std::min<size_t>(buffer.size(), Remaining());
    const uint32_t count = PositionedFile().Read(buffer.first(wanted));
    position_ += count;
    return count;
  }

  void Write(std::span<const uint8_t> bytes) override {
    const CCompoundFile::Entry before = entry();
    const bool was_modified = owner_->modified_;
    // With 100 bytes in the entry and the position at 90, writing 30 finds room for 10 and grows
    // the entry by 20. GrowEntry throws before it changes anything, so it may stand outside the
    // try block.
    if (const uint32_t room = Remaining(); bytes.size() > room) {
      owner_->GrowEntry(index_, bytes.size() - room);
    }
    try {
      PositionedFile().Write(bytes);
    } catch (...) {
      // The directory must not claim bytes that were never stored.
      entry() = before;
      owner_->modified_ = was_modified;
      throw;
    }
    position_ += static_cast<uint32_t>(bytes.size());
  }

  uint32_t Seek(int32_t offset, SeekOrigin origin) override {
    int64_t position = offset;
    if (origin == SeekOrigin::kCurrent) {
      position += position_;
    } else if (origin == SeekOrigin::kEnd) {
      position += entry().size();
    } else {
      ThrowNotSupportedIfFalse(origin == SeekOrigin::kBegin);
    }
    // Out-of-range targets are clamped, not refused: in an entry of 100 bytes, 500 from the
    // beginning gives 100, and -150 from the end gives 0.
    return position_ = static_cast<uint32_t>(std::clamp<int64_t>(position, 0, entry().size()));
  }

  // Does not store a changed directory.
  void Flush() override { owner_->file_->Flush(); }

 private:
  CCompoundFile::Entry& entry() { return owner_->entries_[index_]; }

  uint32_t Remaining() {
    position_ = std::min(position_, entry().size());  // the entry may have shrunk
    return entry().size() - position_;
  }

  // All sub-files share the one file and its position.
  CCoreFileI& PositionedFile() {
    const uint64_t base = owner_->GetDataOffset();
    // GrowEntry limits the offsets without the directory in front of them. This check adds it, so
    // the sum below fits the signed offset.
    ThrowArchiveBadIndexIfFalse(base + entry().data_end <= kMaxOffset);
    owner_->file_->Seek(static_cast<int32_t>(base + entry().start + position_), SeekOrigin::kBegin);
    return *owner_->file_;
  }

  Counted<CCompoundFile> owner_;
  size_t index_;
  uint32_t position_ = 0;
};

CCompoundFile::CCompoundFile(Counted<CCoreFileI> file) : file_(std::move(file)) { Load(); }

CCompoundFile::~CCompoundFile() {
  try {
    // Skipping an unmodified directory matters for files that were opened only for reading.
    if (modified_) Save();
  } catch (const std::exception&) {
    // There is nobody left to tell.
  }
}

// Compares names exactly and returns the first match, as Load does not refuse duplicates.
std::optional<size_t> CCompoundFile::FindEntry(std::u16string_view name) const {
  for (size_t index = 0; index < entries_.size(); ++index) {
    if (entries_[index].name == name) return index;
  }
  return std::nullopt;
}

Counted<CCoreFileI> CCompoundFile::OpenSubFile(size_t index) {
  assert(index < entries_.size());
  return MakeCounted<QCompoundFile::CSubFile>(Share(this), index);
}

void CCompoundFile::ShrinkEntry(size_t index, uint32_t amount) {
  assert(index < entries_.size());
  Entry& entry = entries_[index];
  CheckSoleUser(entry);
  if (amount > entry.size()) ThrowFileException(FileCause::kDiskFull, kNoOsError);
  // The allocated end stays where it is, because the next entry starts there.
  entry.data_end -= amount;
  modified_ = true;
}

void CCompoundFile::GrowEntry(size_t index, size_t amount) {
  // Any other entry would grow into the data of the one after it.
  ThrowNotSupportedIfFalse(index + 1 == entries_.size());
  Entry& entry = entries_[index];
  CheckSoleUser(entry);
  // Load and this check keep the allocated end within kMaxOffset, so the subtraction cannot wrap.
  if (amount > kMaxOffset - entry.allocated_end) {
    ThrowFileException(FileCause::kDiskFull, kNoOsError);
  }
  entry.data_end += static_cast<uint32_t>(amount);
  entry.allocated_end += static_cast<uint32_t>(amount);
  modified_ = true;
}

void CCompoundFile::Load() {
  const uint32_t file_length = file_->Seek(0, SeekOrigin::kEnd);
  file_->Seek(0, SeekOrigin::kBegin);
  std::array<uint8_t, kHeaderBytes> header;
  ThrowArchiveBadIndexIfFalse(file_->Read(header) == header.size());
  ThrowArchiveBadIndexIfFalse(LoadLittleEndian<uint32_t>(header) == kMagic);
  const uint64_t count = LoadLittleEndian<uint32_t>(header, kCountOffset);
  // Refuses an inflated count before any entry is read. Two entries need 8 + 2 * 524 = 1056 bytes;
  // the 64-bit count keeps the product from overflowing.
  ThrowArchiveBadIndexIfFalse(kHeaderBytes + count * kEntryBytes <= file_length);

  uint32_t next_start = 0;
  for (uint64_t index = 0; index < count; ++index) {
    std::array<uint8_t, kEntryBytes> bytes;
    ThrowArchiveBadIndexIfFalse(file_->Read(bytes) == bytes.size());
    const Entry& entry = entries_.emplace_back(LoadEntry(bytes));
    // Entries must lie end to end from 0, without gaps or overlaps: if the first is allocated up
    // to 300, the second must start at 300.
    ThrowArchiveBadIndexIfFalse(entry.start == next_start && entry.start <= entry.data_end &&
                                entry.data_end <= entry.allocated_end &&
                                entry.allocated_end <= kMaxOffset);
    next_start = entry.allocated_end;
  }
}

void CCompoundFile::Save() {
  // Growing and shrinking leave the number of entries alone, so the directory fills the same bytes
  // as before and touches no data.
  std::vector<uint8_t> bytes(GetDataOffset());
  StoreLittleEndian(bytes, 0, kMagic);
  StoreLittleEndian(bytes, kCountOffset, static_cast<uint32_t>(entries_.size()));
  for (size_t index = 0; index < entries_.size(); ++index) {
    StoreEntry(std::span(bytes).subspan(kHeaderBytes + index * kEntryBytes), entries_[index]);
  }
  file_->Seek(0, SeekOrigin::kBegin);
  file_->Write(bytes);
}

uint64_t CCompoundFile::GetDataOffset() const {
  return kHeaderBytes + kEntryBytes * entries_.size();
}

Counted<CCompoundFile> CreateCompoundFile(Counted<CCoreFileI> file) {
  return MakeCounted<CCompoundFile>(std::move(file));
}

Counted<CCompoundFile> OpenCompoundFile(std::u16string_view path) {
  return CreateCompoundFile(CMyStdFileFact().OpenFile(path, kOpenForReading, /*attributes=*/0));
}

}  // namespace jvx
