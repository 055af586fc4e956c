#include "storage/table.h"

#include <gmock/gmock.h>

#include <array>
#include <numeric>
#include <random>
#include <utility>

#include "base/error_matchers.h"
#include "base/text_map.h"
#include "kit/allocation_count.h"
#include "kit/codec/bit_writer.h"
#include "kit/codec/tag_table.h"
#include "kit/table/table.h"
#include "kit/temp_folder.h"
#include "platform/file_spy.h"
#include "storage/browser/bitmap_browser.h"
#include "storage/format2/block_directory.h"
#include "storage/format2/file_header.h"
#include "storage/format2/position_cache.h"
#include "storage/header_info.h"
#include "storage/stream/comp_stream.h"
#include "storage/stream/structured_reads.h"
#include "storage/stream_of.h"
#include "storage/table/table_rows.h"
#include "values/named_field.h"
#include "values/record.h"

namespace jvx {
namespace {

using enum ErrorCode;
using enum kit::FieldType;
using kit::Format;

// One integer field, which holds the record's number.
kit::Table Counting(Format format, const std::vector<uint32_t>& blocks) {
  kit::Table table = {.format = format, .fields = {{"N"}}, .blocks = blocks};
  for (const uint32_t size : blocks) {
    for (uint32_t i = 0; i < size; ++i) table.rows.push_back({table.rows.size()});
  }
  return table;
}

kit::Table Points(Format format) {
  return {.format = format,
          .fields = {{"NAME", kText}, {.name = "AT", .type = kPoint, .shape = {.scale = 10}}},
          .rows = {{"a", kit::Point{0, 0}}, {"b", kit::Point{99, 49}}}};
}

class Tables : public testing::Test {
 protected:
  std::u16string Write(const kit::Table& table, const std::string& name = "table.jvx") {
    return kit::WriteTable(folder_ / name, table);
  }
  Counted<CSMLLDatabaseI> Open(const kit::Table& table, std::u16string_view oid_name = {}) {
    return OpenPlainTable(Write(table), oid_name);
  }
  // Writes the table with some of its bytes replaced.
  std::u16string WritePatched(const kit::Table& table, size_t address, const std::string& bytes) {
    return folder_.Write("patched.jvx",
                         kit::EncodeTable(table).jvx.replace(address, bytes.size(), bytes));
  }

