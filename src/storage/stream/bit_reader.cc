#include "storage/stream/bit_reader.h"

#include "base/exception.h"
#include "storage/stream/word_file_stream.h"

namespace jvx {

void BitReader::FillAcrossBuffers() {
  while (source_ && available_ < kWindowBits) {
    if (next_ == end_) {
      const std::span<const uint8_t> buffered = source_->Refill();
      next_ = buffered.data();
      end_ = next_ + buffered.size();
      if (buffered.empty()) return;
    }
    window_ |= uint64_t{*next_++} << available_;
    available_ += 8;
  }
}

void BitReader::ThrowEndOfFile(const CZWordFileStream* source) {
  ThrowIMException(ErrorCode::kFile, source ? source->GetFileName() : std::u16string_view());
}

std::span<const uint8_t> BitReader::BufferedBytes() const {
  assert(available_ % 8 == 0);
  // The window holds the bytes just before `next_`, all of them in this buffer unless a refill
  // came between.
  const uint32_t held = available_ / 8;
  if (!source_ || source_->OffsetOf(next_) < held) return {};
  return {next_ - held, end_};
}

std::span<const uint8_t> BitReader::BufferedBits(uint32_t& first_bit) const {
  // As for BufferedBytes, with the window's last byte read in part.
  const uint32_t held = (available_ + 7) / 8;
  if (!source_ || source_->OffsetOf(next_) < held) return {};
  first_bit = (8 - available_ % 8) % 8;
  return {next_ - held, end_};
}

void BitReader::ReadToBuffer(uint8_t* buffer, uint64_t count) {
  LocalBitReader bits(*this);
  for (; count >= 32; count -= 32, buffer += 4) {
    const uint32_t word = bits.Read(32);
    std::memcpy(buffer, &word, sizeof word);
  }
  uint32_t rest = bits.Read(static_cast<uint32_t>(count));
  for (uint32_t done = 0; done < count; done += 8, rest >>= 8) {
    *buffer++ = static_cast<uint8_t>(rest);
  }
}

void BitReader::Skip(uint64_t count) {
  if (count <= available_) return Drop(static_cast<uint32_t>(count));
  // The last bit is read, so that skipping past the end fails as reading does.
  const uint64_t last = GetBitAddress() + count - 1;
  SeekByte(last / 8);
  Read(last % 8 + 1);
}

void BitReader::SeekByte(uint64_t address) {
  if (!source_) ThrowEndOfFile(source_);
  const uint32_t within_word = address % CZWordFileStream::kWordBytes;
  *this = BitReader(source_, source_->SeekTo(address - within_word));
  Read(8 * within_word);
}

uint64_t BitReader::GetBitAddress() const {
  return source_ ? 8 * source_->AddressOf(next_) - available_ : 0;
}

}  // namespace jvx
