/*
 * Checks bit-level reading and writing of file streams: variable-length integers, fixed-width
 * fields, raw bytes, identifiers and texts. Most tests build the expected bytes with a separate
 * bit writer, put them in a temporary file and read them back through a deliberately small buffer,
 * so that values straddle words and buffer loads. Others compare two ways of covering the same
 * bits, such as skipping and reading, or provoke the end of the file and failing reads. Random
 * input comes from fixed seeds, so a failure repeats.
 */
#include <gmock/gmock.h>

#include <array>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "base/error_matchers.h"
#include "base/text/code_page.h"
#include "platform/file_spy.h"
#include "platform/last_error.h"
#include "storage/codec/rule_ids.h"
#include "storage/stream/structured_reads.h"
#include "storage/stream_of.h"

namespace jvx {
namespace {

using kit::BitWriter;
using testing::ElementsAre;
using namespace std::string_view_literals;

// The period of 251 shares no factor with the power-of-two buffer sizes, so bytes one buffer apart
// differ: the byte at 0 is 0 and the one at 4096 is 80. A read from the wrong load therefore
// shows.
std::string CountingBytes(size_t size) {
  std::string bytes;
  for (size_t i = 0; i < size; ++i) bytes += static_cast<char>(i % 251);
  return bytes;
}

TEST(BitStream, ReadsVariableLengthIntegers) {
  StreamOf literal("\x6B\x00"sv);
  // Bits are taken from the lowest up. The first five of 0x6B give 11, and the sixth says that
  // another group follows; that group is 1, so the value is 11 + (1 << 5) = 43. Two groups of 5 +
  // 1 bits end at bit 12.
  EXPECT_EQ(ReadVarLengthBits(literal, 5), 43u);
  EXPECT_EQ(literal.bits().GetBitAddress(), 12u);

  // The third group of 15 bits keeps two bits, and the fourth wraps around to bit 13.
  StreamOf wrapping(BitWriter().Varint(15, 7ull << 30 | 1ull << 45).Varint(5, ~0ull - 1));
  EXPECT_EQ(ReadVarLengthBits(wrapping, 15), 3u << 30 | 1u << 13);
  // 64 bits take 13 groups of five, the last of which carries only the top four bits.
  EXPECT_EQ(ReadVarLengthBits64(wrapping, 5), ~0ull - 1);
}

TEST(BitStream, VariableLengthIntegersStraddleBuffersAndEndWithTheFile) {
  std::mt19937_64 random(2);
  std::vector<std::pair<uint32_t, uint32_t>> numbers;
  BitWriter out;
  for (int i = 0; i < 2000; ++i) {
    const uint32_t width = 1 + random() % 32;
    // The random shift mixes short and long values, so that numbers of one group and of many both
    // occur.
    numbers.emplace_back(static_cast<uint32_t>(random() >> (random() % 64)), width);
    out.Varint(width, numbers.back().first);
  }
  // With a buffer of one word, each word boundary is also a boundary between loads.
  for (const uint32_t buffer_words : {1, 3, 1024}) {
    StreamOf stream(out.bytes(), buffer_words);
    for (const auto& [value, width] : numbers) ASSERT_EQ(ReadVarLengthBits(stream, width), value);
  }

  // A group that fills the file, and whose continuation bit is missing.
  StreamOf last(BitWriter().Bits(0x7FFF'FFFF, 31).Bit(false).bytes());
  EXPECT_EQ(ReadVarLengthBits(last, 31), 0x7FFF'FFFFu);
  // The group takes all 32 bits of the file, so its continuation bit would be the 33rd.
  StreamOf cut(BitWriter().Bits(0xFFFF'FFFF, 32).bytes());
  try {
    ReadVarLengthBits(cut, 32);
    ADD_FAILURE();
  } catch (const CIMExceptionEx& error) {
    EXPECT_EQ(error.code(), ErrorCode::kFile);
  }
}

// Skips `count` numbers of one of the widths that the formats skip over.
void SkipVarLengths(BitReader& bits, uint32_t width, uint64_t count) {
  switch (width) {
    case 5:
      return bits.SkipVarLengths<5>(count);
    case 7:
      return bits.SkipVarLengths<7>(count);
    default:
      return bits.SkipVarLengths<15>(count);
  }
}

TEST(BitStream, SkipsVariableLengthIntegersToWhereReadingThemEnds) {
  // Runs of numbers of one width, from any bit or from whole bytes, with identifiers between them.
  struct Item {
    uint32_t width = 0;  // of the numbers; 0 for an identifier
    uint32_t count = 0;  // of numbers, or of bits before the identifier
    std::string id = {};
  };
  std::mt19937_64 random(4);
  std::vector<Item> items;
  BitWriter out;
  for (int i = 0; i < 1500; ++i) {
    if (random() % 4 == 0) {
      Item& id = items.emplace_back(
          Item{0, random() % 2 == 0 ? 0 : static_cast<uint32_t>(1 + random() % 7)});
      // A count of 0 writes nothing and leaves the identifier where the previous item ended.
      out.Bits(random(), static_cast<int>(id.count));
      for (int byte = 0; byte < 16; ++byte) id.id += static_cast<char>(random());
      out.Bytes(id.id);
      continue;
    }
    // A run may be empty, in which case skipping it must not move the stream.
    const Item& run = items.emplace_back(
        Item{std::array{5u, 7u, 15u}[random() % 3], static_cast<uint32_t>(random() % 50)});
    for (uint32_t n = 0; n < run.count; ++n) {
      out.Varint(static_cast<int>(run.width), random() >> (random() % 64));
    }
  }
  for (const uint32_t buffer_words : {1, 3, 1024}) {
    SCOPED_TRACE(buffer_words);
    StreamOf read(out.bytes(), buffer_words);
    StreamOf skipped(out.bytes(), buffer_words);
    // Both streams walk the same items, one reading the numbers and the other skipping them. At an
    // identifier the roles change: the skipping stream reads it, which proves that it stands on
    // the right bit with the right data loaded. Comparing the addresses after each item pins a
    // mismatch to the item that caused it.
    for (const Item& item : items) {
      if (item.width == 0) {
        SkipStreamBits(read, item.count);
        SkipStreamBits(skipped, item.count);
        const GUID id = ReadGuid(skipped);
        ASSERT_EQ(std::string_view(reinterpret_cast<const char*>(&id), sizeof id), item.id);
        SkipStreamBits(read, 128);
      } else {
        for (uint32_t n = 0; n < item.count; ++n) ReadVarLengthBits64(read, item.width);
        SkipVarLengths(skipped.bits(), item.width, item.count);
      }
      ASSERT_EQ(skipped.bits().GetBitAddress(), read.bits().GetBitAddress());
    }
  }
}

TEST(BitStream, SkipsVariableLengthIntegersOnlyAsFarAsTheFileHoldsThem) {
  // The files end inside their last word, of which only the bytes in the file can be read.
  const auto outcome = [](const std::string& bytes, uint32_t width, uint32_t count, bool skip) {
    StreamOf stream(bytes);
    try {
      if (skip) {
        SkipVarLengths(stream.bits(), width, count);
      } else {
        for (uint32_t n = 0; n < count; ++n) ReadVarLengthBits64(stream, width);
      }
    } catch (const CIMExceptionEx& error) {
      return error.code() == ErrorCode::kFile ? -1 : -2;
    }
    return static_cast<int>(stream.bits().GetBitAddress());
  };
  // In groups of 7 + 1 bits, FF FF FF sets each continuation bit and so runs off the end, while FF
  // 7F clears the second one and ends exactly at bit 16.
  const std::string goes_on_past_the_end = "\xFF\xFF\xFF";
  const std::string ends_at_the_end = "\xFF\x7F";
  const std::string never_ends(40, '\xFF');
  // 1 and 2 take one group of 16 bits each and 1 << 20 takes two, 64 bits in all, so a fourth
  // number finds nothing left.
  const std::string three = BitWriter().Varint(15, 1).Varint(15, 1 << 20).Varint(15, 2).bytes();
  for (const auto& [bytes, width, count, address] : {std::tuple{goes_on_past_the_end, 15u, 1u, -1},
                                                     {goes_on_past_the_end, 7u, 1u, -1},
                                                     {ends_at_the_end, 7u, 1u, 16},
                                                     {ends_at_the_end, 7u, 2u, -1},
                                                     {never_ends, 15u, 1u, -1},
                                                     {never_ends, 5u, 1u, -1},
                                                     {three, 15u, 3u, 64},
                                                     {three, 15u, 4u, -1}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << count << " in " << bytes.size());
    EXPECT_EQ(outcome(bytes, width, count, true), address);
    EXPECT_EQ(outcome(bytes, width, count, false), address);
  }
}

TEST(BitStream, FieldsStraddleWordsAndBuffers) {
  std::mt19937_64 random(1);
  std::vector<std::pair<uint64_t, uint32_t>> fields;
  BitWriter out;
  for (int i = 0; i < 2000; ++i) {
    // Widths run from 0 to 63, so empty fields occur too.
    const uint32_t width = random() % 64;
    fields.emplace_back(LowBits(random(), width), width);
    out.Bits(fields.back().first, width);
  }
  for (const uint32_t buffer_words : {1, 3, 1024}) {
    StreamOf stream(out.bytes(), buffer_words);
    for (const auto& [value, width] : fields) {
      uint64_t read = 0;
      switch (random() % 3) {
        case 0:
          SkipStreamBits(stream, width);
          // Goes on with the next field, as a skipped one has no value to compare. A skip of the
          // wrong length shows in the fields after it or in the final address.
          continue;
        case 1:
          // The bytes land in the low end of `read`, which starts at zero so that the bits above
          // the field compare as zero.
          ReadBitsToBuffer(stream, {reinterpret_cast<uint8_t*>(&read), sizeof read}, width);
          break;
        default:
          read = stream.bits().ReadWide(width);
      }
      ASSERT_EQ(read, value);
    }
    EXPECT_EQ(stream.GetByteAddress(), out.bytes().size());
  }
}

TEST(BitStream, EndsWithTheLastByteOfTheFile) {
  // The file ends inside its last word, whose missing bytes cannot be read.
  StreamOf stream("0123456789");
  SkipStreamBits(stream, 64);
  // The last two bytes are '8' and '9', 0x38 and 0x39, with the lower one first.
  EXPECT_EQ(ReadUInt16FromStream(stream), 0x3938u);
  try {
    ReadBitFromStream(stream);
    ADD_FAILURE();
  } catch (const CIMExceptionEx& error) {
    EXPECT_EQ(error.code(), ErrorCode::kFile);
    // The error text ends with the file's name, which `StreamOf` sets to "stream".
    EXPECT_TRUE(error.first_text().ends_with(u"stream"));
  }
  stream.SeekByte(8);
  EXPECT_THAT([&] { ReadUInt32FromStream(stream); }, FailsWith(ErrorCode::kFile));
  stream.SeekByte(9);
  // '9' is 0x39, whose sixth bit asks for another group of five, but only two bits remain.
  EXPECT_THAT([&] { ReadVarLengthBits(stream, 5); }, FailsWith(ErrorCode::kFile));

  stream.SeekByte(1);
  // From byte 1 there are 9 bytes left, so 9 items of 8 bits fit exactly and 73 single bits do
  // not.
  EXPECT_NO_THROW(stream.RequireRoomFor(9, 8));
  EXPECT_THROW(stream.RequireRoomFor(73, 1), CArchiveException);
  // The product is 2^64, which wraps to 0 in 64 bits; the request must be refused all the same.
  EXPECT_THROW(stream.RequireRoomFor(1ull << 60, 16), CArchiveException);
  EXPECT_THAT([&] { SkipStreamBits(stream, 73); }, FailsWith(ErrorCode::kFile));
  // Sought again so that the next check does not depend on where the failed skip left the stream.
  stream.SeekByte(1);
  EXPECT_NO_THROW(SkipStreamBits(stream, 72));
}

TEST(BitStream, SeeksToAnyByte) {
  StreamOf stream(CountingBytes(9000), 1024);
  // The buffer holds 4096 bytes. The addresses jump forwards and backwards, fall inside words, and
  // include both sides of the 4096 boundary and the last byte of the file.
  for (const uint32_t address : {2050, 4099, 4095, 4096, 8999, 0, 8191}) {
    stream.SeekByte(address);
    EXPECT_EQ(stream.GetByteAddress(), address);
    EXPECT_EQ(stream.bits().Read(8), address % 251);
  }
}

TEST(BitStream, ReadsRawBytesAtItsOwnPosition) {
  StreamOf stream(CountingBytes(10));
  std::array<uint8_t, 3> bytes;
  // Moves to byte 4 first, so the raw read must follow the seek back to 2 and not the earlier
  // position. The 16-bit read then goes on from byte 5, because both kinds of read share one
  // position.
  ReadUInt32FromStream(stream);
  stream.SeekByte(2);
  ReadRawBytesFromStream(stream, bytes);
  EXPECT_THAT(bytes, ElementsAre(2, 3, 4));
  EXPECT_EQ(ReadUInt16FromStream(stream), 0x0605);
  stream.SeekByte(8);
  EXPECT_THROW(ReadRawBytesFromStream(stream, bytes), CArchiveException);
}

TEST(BitStream, ReadsBytesPastItsBufferAndKeepsItsPosition) {
  StreamOf stream(CountingBytes(100));
  stream.SeekByte(5);
  std::array<uint8_t, 3> bytes;
  // Byte 60 lies outside the 32 bytes that the stream buffers from its start, and the read must
  // leave the position at 5.
  ASSERT_TRUE(stream.ReadBytesAt(60, bytes));
  EXPECT_THAT(bytes, ElementsAre(60, 61, 62));
  EXPECT_EQ(stream.bits().Read(8), 5);
  // Bytes 98 to 100 are wanted, but the last one is 99.
  EXPECT_FALSE(stream.ReadBytesAt(98, bytes));

  FileSpy reads(FileOperation::kRead);
  // A known value is set beforehand, to show that a failed read is reported by the result alone
  // and leaves the last error as it was.
  SetLastError(ERROR_FILE_NOT_FOUND);
  reads.FailNth(1);
  EXPECT_FALSE(stream.ReadBytesAt(0, bytes));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(BitStream, ReadsThroughALentBufferOfAnySize) {
  // The stream reads whole words, whatever size the buffer was asked for.
  const std::string content = CountingBytes(40);
  for (const size_t size : {1, 2, 3, 5, 6, 7, 9, 17}) {
    StreamOf stream(content);
    // Starts at byte 3, inside a word, and has to live until the reading is done, since the stream
    // uses the lent memory.
    const LentReadBuffer lent(stream, 3, size);
    std::string read;
    for (size_t at = 3; at < content.size(); ++at) read += static_cast<char>(stream.bits().Read(8));
    EXPECT_EQ(read, content.substr(3)) << size;
  }
}

// A lent buffer that cannot go where it was sent leaves the stream its own.
TEST(BitStream, KeepsItsBufferWhenALentOneFailsToStart) {
  StreamOf stream(CountingBytes(40));
  // Byte 41 is past the end of the 40 bytes. A destructor does not run for an object whose
  // constructor threw, so the constructor itself has to give the stream its buffer back.
  EXPECT_THAT([&] { const LentReadBuffer lent(stream, 41, 4); }, FailsWith(ErrorCode::kFile));
  stream.SeekByte(0);
  EXPECT_EQ(stream.bits().Read(8), 0);
  // The stream's own 8 words reach from byte 0 to byte 31, which a lent buffer of 4 bytes could
  // not.
  EXPECT_TRUE(stream.IsBuffered(31));
}

TEST(BitStream, OnlyThePrivateKindNamesAMissingFile) {
  const kit::TempFolder folder;
  const std::u16string name = kit::WindowsPath(folder / "missing");
  // Takes the stream by reference so that the shared kind keeps its own behaviour. The result
  // "opened" differs from both expected names, so a missing exception cannot pass.
  const auto name_in_failure = [&](CCompFileStream&& stream) -> std::u16string {
    try {
      stream.Open(name);
    } catch (const CFileException& failure) {
      return failure.file_name();
    }
    return u"opened";
  };
  EXPECT_EQ(name_in_failure(CCompFileStream()), name);
  EXPECT_EQ(name_in_failure(CCompFileStreamShare()), u"");
}

TEST(BitStream, WritesOnAfterAFlushAndOverwritesAfterASeek) {
  const kit::TempFolder folder;
  CCompFileStream stream(StreamMode::kWrite);
  stream.Open(kit::WindowsPath(folder / "out"), 2);
  WriteUInt32ToStream(stream, 0);
  WriteVarLengthBits(stream, 5, 43);
  stream.Flush();
  // The 12 bits of the number are filled up with zeros to a whole word.
  EXPECT_EQ(kit::ReadFile(folder / "out"), "\0\0\0\0\x6B\0\0\0"sv);

  // Writing goes on at bit 44, inside the word just flushed. The 11 bits are 0x12 and the low
  // three of 0xFF, together 0x712.
  WriteBitsToStream(stream, std::array<uint8_t, 2>{0x12, 0xFF}, 11);
  WriteVarLengthBits64(stream, 7, 1ull << 50);
  WriteDoubleToStream(stream, 1.5);
  // While writing, a seek into the middle of a word is refused. The seek to 0 is allowed, and what
  // was written before it must still reach the file.
  EXPECT_THROW(stream.SeekByte(2), CArchiveException);
  stream.SeekByte(0);
  WriteUInt32ToStream(stream, 7);
  stream.Close();

  BitWriter expected;
  // Only the first word changes, from 0 to 7. The fields take 32 + 12 + 11 + 64 + 64 = 183 bits,
  // and the file is filled up to whole words, 24 bytes.
  expected.U32(7).Varint(5, 43).Bits(0x712, 11).Varint(7, 1ull << 50).Double(1.5).Align(4);
  EXPECT_EQ(kit::ReadFile(folder / "out"), expected.bytes());
}

TEST(BitStream, ReadsIdentifiersAndTexts) {
  constexpr auto kWordRuleBytes =
      "\xE9\xF9\x04\xDA\xD7\x58\x1C\x45\x82\x27\x42\x78\x19\xEC\xE1\xDA"sv;
  BitWriter out;
  // The single bit in front shifts everything after it, so no identifier or text starts on a whole
  // byte.
  out.Bit(true).Bytes(std::string(16, '\0')).Bytes(kWordRuleBytes).Varint(7, 300);
  out.Bytes(kWordRuleBytes).CountedBytes("5 \x80").CountedBytes("").CountedBytes("x");
  StreamOf stream(out);
  ReadBitFromStream(stream);

  const GuidPairRecord pair = ReadGuidPairRecord(stream);
  EXPECT_EQ(pair.rule, kWordRule);
  EXPECT_EQ(pair.value, 300u);
  EXPECT_TRUE(pair.is_string_rule);
  // In code page 1252 the byte 0x80 is the euro sign.
  EXPECT_EQ(ReadGuidRecord(PackCodePage(1252), stream).text, u"5 €");
  // An empty text gives no value and no error; the same code page is refused only once there are
  // bytes to convert, as the next line shows.
  EXPECT_EQ(ReadCodePageString(7, stream), std::nullopt);
  EXPECT_THROW(ReadCodePageString(7, stream), CNotSupportedException);
}

}  // namespace
}  // namespace jvx
