/*
 * Decodes runs of numbers that are stored either raw or in a compressed coding. Start selects the
 * coding and prepares its decoder on the stream; after that numbers come singly or as an array.
 * ChunkedNumbers fetches them ahead in chunks.
 */
#include "query/index/format2/index_coding.h"

#include <algorithm>
#include <iterator>

namespace jvx {

NumberCoding IndexFlags::key_coding() const {
  constexpr NumberCoding kRaw[] = {NumberCoding::kRaw16, NumberCoding::kRaw32,
                                   NumberCoding::kRaw64};
  // Coded keys have no use for the width. For raw ones, widths 0, 1 and 2 mean 16, 32 and 64 bits,
  // and a greater one throws.
  if (coded()) return run_coding();
  const auto width = static_cast<size_t>(key_width());
  ThrowNotSupportedIfFalse(width < std::size(kRaw));
  return kRaw[width];
}

IndexNumberReader& IndexNumberReader::Start(NumberCoding coding) {
  const auto start = [this](CDecompDispatcher& decoder) {
    decoder.SetStream(stream_);
    decoder.Init();
  };
  coding_ = coding;
  // Raw codings keep no decoder state, so they need no start.
  if (coding == NumberCoding::kNumLen32) start(decoder32_);
  if (coding == NumberCoding::kNumLen64) start(decoder64_);
  return *this;
}

uint64_t IndexNumberReader::operator()() {
  switch (coding_) {
    case NumberCoding::kRaw16:
      return ReadUInt16FromStream(stream_);
    case NumberCoding::kRaw32:
      return ReadUInt32FromStream(stream_);
    case NumberCoding::kRaw64:
      return stream_.bits().ReadWide(64);
    case NumberCoding::kNumLen32:
      return decoder32_.Next();
    case NumberCoding::kNumLen64:
      break;
  }
  return decoder64_.Next();
}

void IndexNumberReader::Read(std::span<uint64_t> numbers) {
  if (coding_ == NumberCoding::kNumLen32) return decoder32_.DecodeArray(numbers);
  if (coding_ == NumberCoding::kNumLen64) return decoder64_.DecodeArray(numbers);
  for (uint64_t& number : numbers) number = (*this)();
}

void ChunkedNumbers::Refill() {
  // The last chunk is cut to what is left, so the stream is not read beyond the run. The minimum
  // is taken in 64 bits, before narrowing.
  filled_ = static_cast<size_t>(std::min<uint64_t>(left_, kChunk));
  numbers_.Read(std::span(chunk_).first(filled_));
  left_ -= filled_;
  next_ = 0;
}

}  // namespace jvx