  kit::TempFolder folder_;
  Counted<CSMFactoryI> factory_ = CreateStorageFactory(nullptr);
};

TEST_F(Tables, AreRefusedAtTheStepThatSeesTheFault) {
  const kit::Table table = Counting(Format::k2, {1});
  EXPECT_THAT([&] { factory_->OpenDatabase(kit::WindowsPath(folder_ / "none")); },
              FailsWith(kNotFound));
  EXPECT_THAT([&] { factory_->OpenDatabase(folder_.Write("short", "2XVJ")); }, FailsWith(kFile));
  EXPECT_THAT([&] { factory_->OpenDatabase(WritePatched(table, 0, "3")); },
              FailsWith(kNotSupported));
  EXPECT_THAT([&] { factory_->OpenDatabase(std::u16string(260, u'a')); }, FailsWith(kNotSupported));
  EXPECT_TRUE(COne2OneKeyDecoder().Decode(std::u16string(259, u'a')));

  const auto other_version = factory_->OpenDatabase(WritePatched(table, 4, "\7"));
  EXPECT_THAT([&] { other_version->OpenLLDatabase(); }, FailsWith(kNotSupported));
  factory_->SetExpectedSignature(7);
  const auto other_signature = factory_->OpenDatabase(Write(Points(Format::k1)));
  EXPECT_THAT([&] { other_signature->OpenLLDatabase(); }, FailsWith(kNotSupported));
  EXPECT_FALSE(other_signature->HasTypedShapeField());
}

TEST_F(Tables, OfFormat1NeedTheSpatialIndexBesideThem) {
  for (const std::string name : {"streets.tab.jvx", "city.old/streets"}) {
    EXPECT_TRUE(factory_->OpenDatabase(Write(Points(Format::k1), name))->HasTypedShapeField());
  }
  kit::Table table = Points(Format::k1);
  table.spatial.present = false;
  EXPECT_THAT([&] { Open(table); }, FailsWith(kNotSupported));
}

TEST_F(Tables, OfFormat2TellTheirIdAndShapesBeforeTheyOpen) {
  kit::Table table = Points(Format::k2);
  table.fields[0].surplus_bytes = 3;
  table.fields[1].shape.typed = false;
  table.id = kit::kNoGuid;
  const auto untyped = factory_->OpenDatabase(Write(table));
  EXPECT_FALSE(untyped->HasTypedShapeField());
  EXPECT_FALSE(untyped->GetIds());

  table.fields.push_back({"TYPED", kPoint});
  for (kit::Row& row : table.rows) row.push_back(row.back());
  table.id = kit::kTableId;
  const auto typed = factory_->OpenDatabase(Write(table));
  EXPECT_TRUE(typed->HasTypedShapeField());
  EXPECT_EQ(typed->GetIds(), MakeGuid("7AB1E000-1111-4222-8333-444455556666"));
  const auto ids = typed->OpenLLDatabase()->GetDataID();
  EXPECT_EQ(ids->GetFirstId(), typed->GetIds());
  EXPECT_EQ(ids->GetFieldIndexById(ids->GetFieldId(2).value()), 2);
}

TEST_F(Tables, OfFormat2DoWithoutASectionOrRefuseAFaultyField) {
  // Puts `bytes` at a distance from the last place where `mark` stands.
  const auto open = [&](const std::string& mark, int distance, const std::string& bytes) {
    const kit::Table table = Counting(Format::k2, {1});
    const size_t address = kit::EncodeTable(table).jvx.rfind(mark) + distance;
    return OpenPlainTable(WritePatched(table, address, bytes), u"OID");
  };
  const auto without = [&](char tag) { return open(tag + std::string(15, '\0'), 15, "?"); };
  EXPECT_TRUE(without(0x14)->CreateBlockIdBrowser()->IsEnd());
  EXPECT_THAT([&] { without(0x15); }, FailsWith(kNotSupported));
  EXPECT_EQ(without(0x16)->GetAllFieldCount(), 0);

  const std::string format_class = "\x06\x43\xC7\x83";
  EXPECT_THAT([&] { open(format_class, 15, "?"); }, FailsWith(kArchive));
  EXPECT_THAT([&] { open(format_class, 16, "\5"); }, FailsWith(kArchive));  // the body's length
}

TEST_F(Tables, OfFormat1OpenWithAFieldOutsideTheirGroups) {
  kit::BitWriter file;
  file.U32(kFormat1Signature).U32(0).U32(20).U32(1).U32(0);         // one block of one record
  file.U32(1).U32(1).Varint(5, 1).Varint(5, 4).Bit(false);          // one group
  file.U32(1).Varint(5, 0).Varint(5, 1).Varint(5, 9).Varint(5, 0);  // an integer in group 9
  file.Varint(5, 0).Bit(false).Varint(5, 10);
  const std::u16string path = folder_.Write("stray.jvx", file.bytes());

  const auto block = factory_->OpenTable(path)->CreateBlockSet(1)->GetBlock(0);
  EXPECT_FALSE(block->GetFieldData(0, 0));
  EXPECT_FALSE(block->OpenRecordSet({{0}})->GetRecord(0)->GetValue(0));
}

TEST_F(Tables, OpenFromPropertiesAndAProfile) {
  kit::Table table = Points(Format::k1);
  table.signature = 77;
  Write(table);
  std::filesystem::rename(folder_ / "table.jvi", folder_ / "boxes");
  const std::u16string profile =
      folder_.Write("paths.ini", "[Files]\r\nData=" + (folder_ / "table.jvx").string() +
                                     "\r\nBoxes=" + (folder_ / "boxes").string() + "\r\nNone=\r\n");
  const auto decoder = MakeCounted<CIniKeyReader>(profile, u"Files");
  EXPECT_FALSE(decoder->Decode(u"None"));

  CMyURLImpl properties;
  const auto open = [&] { return ConfigureStorageFactory(properties, decoder, nullptr); };
  EXPECT_THAT(open, FailsWith(kBadValue));
  properties.SetText(kTableNameProperty, u"Data");
  properties.SetText(kJviNameProperty, u"Boxes");
  properties.SetText(kSignatureProperty, u"77x");
  properties.SetText(kUnitFactorProperty, u"2.5");
  EXPECT_EQ(open()->GetHeader().GetShapeScale(1), 4.0);
  properties.SetText(kUnitFactorProperty, u"fast");
  EXPECT_THAT(open, FailsWith(kBadValue));
}

TEST_F(Tables, DescribeTheirFields) {
  for (const Format format : {Format::k1, Format::k2}) {
    const auto table = Open(Points(format), u"OID");
    EXPECT_EQ(table->GetOidField(), 2);
    EXPECT_EQ(table->GetField(2)->GetName(), u"OID");
    EXPECT_EQ(table->GetField(2)->GetFieldType()->As<CUINT32Field>().GetWidth(), 10);
    EXPECT_FALSE(table->GetField(3));
    EXPECT_TRUE(table->IsPlainTextField(0));
    EXPECT_FALSE(table->IsPlainTextField(1));
    EXPECT_EQ(table->GetHeader().GetShapeExtent(1), (Extent32{0, 0, 100, 50}));
    EXPECT_FALSE(table->CreateBlockSet(1)->GetBlock(0)->GetFieldData(0, 2));
  }
  const auto code_pages = Open(Points(Format::k2))->GetDataEnc();
  EXPECT_EQ(code_pages->GetFieldCodePage(0), 0x04E40000);
  EXPECT_FALSE(code_pages->GetFieldCodePage(1));
}

TEST_F(Tables, LetAStoredFieldHideTheObjectId) {
  for (const Format format : {Format::k1, Format::k2}) {
    const auto table = Open(Points(format), u"name");
    EXPECT_FALSE(table->GetOidField());
    EXPECT_EQ(table->GetFieldCount(), 2);
    EXPECT_EQ(table->GetAllFieldCount(), format == Format::k2 ? 3 : 2);
    EXPECT_EQ(table->MapFieldIndex(1), 1);
    EXPECT_FALSE(table->MapFieldIndex(2));
  }
}

TEST_F(Tables, OfFormat1NumberRecordsByBlockAndPosition) {
  const auto table = Open(Counting(Format::k1, {3, 0, 5}));
  const auto access = table->CreateDirectAccess();
  EXPECT_EQ(table->GetIdRange(), (IdRange{3, 0x30000}));
  EXPECT_EQ(access->RecordNumberToId(3), 0x20000);
  EXPECT_EQ(access->RecordNumberToId(2), 2);
  EXPECT_EQ(access->IdToRecordNumber(0x20004), 7);
  EXPECT_FALSE(access->RecordNumberToId(8) || access->IdToRecordNumber(0x30000));
  EXPECT_FALSE(access->RecordNumbersToIds2({}, {}));
  EXPECT_EQ(table->GetIdCracker()->Join({0x12345, 0x10001}), 0x23450001);
  EXPECT_THAT([&] { table->CreateBlockSet(1)->GetBlock(3); }, FailsWith(kBadValue));
}

TEST_F(Tables, OfFormat2NumberRecordsThroughAllBlocks) {
  const auto table = Open(Counting(Format::k2, {100, 0, 50}));
  const auto cracker = table->GetIdCracker();
  EXPECT_EQ(table->GetIdRange(), (IdRange{3, 150}));
  EXPECT_EQ(cracker->Split(100), (RecordPosition{2, 0}));
  EXPECT_EQ(cracker->Split(99), (RecordPosition{0, 99}));
  EXPECT_FALSE(cracker->Split(150) || cracker->Join({3, 0}));
  EXPECT_THAT([&] { table->CreateBlockSet(1)->GetBlock(3); }, FailsWith(kNotSupported));

  const auto access = table->CreateDirectAccess();
  std::array<uint32_t, 2> counts = {};
  EXPECT_FALSE(access->GetBlockRecordCounts({{2, 7}}, counts));
  EXPECT_EQ(counts[0], 50);
  EXPECT_FALSE(access->RecordNumbersToIds({}, {}));
  EXPECT_TRUE(access->RecordNumbersToIds2({}, {}) && access->BlockNumbersToIds({}, {}));

  EXPECT_EQ(Open(Counting(Format::k2, {0, 0, 1}))->GetIdCracker()->Split(0),
            (RecordPosition{2, 0}));
}

TEST_F(Tables, RefuseMoreRecordsThanIdsCanName) {
  const auto table =
      factory_->OpenTable(WritePatched(Counting(Format::k1, {1, 1}), 12, "\xFF\xFF\xFF\xFF"));
  EXPECT_THAT([&] { table->CreateDirectAccess()->GetTotalRecordCount(); }, FailsWith(kArchive));
}

TEST_F(Tables, RememberThatTheirDataDidNotOpen) {
  factory_->SetPositionCacheMode(PositionCacheMode{2});
  const auto table = factory_->OpenTable(Write(Counting(Format::k2, {1})));
  EXPECT_THAT([&] { table->CreateBlockSet(1)->GetBlock(0); }, FailsWith(kNotSupported));
  EXPECT_THAT([&] { table->CreateBlockSet(1)->GetBlock(0); }, FailsWith(kUnspecified));
  EXPECT_THAT([&] { table->CreateDirectAccess()->GetTotalRecordCount(); }, FailsWith(kUnspecified));
}

// Blocks of one record in `kWideFields` integer fields, three pages of the paged directory
// across, whose values are 100 x block + field.
constexpr uint32_t kWideFields = 23;
kit::Table Wide(uint32_t blocks) {
  kit::Table table = {.block_size = 1};
  for (uint32_t field = 0; field < kWideFields; ++field) {
    table.fields.push_back({"F" + std::to_string(field), kInteger, {.numbers = kit::NumLenRule{}}});
  }
  table.generated = {blocks, [](size_t block) {
                       kit::Row row;
                       while (row.size() < kWideFields) row.push_back(100 * block + row.size());
                       return row;
                     }};
  return table;
}

TEST_F(Tables, FindTheirMiniblocksAgainAfterAPageIsEvicted) {
  // Twelve pages in three slots, with a short last page in both directions.
  constexpr uint32_t kBlocks = 1510;
  constexpr uint32_t kFields = kWideFields;
  const std::u16string path = Write(Wide(kBlocks));

  for (const auto mode : {PositionCacheMode::kWhole, PositionCacheMode::kPaged}) {
    factory_->SetPositionCacheMode(mode);
    const auto blocks = factory_->OpenTable(path)->CreateBlockSet(1);
    for (uint32_t step = 0; step < 100; ++step) {
      const uint32_t block = kBlocks - 1 - step * 377 % kBlocks;
      const uint32_t field = step * 7 % kFields;
      const auto record = blocks->GetBlock(block)->OpenRecordSet({&field, 1})->GetRecord(0);
      ASSERT_EQ(ToKitValue(*record->GetValue(0)), 100 * block + field);
    }
  }
}

TEST_F(Tables, ReadOnlyTheDirectoryPagesOfTheGroupsAskedFor) {
  // Two rows of three pages in three slots. Block 500 is read first and block 499 then, so that
  // the stream's buffer holds both; the second field of block 500 is then in reach without a read,
  // as long as the page of its address was not pushed out for groups that nobody asked for.
  factory_->SetPositionCacheMode(PositionCacheMode::kPaged);
  const auto blocks = factory_->OpenTable(Write(Wide(1000)))->CreateBlockSet(2);
  const auto value = [](const Counted<CSMBlockI>& block, uint32_t field) {
    return ToKitValue(*block->OpenRecordSet({&field, 1})->GetRecord(0)->GetValue(0));
  };
  const Counted<CSMBlockI> later = blocks->GetBlock(500);
  ASSERT_EQ(value(later, 0), 50000);
  const Counted<CSMBlockI> earlier = blocks->GetBlock(499);
  ASSERT_EQ(value(earlier, 0), 49900);

  const FileSpy reads(FileOperation::kRead);
  EXPECT_EQ(value(later, 1), 50001);
  EXPECT_EQ(reads.count(), 0);
}

TEST_F(Tables, ReadABlockAsWithoutItsReadAheadWhenThatFails) {
  // Block 499 lies far beyond what the read of block 0 left in the buffer, and its field 9 is read
  // first, so that the buffer is filled from its first group; a failure of that read leaves the
  // group to be read on its own.
  factory_->SetPositionCacheMode(PositionCacheMode::kPaged);
  const auto blocks = factory_->OpenTable(Write(Wide(500)))->CreateBlockSet(1);
  const uint32_t field = 9;
  const auto value = [&](uint32_t block) {
    return ToKitValue(
        *blocks->GetBlock(block)->OpenRecordSet({&field, 1})->GetRecord(0)->GetValue(0));
  };
  ASSERT_EQ(value(0), 9);

  FileSpy reads(FileOperation::kRead);
  reads.FailNth(1);
  EXPECT_EQ(value(499), 49909);
  EXPECT_TRUE(reads.has_failed());
  EXPECT_EQ(reads.count(), 2);
}

TEST(BlockDirectory, ReadsEveryEntryWhereverTheEndOfItsReadBufferFalls) {
  // Directories of entries with no group, one, three and twelve: an id, a record count of two
  // groups, and for each group an address of two groups and a number of one group for the first
  // and of two for the others, so that the ends of the numbers fall in no regular pattern and an
  // entry of twelve is longer than a step of the walk. The first `shift` entries have a
  // count of three groups, so that as the shift goes up to the length of an entry, the end of the
  // buffer through which the directory is read falls at every offset of an entry: in its id,
  // between the groups of its count and of its numbers, and after its end, where the entry lies
  // whole but the walk wants more bytes at hand (21 for an entry, 8 for a word of numbers). Each
  // layout starts at another byte of a word. Entry 100 has its count in six groups, which the walk
  // leaves to the bit reader in mid-buffer, and entry 101 in five, the most that it reads itself.
  // Entry 102 has an address of three groups, whose entry a lookup leaves to the bit reader.
  for (const uint32_t groups : {0u, 1u, 3u, 12u}) {
    const uint32_t entry_bytes = 16 + 2 + 8 * groups - (groups > 0 ? 2 : 0);
    const uint32_t entries = LentReadBuffer::kDefaultBytes / entry_bytes + 100;  // past its end
    std::vector<GUID> ids;
    std::vector<std::optional<uint32_t>> addresses;
    for (uint32_t entry = 0; entry < entries; ++entry) {
      const kit::Guid id = kit::BlockId(entry);
      ids.push_back({id.data1, id.data2, id.data3, id.data4});
      for (uint32_t group = 0; group < groups; ++group)
        addresses.push_back(entry == 102 && group == 0 ? 3'000'000'000 : 40000 + entry * 3 + group);
    }
    for (uint32_t shift = 0; shift < entry_bytes; ++shift) {
      SCOPED_TRACE(testing::Message() << groups << " groups, shifted by " << shift);
      std::vector<uint32_t> counts(entries, 200);
      std::fill_n(counts.begin(), shift, 20000);
      counts[100] = 200;
      counts[101] = 4'000'000'000;
      kit::BitWriter out;
      kit::TagTable tags(out);
      out.Bytes(std::string(groups, '\0'));
      tags.Begin(kBlockDirectoryTag);
      out.Varint(7, entries);
      for (uint32_t entry = 0; entry < entries; ++entry) {
        out.Id(kit::BlockId(entry));
        if (entry == 100) {
          out.Bytes(std::string_view("\xC8\x81\x80\x80\x80\x00", 6));  // 200
        } else {
          out.Varint(7, counts[entry]);
        }
        for (uint32_t group = 0; group < groups; ++group) {
          out.Varint(15, *addresses[entry * groups + group]).Varint(15, group * 40000);
        }
      }
      tags.Finish();

      StreamOf stream(out.bytes(), CCompFileStream::kDefaultBufferWords);
      CSmTagAddressIm read_tags;
      stream.SeekByte(ReadVarLengthBits(stream, kAddressVarintWidth));
      read_tags.Read(stream);
      for (const auto& [mode, steps] :
           {std::pair{PositionCacheMode::kWhole, CSmBlockInfoIm2::Steps::kWidest},
            std::pair{PositionCacheMode::kPaged, CSmBlockInfoIm2::Steps::kWidest},
            std::pair{PositionCacheMode::kWhole, CSmBlockInfoIm2::Steps::kPortable}}) {
        CSmBlockInfoIm2 directory(stream, read_tags, groups, mode, std::span<const uint8_t>(),
                                  steps);
        std::vector<std::optional<uint32_t>> positions;
        for (uint32_t entry = 0; entry < directory.GetBlockCount(); ++entry) {
          for (uint32_t group = 0; group < groups; ++group) {
            positions.push_back(directory.GetGroupPosition(entry, group));
          }
        }
        std::vector<GUID> read_ids;
        for (size_t block = 0; block < directory.block_guids().size(); ++block) {
          read_ids.push_back(directory.block_guids()[block]);
        }
        ASSERT_EQ(read_ids, ids);
        ASSERT_EQ(std::vector(directory.record_counts().begin(), directory.record_counts().end()),
                  counts);
        ASSERT_EQ(positions, addresses);
      }
    }
  }
}

TEST_F(Tables, OfFormat2RefuseADirectoryThatRunsPastTheFileWhicheverBlockIsAskedFor) {
  // Most blocks start beyond 32 KB, so that their addresses take two groups of the directory.
  constexpr uint32_t kBlocks = 256;
  kit::Table table = {.fields = {{"N"}}, .block_size = 128};
  table.generated = {128 * kBlocks,
                     [](size_t row) { return kit::Row{row * 2654435761 % 1000003}; }};
  std::string bytes = kit::EncodeTable(table).jvx;
  CCompFileStream stream;
  stream.Open(folder_.Write("intact.jvx", bytes));
  ASSERT_TRUE(ReadFileHeader(stream).tags.SeekSection(stream, kBlockDirectoryTag));
  const uint32_t count_at = stream.GetByteAddress();
  ASSERT_EQ(ReadVarLengthBits(stream, kHeaderVarintWidth), kBlocks);

  // The count claims as many entries as the rest of the file holds at their shortest (an id, a
  // group for the record count and one for each number), far more than it holds as they are.
  constexpr uint32_t kShortestEntry = 16 + 1 + 2 * 2;
  const auto claimed = static_cast<uint32_t>((bytes.size() - count_at - 2) / kShortestEntry);
  ASSERT_GT(claimed, kBlocks);
  bytes[count_at] = static_cast<char>((claimed & 0x7F) | 0x80);
  bytes[count_at + 1] = static_cast<char>(claimed >> 7);
  const std::u16string path = folder_.Write("claims.jvx", bytes);
  for (const auto mode : {PositionCacheMode::kWhole, PositionCacheMode::kPaged}) {
    factory_->SetPositionCacheMode(mode);
    EXPECT_THAT([&] { factory_->OpenTable(path)->CreateBlockSet(1)->GetBlock(0); },
                FailsWith(kFile));
  }
}

TEST(PositionPages, StayWithinTheirBudgets) {
  CCompFileStream stream;
  EXPECT_EQ(CSmMiniblockPosCachePages(1200, 3, stream).slot_count(), 3);
  EXPECT_EQ(CSmMiniblockPosCachePages(2000, 20, stream).slot_count(), 3);
  EXPECT_EQ(CSmMiniblockPosCachePages(25000, 20, stream).slot_count(), 10);
  EXPECT_EQ(CSmMiniblockPosCachePages(100000, 20, stream).slot_count(), 26);
}

TEST_F(Tables, EvictTheOldestBlockThatIsNotInUse) {
  const auto blocks = Open(Counting(Format::k2, {1, 1, 1, 1}))->CreateBlockSet(2);
  const size_t without_blocks = LiveEngineObjects();
  const auto first = blocks->GetBlock(0);
  blocks->GetBlock(1);
  const auto third = blocks->GetBlock(2);
  EXPECT_EQ(LiveEngineObjects(), without_blocks + 2);
  EXPECT_EQ(blocks->GetBlock(0), first);

  blocks->GetBlock(3);
  EXPECT_EQ(LiveEngineObjects(), without_blocks + 3);
  // The blocks kept are still found as themselves after one before them went.
  EXPECT_EQ(blocks->GetBlock(2), third);
  EXPECT_EQ(blocks->GetBlock(0), first);
  blocks->ClearCache();
  EXPECT_EQ(LiveEngineObjects(), without_blocks + 2);
  EXPECT_EQ(ToKitValue(*third->OpenRecordSet({{0}})->GetRecord(0)->GetValue(0)), 2);
}

TEST_F(Tables, GiveWayInTheOrderTheyCameWhateverTheOrderTheyFellIdleIn) {
  // Random numbers, so that each block is longer than the file's read buffer, and a block that
  // went must be read from the file again.
  kit::Table model = {.format = Format::k2, .fields = {{"N"}}, .blocks = {1500, 1500, 1500, 1500}};
  std::mt19937 random(7);
  for (int row = 0; row < 6000; ++row) model.rows.push_back({static_cast<int32_t>(random() >> 1)});
  const auto blocks = OpenPlainTable(Write(model), {})->CreateBlockSet(1);
  const auto first_of = [&](uint32_t block) {
    return ToKitValue(*blocks->GetBlock(block)->OpenRecordSet({{0}})->GetRecord(0)->GetValue(0));
  };

  std::vector<Counted<CSMBlockI>> held;
  for (uint32_t block = 0; block < 3; ++block) {
    held.push_back(blocks->GetBlock(block));
    held.back()->OpenRecordSet({{0}})->GetRecord(0)->GetValue(0);
  }
  held[1].Reset();
  held[0].Reset();
  const auto fourth = blocks->GetBlock(3);
  folder_.Write("table.jvx", "");
  EXPECT_EQ(first_of(1), model.rows[1500][0]);
  EXPECT_THAT([&] { first_of(0); }, FailsWith(kFile));
}

TEST_F(Tables, ReadEachBlockAsItsOwnWhicheverBlockWasReadBeforeIt) {
  // A block that goes lends its room to the next; long values of one block, and more of them,
  // must not show through in the block after it.
  for (const Format format : {Format::k1, Format::k2}) {
    SCOPED_TRACE(static_cast<int>(format));
    kit::Table model = {
        .format = format,
        .fields = {{"N"},
                   {.name = "T", .type = kText, .width = 30},
                   {.name = "U", .type = kText, .width = 30, .joins_previous = true},
                   {"R", kReal}},
        .blocks = {30, 2, 30, 3}};
    for (uint32_t block = 0, row = 0; block < model.blocks.size(); ++block) {
      const std::string text = block % 2 == 0 ? "a longer text of block" : "b";
      for (uint32_t i = 0; i < model.blocks[block]; ++i, ++row) {
        const auto n = static_cast<int32_t>(block % 2 == 0 ? 1'000'000 + row : row);
        model.rows.push_back({n, text + " " + std::to_string(row), text, 0.5 + n});
      }
    }
    // Format 1 pads the texts of a joined group to their width.
    const auto unpadded = [](const kit::Value& value) -> kit::Value {
      const std::string* text = value.As<std::string>();
      return text ? kit::Value(text->substr(0, text->find_last_not_of(' ') + 1)) : value;
    };
    const auto blocks = Open(model)->CreateBlockSet(1);
    for (const uint32_t block : {0, 1, 2, 3, 1, 0}) {
      const auto records = blocks->GetBlock(block)->OpenRecordSet({{0, 1, 2, 3}});
      const size_t first = std::accumulate(model.blocks.begin(), model.blocks.begin() + block, 0u);
      for (uint32_t i = 0; i < model.blocks[block]; ++i) {
        const auto record = records->GetRecord(i);
        for (uint32_t field = 0; field < 4; ++field) {
          EXPECT_EQ(unpadded(ToKitValue(*record->GetValue(field))), model.rows[first + i][field])
              << block << " " << i << " " << field;
        }
      }
    }
  }
}

TEST_F(Tables, ReadEachBlocksLinesAsItsOwnWhicheverBlockLentThemItsRoom) {
  // The block that gives way keeps its shapes' room for the next block's, also where it left some
  // shapes for later or passed them over; a block of null shapes comes between.
  kit::Table model = {
      .format = Format::k2, .fields = {{"N"}, {"SHAPE", kPolyline}}, .blocks = {40, 3, 6, 40}};
  for (uint32_t block = 0, row = 0; block < model.blocks.size(); ++block) {
    for (uint32_t i = 0; i < model.blocks[block]; ++i, ++row) {
      const auto n = static_cast<int32_t>(row);
      std::vector<kit::Point> points;
      for (int32_t k = 0; k <= (block == 0 ? 12 : 1 + n % 3); ++k) points.push_back({n + k, -k});
      model.rows.push_back({n, block == 1 ? kit::Value() : kit::Value(kit::Line(points))});
    }
  }
  const auto blocks = Open(model)->CreateBlockSet(1);
  // The record read first decides what is passed over and what is left for later.
  const std::pair<uint32_t, uint32_t> kReads[] = {{0, 20}, {2, 3}, {1, 1}, {3, 39},
                                                  {0, 0},  {3, 5}, {2, 0}, {0, 39}};
  for (const auto& [block, first] : kReads) {
    SCOPED_TRACE(testing::Message() << block << " from " << first);
    const auto records = blocks->GetBlock(block)->OpenRecordSet({{0, 1}});
    const size_t start = std::accumulate(model.blocks.begin(), model.blocks.begin() + block, 0u);
    std::vector<uint32_t> order = {first};
    for (uint32_t i = 0; i < model.blocks[block]; ++i) {
      if (i != first) order.push_back(i);
    }
    for (const uint32_t i : order) {
      EXPECT_EQ(ToKitValue(*records->GetRecord(i)->GetValue(1)), model.rows[start + i][1]) << i;
    }
  }
}

TEST_F(Tables, ReadEachRecordOfADamagedBlockAsTheWholeGroupGivesItWhicheverRecordCameFirst) {
  // A group's values depend each on the ones before it, and the group is whole or fails: every read
  // of a record, value or failure, must be what a table just opened gives when the block is read
  // from its first record, in whatever order the ids are asked for. Blocks pass on their room from
  // each block to the next in a set of one block.
  std::vector<kit::Table> models;
  for (const Format format : {Format::k1, Format::k2}) {
    // Numbers, texts and lines in blocks of several sizes.
    kit::Table& mixed =
        models.emplace_back(kit::Table{.format = format,
                                       .fields = {{"N"}, {"T", kText}, {"SHAPE", kPolyline}},
                                       .blocks = {30, 2, 0, 12, 30, 5}});
    for (uint32_t block = 0, row = 0; block < mixed.blocks.size(); ++block) {
      for (uint32_t i = 0; i < mixed.blocks[block]; ++i, ++row) {
        const auto n = static_cast<int32_t>(row);
        std::vector<kit::Point> points;
        for (int32_t k = 0; k <= (block % 3 == 0 ? 9 : 1 + n % 2); ++k) points.push_back({n, k});
        // Format 1 has no null shapes.
        const bool null_shape = format == Format::k2 && (block == 3 || (block == 4 && i % 4 == 0));
        mixed.rows.push_back({block == 4 ? 7 : n, std::string(block % 2 ? 1 : 20, 'a' + i % 26),
                              null_shape ? kit::Value() : kit::Value(kit::Line(points))});
      }
    }
    // Texts alone, in one block.
    kit::Table& texts = models.emplace_back(kit::Table{.format = format, .fields = {{"V", kText}}});
    for (int32_t row = 0; row < 200; ++row) {
      texts.rows.push_back({std::string(1 + row % 5, static_cast<char>('a' + row * 7 % 26))});
    }
  }
  for (const kit::Table& model : models) {
    const auto format = model.format;
    const auto field_count = static_cast<uint32_t>(model.fields.size());
    std::vector<uint32_t> fields(field_count);
    std::iota(fields.begin(), fields.end(), 0);
    const auto record_count = static_cast<uint32_t>(model.rows.size());
    std::vector<RecordPosition> positions;
    for (uint32_t block = 0; block < std::max<size_t>(model.blocks.size(), 1); ++block) {
      const uint32_t count = model.blocks.empty() ? record_count : model.blocks[block];
      for (uint32_t i = 0; i < count; ++i) positions.push_back({block, i});
    }
    const std::string bytes = kit::EncodeTable(model).jvx;
    // What each field of the record of `id` gives, or why not.
    const auto read = [&](CSMLLDatabaseI& table, CSMBlockSetI& blocks, std::optional<uint32_t> id) {
      std::vector<std::string> seen;
      try {
        const std::optional<RecordPosition> at =
            id ? table.GetIdCracker()->Split(*id) : std::nullopt;
        if (!at) return std::vector<std::string>{"no such record"};
        const auto records = blocks.GetBlock(at->block)->OpenRecordSet(fields);
        for (uint32_t field = 0; field < field_count; ++field) {
          try {
            const auto value = records->GetRecord(at->position)->GetValue(field);
            seen.push_back(value ? testing::PrintToString(ToKitValue(*value)) : "none");
          } catch (const CException& error) {
            seen.push_back(error.what());
          }
        }
      } catch (const CException& error) {
        seen.push_back(error.what());
      }
      return seen;
    };
    std::vector<uint32_t> ascending(record_count);
    std::iota(ascending.begin(), ascending.end(), 0);
    std::vector<uint32_t> descending(ascending.rbegin(), ascending.rend());
    std::vector<uint32_t> from_the_middle;
    for (uint32_t k = 0; k < record_count; ++k) {
      from_the_middle.push_back((k + record_count / 2) % record_count);
    }
    std::mt19937 random(11);
    std::vector<uint32_t> shuffled = ascending;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (int round = 0; round < 80; ++round) {
      std::string damaged = bytes;
      if (round > 0) {
        for (int hits = 0; hits <= round % 3 / 2; ++hits) {
          damaged[64 + random() % (damaged.size() - 64)] = static_cast<char>(random());
        }
      }
      const std::u16string path = folder_.Write("damaged.jvx", damaged);
      Counted<CSMLLDatabaseI> fresh;
      try {
        fresh = OpenPlainTable(path, {});
      } catch (const CException&) {
        continue;
      }
      // Format 1 numbers its records by block and position, format 2 through all blocks, which a
      // damaged directory may have fewer of.
      std::vector<std::optional<uint32_t>> ids;
      for (const RecordPosition& at : positions) ids.push_back(fresh->GetIdCracker()->Join(at));
      // Record 0 of each block is read first, so that its groups are decoded from the start.
      std::vector<std::vector<std::string>> expected;
      {
        const auto blocks = fresh->CreateBlockSet(10);
        for (const uint32_t k : ascending) expected.push_back(read(*fresh, *blocks, ids[k]));
      }
      for (const auto* order : {&from_the_middle, &descending, &shuffled}) {
        const auto table = OpenPlainTable(path, {});
        const auto blocks = table->CreateBlockSet(1);
        for (const uint32_t k : *order) {
          SCOPED_TRACE(testing::Message()
                       << static_cast<int>(format) << " of " << field_count << " fields, round "
                       << round << " record " << k << " of order " << (*order)[0]);
          ASSERT_EQ(read(*table, *blocks, ids[k]), expected[k]);
        }
      }
    }
  }
}

TEST_F(Tables, HoldNoMoreRoomForABlockThanItNeedsWhicheverBlockCameBeforeIt) {
  // The block that gives way lends its room to the next, but a small block must not keep the room
  // of a large one while it is cached, for the groups it reads and for those it does not. Where
  // nothing is counted (the thread sanitizer's own allocator) the blocks are read all the same.
  kit::Table model = {.format = Format::k2,
                      .fields = {{"N"}, {"T", kText}, {"SHAPE", kPolyline}},
                      .blocks = {40, 3, 3}};
  for (uint32_t block = 0, row = 0; block < model.blocks.size(); ++block) {
    const bool large = block == 0;
    for (uint32_t i = 0; i < model.blocks[block]; ++i, ++row) {
      const auto n = static_cast<int32_t>(row);
      std::vector<kit::Point> points;
      for (int32_t k = 0; k < (large ? 2000 : 2); ++k) points.push_back({n + k, k * k});
      model.rows.push_back({n, std::string(large ? 2000 : 2, 'a'), kit::Line(points)});
    }
  }
  const auto table = Open(model);
  const auto read = [](CSMBlockSetI& blocks, uint32_t block, std::span<const uint32_t> fields) {
    const auto records = blocks.GetBlock(block)->OpenRecordSet(fields);
    for (uint32_t i = 0; i < records->GetRecordCount(); ++i) {
      for (uint32_t k = 0; k < fields.size(); ++k) records->GetRecord(i)->GetValue(k);
    }
  };
  const std::vector<uint32_t> kAll = {0, 1, 2};
  // What the table keeps for all its blocks, such as its read buffer, is there before.
  read(*table->CreateBlockSet(1), 0, kAll);
  // Block 1 read with its text, and without.
  for (const std::vector<uint32_t>& fields : {kAll, std::vector<uint32_t>{0, 2}}) {
    SCOPED_TRACE(fields.size());
    int64_t before = kit::AllocatedBytes();
    const auto alone = table->CreateBlockSet(1);
    read(*alone, 1, fields);
    const int64_t held_alone = kit::AllocatedBytes() - before;
    before = kit::AllocatedBytes();
    const auto after_large = table->CreateBlockSet(1);
    read(*after_large, 0, kAll);
    read(*after_large, 1, fields);
    if (kit::kCountsAllocations) {
      EXPECT_GT(held_alone, 0);
      EXPECT_LT(kit::AllocatedBytes() - before, held_alone + 20'000) << held_alone;
    }
  }
}

TEST_F(Tables, HoldNoMoreRoomForABlocksShapesThanTheyTakeWhicheverBlockLentItsRoom) {
  // A block of lines three times the points of the next, and one a little smaller: the block that
  // takes the room of either holds what its own lines take, as it would when read afresh, and
  // none when it reads only its numbers.
  kit::Table model = {
      .format = Format::k2, .fields = {{"N"}, {"SHAPE", kPolyline}}, .blocks = {4, 4, 4}};
  for (const int32_t points : {3000, 1000, 900}) {
    for (int32_t row = 0; row < 4; ++row) {
      std::vector<kit::Point> line;
      for (int32_t k = 0; k < points; ++k) line.push_back({row + k, k});
      model.rows.push_back({row, kit::Line(line)});
    }
  }
  const auto table = Open(model);
  const auto read = [](CSMBlockSetI& blocks, uint32_t block, std::span<const uint32_t> fields) {
    const auto records = blocks.GetBlock(block)->OpenRecordSet(fields);
    for (uint32_t i = 0; i < records->GetRecordCount(); ++i) {
      for (uint32_t k = 0; k < fields.size(); ++k) records->GetRecord(i)->GetValue(k);
    }
  };
  const std::vector<uint32_t> kBoth = {0, 1};
  const std::vector<uint32_t> kNumbers = {0};
  // What the table keeps for all its blocks, such as its read buffer, is there before.
  read(*table->CreateBlockSet(1), 0, kBoth);
  struct Case {
    uint32_t before_it;
    const std::vector<uint32_t>& fields;
  };
  for (const Case& c : {Case{0, kBoth}, Case{2, kBoth}, Case{0, kNumbers}}) {
    int64_t start = kit::AllocatedBytes();
    const auto alone = table->CreateBlockSet(1);
    read(*alone, 1, c.fields);
    const int64_t held_alone = kit::AllocatedBytes() - start;
    start = kit::AllocatedBytes();
    const auto after = table->CreateBlockSet(1);
    read(*after, c.before_it, kBoth);
    read(*after, 1, c.fields);
    if (kit::kCountsAllocations) {
      EXPECT_GT(held_alone, 0);
      // Slack for what the process sets up once, whichever test comes first, and for the empty
      // shape block that a block keeps for the next to load into.
      EXPECT_LE(kit::AllocatedBytes() - start, held_alone + 4'000)
          << "after block " << c.before_it << ", " << c.fields.size() << " fields";
    }
  }
}

TEST_F(Tables, HoldNoMoreRoomForABlocksTextsAndShapesThanTheyTakeWhicheverRecordIsReadFirst) {
  // Texts declared far longer than they are: a cached block keeps the bytes that its texts take
  // (and a few), not room for each at its declared length. Its lines, of which one is long, take
  // the room of the points that they have, not that and room for the longest once more.
  kit::Table model = {
      .format = Format::k2,
      .fields = {{"N"},
                 {.name = "T", .type = kText, .coding = {.declared_length = 2000}, .width = 2000},
                 {"SHAPE", kPolyline}},
      .blocks = {256, 256, 256}};
  for (int32_t row = 0; row < 768; ++row) {
    std::vector<kit::Point> points;
    for (int32_t k = 0; k < (row % 256 == 3 ? 3000 : 2); ++k) points.push_back({row + k, k});
    model.rows.push_back({row, std::to_string(1000 + row % 9000), kit::Line(points)});
  }
  const auto table = Open(model);
  for (const uint32_t field : {1, 2}) {
    const auto held = [&](uint32_t first) {
      const int64_t before = kit::AllocatedBytes();
      const auto blocks = table->CreateBlockSet(3);
      for (uint32_t block = 0; block < 3; ++block) {
        const auto records = blocks->GetBlock(block)->OpenRecordSet({{0, field}});
        EXPECT_EQ(ToKitValue(*records->GetRecord(first)->GetValue(1)),
                  model.rows[256 * block + first][field])
            << "field " << field;
      }
      return kit::AllocatedBytes() - before;
    };
    // What the table keeps for all its blocks, such as its read buffer, is there before. A trace
    // would take room of its own while it is held.
    held(0);
    const int64_t from_the_first = held(0);
    for (const uint32_t first : {5, 128, 255}) {
      const int64_t bytes = held(first);
      if (kit::kCountsAllocations) {
        EXPECT_LE(bytes, from_the_first) << "field " << field << " read first at " << first;
      }
    }
  }
}

TEST_F(Tables, HoldTheRoomOfABlocksShapesAlonePastWhatIsReservedAtOnce) {
  // A stored count is believed only so far before the data bears it out, and past that the arrays
  // grow as the shapes are read. A cached block of 70,000 points, as lines or as points, keeps
  // the room that they take, as one of 63,000 does, whose room is reserved at once.
  const auto held_per_point = [&](kit::FieldType type, int32_t points) {
    kit::Table model = {.format = Format::k2, .fields = {{"SHAPE", type}}};
    if (type == kPoint) {
      for (int32_t i = 0; i < points; ++i) model.rows.push_back({kit::Point{i, i % 7}});
    } else {
      for (int32_t line = 0; line < 7; ++line) {
        std::vector<kit::Point> along;
        for (int32_t k = 0; k < points / 7; ++k) along.push_back({line + k, k % 5});
        model.rows.push_back({kit::Line(along)});
      }
    }
    model.blocks = {static_cast<uint32_t>(model.rows.size())};
    const auto table = Open(model);
    const auto read = [](CSMBlockSetI& blocks) {
      const auto records = blocks.GetBlock(0)->OpenRecordSet({{0}});
      EXPECT_TRUE(records->GetRecord(1)->GetValue(0));
    };
    // What the table keeps for all its blocks, such as its read buffer, is there before.
    read(*table->CreateBlockSet(1));
    const int64_t before = kit::AllocatedBytes();
    const auto blocks = table->CreateBlockSet(1);
    read(*blocks);
    return static_cast<double>(kit::AllocatedBytes() - before) / points;
  };
  for (const kit::FieldType type : {kPolyline, kPoint}) {
    const double reserved = held_per_point(type, 63'000);
    const double grown = held_per_point(type, 70'000);
    if (kit::kCountsAllocations) {
      EXPECT_GT(reserved, 0);
      EXPECT_LT(grown, reserved * 1.1) << (type == kPoint ? "points" : "lines");
    }
  }
}

TEST_F(Tables, TakeInAColdBlockWithoutAllocatingOnceTheCacheIsFull) {
  // The block that gives way lends its object and its room, shapes and texts included; what the
  // block read before it must not show through.
  kit::Table model = {
      .format = Format::k2,
      .fields = {{"N"}, {"T", kText}, {.name = "AT", .type = kPoint, .shape = {.scale = 10}}},
      .blocks = {2, 3, 2}};
  for (int32_t row = 0; row < 7; ++row) {
    model.rows.push_back({row, std::string(row + 1, 'a'), kit::Point{row, 2 * row}});
  }
  const auto table = Open(model);
  const auto blocks = table->CreateBlockSet(1);
  const auto read = [&](uint32_t block) {
    const auto records = blocks->GetBlock(block)->OpenRecordSet({{0, 1, 2}});
    std::vector<kit::Row> rows;
    for (uint32_t i = 0; i < records->GetRecordCount(); ++i) {
      const auto record = records->GetRecord(i);
      rows.push_back({ToKitValue(*record->GetValue(0)), ToKitValue(*record->GetValue(1)),
                      ToKitValue(*record->GetValue(2))});
    }
    return rows;
  };
  const std::vector<kit::Row> first = read(0);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[1][0], 1);
  EXPECT_EQ(first[1][1], "aa");
  const size_t live = LiveEngineObjects();
  for (const uint32_t block : {1, 2, 0, 2}) {
    SCOPED_TRACE(block);
    const uint64_t before = kit::AllocationCount();
    const Counted<CSMBlockI> cold = blocks->GetBlock(block);
    EXPECT_EQ(kit::AllocationCount() - before, 0u);
    EXPECT_EQ(cold->GetBlockId(), block);
  }
  EXPECT_EQ(LiveEngineObjects(), live);
  const std::vector<kit::Row> second = read(1);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[0][0], 2);
  EXPECT_EQ(second[0][1], "aaa");
  EXPECT_NE(second[0][2], first[0][2]);
  EXPECT_EQ(read(0), first);

  // A block that someone holds keeps its own contents while the set goes on without it.
  const Counted<CSMBlockI> held = blocks->GetBlock(1);
  EXPECT_EQ(read(2).size(), 2u);
  EXPECT_EQ(read(0), first);
  EXPECT_EQ(ToKitValue(*held->OpenRecordSet({{1}})->GetRecord(2)->GetValue(0)), "aaaaa");
}

TEST_F(Tables, GiveEachRecordSetHeldAtOnceOnABlockItsOwnFieldsAndRecords) {
  kit::Table model = {.format = Format::k2, .fields = {{"N"}, {"T", kText}}, .blocks = {3}};
  for (int32_t row = 0; row < 3; ++row) model.rows.push_back({row, std::string(row + 1, 'a')});
  const auto block = Open(model)->CreateBlockSet(1)->GetBlock(0);
  const auto value = [](const Counted<CSMRecSetI>& records, uint32_t position, uint32_t index) {
    return ToKitValue(*records->GetRecord(position)->GetValue(index));
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const auto both = block->OpenRecordSet({{0, 1}});
    const auto text = block->OpenRecordSet({{1}});
    const auto same = block->OpenRecordSet({{0, 1}});
    const Counted<IM::CSTRecordI> held = both->GetRecord(2);
    EXPECT_EQ(value(text, 0, 0), "a");
    EXPECT_EQ(value(same, 1, 1), "aa");
    EXPECT_EQ(value(both, 0, 0), 0);
    EXPECT_EQ(ToKitValue(*held->GetValue(1)), "aaa");
    EXPECT_EQ(value(text, 1, 0), "aa");
  }
  EXPECT_EQ(value(block->OpenRecordSet({{1, 0}}), 2, 1), 2);
}

TEST_F(Tables, LetABlockGoOnceTheRecordSetsThatBorrowedItsShapesAreReleased) {
  // A borrowed shape stays with its record until the record is read again; once the set that
  // holds it goes, the shape goes too, and with it the last hold on the block.
  const kit::Table model = {
      .format = Format::k2,
      .fields = {{.name = "AT", .type = kPoint, .shape = {.scale = 10}}},
      .rows = {{kit::Point{1, 1}}, {kit::Point{2, 2}}, {kit::Point{3, 3}}, {kit::Point{4, 4}}},
      .blocks = {2, 2}};
  const auto blocks = Open(model)->CreateBlockSet(1);
  const auto borrow_shape = [&](uint32_t block) {
    const auto records = blocks->GetBlock(block)->OpenRecordSet({{0}});
    ASSERT_TRUE(records->BorrowRecord(0).BorrowValue(0));
  };
  borrow_shape(0);
  const size_t live = LiveEngineObjects();
  for (const uint32_t block : {1, 0, 1}) {
    SCOPED_TRACE(block);
    borrow_shape(block);
    EXPECT_EQ(LiveEngineObjects(), live) << "the block before it was still in use";
  }
}

TEST_F(Tables, OfFormat1AlwaysCacheTenBlocks) {
  const auto blocks = Open(Counting(Format::k1, std::vector<uint32_t>(12, 1)))->CreateBlockSet(1);
  const size_t without_blocks = LiveEngineObjects();
  for (uint32_t block = 0; block < 12; ++block) blocks->GetBlock(block);
  EXPECT_EQ(LiveEngineObjects(), without_blocks + 10);
}

// What a plain read must agree with: the value that BorrowValue gives.
void ExpectPlainAsBorrowed(const IM::CSTRecordI::PlainValue& plain, const CRDataType* value) {
  using Kind = IM::CSTRecordI::PlainValue::Kind;
  ASSERT_NE(plain.kind, Kind::kOther) << "each field of these kinds is read plain";
  ASSERT_TRUE(value);
  switch (plain.kind) {
    case Kind::kNull:
      EXPECT_TRUE(value->IsNull());
      EXPECT_NE(value->GetType(), ValueKind::kString);
      break;
    case Kind::kInt32:
      ASSERT_TRUE(value->AsIf<CRINT32Type>() && !value->IsNull());
      EXPECT_EQ(plain.int32, value->As<CRINT32Type>().GetValue());
      break;
    case Kind::kReal:
      ASSERT_TRUE(value->AsIf<CRFixedPtType>() && !value->IsNull());
      EXPECT_EQ(plain.real, value->As<CRFixedPtType>().GetValue().ToDouble());
      break;
    case Kind::kText:
      ASSERT_TRUE(value->AsIf<CRStringType>());
      EXPECT_EQ(plain.text, value->As<CRStringType>().text());
      break;
    case Kind::kDate:
      ASSERT_TRUE(value->AsIf<CRDateType>() && !value->IsNull());
      EXPECT_EQ(plain.date, value->As<CRDateType>().GetValue());
      break;
    default:
      break;
  }
}

TEST_F(Tables, ReadPlainValuesAsTheirHoldersGiveThem) {
  // Format 1 takes a number from the first bytes of its field, format 2 only from exactly as many
  // as it has; nulls of every kind, and texts that a format converts.
  for (const Format format : {Format::k1, Format::k2}) {
    SCOPED_TRACE(format == Format::k1 ? "format 1" : "format 2");
    kit::Table table = {
        .format = format,
        .fields = {{"N"},
                   {"R", kReal},
                   {.name = "T", .type = kText, .text = {.letter_case = kit::LetterCase::kUpper}},
                   {"IT", kIntegerAsText},
                   {"TI", kTextAsInteger}},
        .blocks = {3, 4}};
    if (format == Format::k2) table.fields.push_back({"D", kDate});
    const std::vector<std::vector<kit::Value>> columns = {
        {1, kit::kNull, -1, 0, 65536, -70000, 7},
        {1.25, kit::kNull, -3.5, 0.0, 1e6, 2.75, -0.01},
        {"a", "", "Straße", "b", format == Format::k2 ? kit::kNull : kit::Value(""), "x", "yz"},
        {"12", "-3", "", "4", "x", "7", "0"},
        {5, 6, kit::kNull, -8, 9, 10, 11},
        {kit::Date{1989, 6, 1}, kit::kNull, kit::Date{2000, 2, 29}, kit::Date{1900, 1, 1},
         kit::Date{2100, 12, 31}, kit::Date{1950, 7, 15}, kit::kNull}};
    for (size_t row = 0; row < columns[0].size(); ++row) {
      table.rows.emplace_back();
      for (size_t field = 0; field < table.fields.size(); ++field) {
        table.rows.back().push_back(columns[field][row]);
      }
    }
    const auto blocks = Open(table, u"OID")->CreateBlockSet(1);
    const uint32_t oid = static_cast<uint32_t>(table.fields.size());
    std::vector<uint32_t> fields = {oid};
    for (uint32_t field = 0; field < oid; ++field) fields.push_back(field);
    for (uint32_t block = 0; block < 2; ++block) {
      const auto records = blocks->GetBlock(block)->OpenRecordSet(fields);
      // In an order of their own, each field once; past the last field nothing is read plain.
      const std::vector<uint32_t> indices = [&] {
        std::vector<uint32_t> all(fields.size());
        for (uint32_t i = 0; i < all.size(); ++i) all[i] = (i * 3 + 1) % all.size();
        return all;
      }();
      std::vector<IM::CSTRecordI::PlainValue> plain(indices.size());
      for (uint32_t position = 0; position < records->GetRecordCount(); ++position) {
        SCOPED_TRACE(testing::Message() << "block " << block << ", record " << position);
        IM::CSTRecordI& record = records->BorrowRecord(position);
        record.ReadPlainValues(indices, plain);
        for (size_t i = 0; i < indices.size(); ++i) {
          SCOPED_TRACE(testing::Message() << "field " << indices[i]);
          ExpectPlainAsBorrowed(plain[i], record.BorrowValue(indices[i]));
        }
        const std::array<uint32_t, 1> beyond = {static_cast<uint32_t>(fields.size())};
        record.ReadPlainValues(beyond, std::span(plain).first(1));
        EXPECT_EQ(plain[0].kind, IM::CSTRecordI::PlainValue::Kind::kOther);
      }
    }
  }
}

TEST_F(Tables, KeepEachHeldRecordOnItsPosition) {
  const auto block = Open(Counting(Format::k2, {2, 5}), u"OID")->CreateBlockSet(1)->GetBlock(1);
  EXPECT_THAT([&] { block->OpenRecordSet({{2}}); }, FailsWith(kBadValue));
  EXPECT_EQ(block->OpenRecordSet({})->GetRecord(0)->FieldCount(), 0);

  const auto records = block->OpenRecordSet({{1, 0}});
  EXPECT_THAT([&] { records->GetRecord(5); }, FailsWith(kBadValue));
  std::vector<Counted<CRDataType>> values;
  for (uint32_t i = 0; i < 5; ++i) values.push_back(records->GetRecord(i)->GetValue(i % 2));
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(ToKitValue(*values[i]), 2 + i);
  EXPECT_EQ(records->GetRecord(1)->GetValue(1), values[1]);
  EXPECT_FALSE(records->GetRecord(1)->GetValue(2));
}

TEST_F(Tables, ReadRunsOfIntegersAsTheirValuesGiveThem) {
  kit::Table table = {.format = Format::k2, .fields = {{"N"}, {"NAME", kText}}, .blocks = {2, 4}};
  for (const kit::Value& n :
       {kit::Value(1), kit::Value(2), kit::Value(-3), kit::Value(), kit::Value(5), kit::Value(6)}) {
    table.rows.push_back({n, "x"});
  }
  const auto block = Open(table, u"OID")->CreateBlockSet(1)->GetBlock(1);
  const auto records = block->OpenRecordSet({{0, 2, 1}});
  IM::CSTRecordI& record = records->BorrowRecord(1);
  std::array<int32_t, 3> numbers = {};
  std::array<uint8_t, 3> nulls = {};
  ASSERT_TRUE(record.ReadInt32Run(0, numbers, nulls));
  EXPECT_EQ(nulls, (std::array<uint8_t, 3>{1, 0, 0}));
  EXPECT_EQ(numbers[1], 5);
  EXPECT_EQ(numbers[2], 6);
  ASSERT_TRUE(record.ReadInt32Run(1, numbers, nulls));
  EXPECT_EQ(numbers, (std::array<int32_t, 3>{3, 4, 5}));
  EXPECT_EQ(nulls, (std::array<uint8_t, 3>{}));

  std::array<int32_t, 4> past_the_end = {};
  std::array<uint8_t, 4> past_the_end_nulls = {};
  EXPECT_FALSE(record.ReadInt32Run(0, past_the_end, past_the_end_nulls));
  EXPECT_FALSE(record.ReadInt32Run(2, numbers, nulls));
  EXPECT_FALSE(record.ReadInt32Run(3, numbers, nulls));

  // One at a time, the same numbers, and the record's own value holders still fill.
  int32_t number = 0;
  EXPECT_EQ(record.ReadInt32(0, number), IM::CSTRecordI::Int32Read::kNull);
  EXPECT_EQ(records->BorrowRecord(2).ReadInt32(0, number), IM::CSTRecordI::Int32Read::kValue);
  EXPECT_EQ(number, 5);
  EXPECT_EQ(records->BorrowRecord(3).ReadInt32(1, number), IM::CSTRecordI::Int32Read::kValue);
  EXPECT_EQ(number, 5);
  EXPECT_EQ(records->BorrowRecord(3).ReadInt32(2, number), IM::CSTRecordI::Int32Read::kOther);
  EXPECT_EQ(ToKitValue(*records->BorrowRecord(3).BorrowValue(0)), 6);
}

TEST_F(Tables, ReadRunsOfIntegersAnywhereAndLeaveTheRecordsValues) {
  kit::Table table = {.format = Format::k2, .fields = {{"N"}}, .blocks = {6}};
  for (const int32_t n : {10, 11, 12, 13, 14, 15}) table.rows.push_back({n});
  const auto records = Open(table)->CreateBlockSet(1)->GetBlock(0)->OpenRecordSet({{0}});
  // The group is first decoded for a later record than the run starts at.
  int32_t number = 0;
  ASSERT_EQ(records->BorrowRecord(4).ReadInt32(0, number), IM::CSTRecordI::Int32Read::kValue);
  IM::CSTRecordI& record = records->BorrowRecord(1);
  const Counted<CRDataType> held = record.GetValue(0);
  std::array<int32_t, 3> numbers = {};
  std::array<uint8_t, 3> nulls = {};
  ASSERT_TRUE(record.ReadInt32Run(0, numbers, nulls));
  EXPECT_EQ(numbers, (std::array<int32_t, 3>{11, 12, 13}));
  EXPECT_EQ(ToKitValue(*held), 11);
}

TEST_F(Tables, ReadRunsOfShapeExtentsAsTheirShapesGiveThem) {
  kit::Table table = {
      .format = Format::k2, .fields = {{"N"}, {"SHAPE", kPolyline}}, .blocks = {2, 5}};
  for (int32_t n = 0; n < 7; ++n) {
    table.rows.push_back(
        {n, n == 4 ? kit::Value() : kit::Value(kit::Line({{n, -n}, {2 * n + 1, 3}}))});
  }
  const auto records = Open(table, u"OID")->CreateBlockSet(1)->GetBlock(1)->OpenRecordSet({{1, 0}});
  // Read from the block's first record, its group is decoded whole, so all are known.
  IM::CSTRecordI& record = records->BorrowRecord(0);
  std::vector<std::optional<Extent32>> extents(6, Extent32{});
  ASSERT_EQ(record.ReadShapeExtents(0, extents), 5u);
  EXPECT_FALSE(extents[2]);
  for (uint32_t i = 0; i < 5; ++i) {
    const auto* value = records->BorrowRecord(i).BorrowValue(0)->AsIf<CRShape32IType>();
    ASSERT_TRUE(value);
    EXPECT_EQ(extents[i], value->shape() ? value->shape()->GetExtent() : std::nullopt) << i;
  }
  EXPECT_EQ(records->BorrowRecord(3).ReadShapeExtents(0, extents), 2u);
  EXPECT_EQ(extents[0], (Extent32{5, -5, 13, 5}));
  EXPECT_EQ(records->BorrowRecord(0).ReadShapeExtents(1, extents), 0u);  // an integer
  EXPECT_EQ(record.ReadShapeExtents(2, extents), 0u);                    // no such field
  EXPECT_EQ(record.ReadShapeExtents(0, std::span(extents).first(0)), 0u);
}

// Writes down what its table asks of it.
class LoggingServices final : public TableServicesI {
 public:
  static inline std::string log;
  static inline bool damaged = false;

  static Counted<CSMLLDatabaseI> Open(std::u16string_view path) {
    log.clear();
    return CreateStorageFactory([](TableContextI& table) -> std::unique_ptr<TableServicesI> {
             return std::make_unique<LoggingServices>(table);
           })
        ->OpenTable(path);
  }

  explicit LoggingServices(TableContextI& table) : table_(table) {}

  std::span<const uint8_t> OpenSpatialIndex(std::unique_ptr<CCompFileStream>) override {
    if (table_.table().GetFileVersion() == FileVersion::kFormat1) FinishSpatialIndex(0);
    return {};
  }
  void FinishSpatialIndex(uint32_t) override {
    log += "spatial:" + std::to_string(table_.direct_access().GetTotalRecordCount()) + " ";
    ThrowIMExceptionIfFalse(!damaged);
  }
  void DropSpatialIndex() override { log += "dropped "; }
  bool OpenIndexes() override {
    log += table_.index_descriptor_path().ends_with(u"\\table.idi") ? "open " : "lost ";
    return !damaged;
  }
  Counted<CSMShapeInfoI> GetShapeInfo(uint32_t) override { return Note("shapes "); }
  Counted<CSMIndexesI> GetIndexes() override { return Note("indexes "); }
  Counted<CSMStoredQueriesI> GetStoredQueries() override { return Note("queries "); }
  Counted<CSMQueryProcessorI> GetQueryProcessor() override {
    return Note(table_.case_sensitive() ? "Processor " : "processor ");
  }

 private:
  static std::nullptr_t Note(const char* text) {
    log += text;
    return nullptr;
  }

  TableContextI& table_;
};

TEST_F(Tables, OpenTheirServicesOnceAndOnFirstNeed) {
  const auto ask = [&](const kit::Table& model, bool damaged) {
    LoggingServices::damaged = damaged;
    const auto table = LoggingServices::Open(Write(model));
    table->GetShapeInfo(0);
    table->GetShapeInfo(1);
    table->GetIndexes();
    table->GetStoredQueries();
    table->SetQueryOption(false);
    table->GetQueryProcessor();
    return LoggingServices::log;
  };
  EXPECT_EQ(ask(Points(Format::k1), false), "spatial:2 shapes open indexes queries processor ");
  EXPECT_EQ(ask(Points(Format::k2), false), "shapes spatial:2 open indexes queries processor ");
  // Tables without shapes ignore a spatial index.
  folder_.Write("table.jvi", "");
  EXPECT_EQ(ask(Counting(Format::k1, {1}), true), "open processor ");
  EXPECT_EQ(ask(Counting(Format::k2, {1}), true), "open ");

  const auto table = LoggingServices::Open(Write(Points(Format::k2)));
  EXPECT_THAT([&] { table->CreateBlockIdBrowser(); }, FailsWith(kCheckFailed));
  EXPECT_THAT([&] { table->CreateBlockIdBrowser(); }, FailsWith(kUnspecified));
}

TEST(BitmapBrowser, WalksAndSkipsOverItsBlocks) {
  auto browser = MakeCounted<CSMBlockIDBrowserIm>();
  browser->Reset(10);
  EXPECT_TRUE(browser->IsEnd());
  for (const uint32_t block : {7, 1, 4}) browser->Select(block);

  const auto held = browser->Next();
  EXPECT_FALSE(browser->SkipTo(10));
  const CSMBrowsedBlockI* released = browser->SkipTo(2).get();
  EXPECT_FALSE(browser->IsEnd());
  const auto last = browser->Next();
  EXPECT_EQ(last.get(), released);
  EXPECT_TRUE(browser->IsEnd() && !browser->Next() && !browser->SkipTo(0));

  browser->Reset();
  EXPECT_FALSE(browser->SkipTo(8));
  EXPECT_TRUE(browser->IsEnd());
  browser.Reset();
  EXPECT_EQ(held->GetBlockID(), 1);
  EXPECT_EQ(last->GetBlockID(), 7);
}

}  // namespace
}  // namespace jvx
