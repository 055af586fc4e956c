/*
 * Encodes small weights files in memory, writes them to a temporary folder and checks what the
 * reader makes of them. OpenBytes replaces the open file, Values collects one weight over all
 * edges, and Described gives the weight's metadata. The tests cover both file formats, the two
 * layouts of the second one, sections decoded after their block was fetched, and the errors for
 * damaged or unsupported input.
 */
#include "network/files/weights/weights_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "base/error_matchers.h"
#include "kit/network/files/weights.h"
#include "kit/temp_folder.h"

namespace jvx {
namespace {

using enum kit::WeightCodec;
using enum kit::WeightsVersion;
using testing::DoubleEq;
using testing::ElementsAre;

class WeightsFile : public testing::Test {
 protected:
  void OpenBytes(const std::string& bytes) {
    // Lets go of the previous reader first, because the new bytes go to the same file name.
    file_.reset();
    file_ = OpenWeightsFile(folder_.Write("streets.wt2", bytes));
  }
  // Three edges in two blocks.
  static std::string Second(kit::WeightsVersion version, std::vector<kit::WeightRecord> records) {
    // With two edges to a block, edges 0 and 1 share block 0 and edge 2 is alone in block 1. The
    // BlockID 70000 does not fit in 16 bits.
    return kit::Encode(kit::WeightsFile2{.version = version,
                                         .edges = {{7, 70000}, {1, 70000}, {6, 2}},
                                         .records = std::move(records),
                                         .edges_per_block = 2,
                                         .direction_bytes = 6});
  }

  std::vector<double> Values(std::u16string_view name) {
    std::vector<double> values;
    for (EdgeId edge = 0; edge < file_->GetEdgeCount(); ++edge) {
      // Goes through SplitEdge for each edge, so a wrong split at the border between blocks shows
      // up in every test that uses this.
      const auto [block, position] = file_->SplitEdge(edge);
      values.push_back(file_->GetBlock(block)->GetValue(position, file_->FindByName(name).value()));
    }
    return values;
  }
  const WeightDescription& Described(std::u16string_view name) {
    return file_->weights()[file_->FindByName(name).value()];
  }

  kit::TempFolder folder_;
  std::unique_ptr<CWeightsDataI> file_;
};

TEST_F(WeightsFile, FirstFormatHasDirectionsBlocksAndOptionalAzimuths) {
  // The last two numbers of an edge are its sectors, from and to. The azimuth is 90 - 30 * sector,
  // brought into 0 to 359: sector 4 gives -30, so 330, and sector 15 gives -360, so 0. Of the
  // BlockID 0x10002 only the low 16 bits come back, as 2.
  kit::WeightsFile1 stored = {.edges = {{7, 5, 3, 0}, {1, 0x10002, 4, 12}, {6, 9, 11, 15}},
                              .azimuths = true,
                              .edges_per_block = 2,
                              .direction_bytes = 3};
  OpenBytes(kit::Encode(stored));
  EXPECT_THAT(Values(u"direction"), ElementsAre(7, 1, 6));
  EXPECT_THAT(Values(u"BlockID"), ElementsAre(5, 2, 9));
  EXPECT_THAT(Values(u"FromAzimuth"), ElementsAre(0, 330, 120));
  EXPECT_THAT(Values(u"ToAzimuth"), ElementsAre(90, 90, 0));
  EXPECT_EQ(Described(u"ToAzimuth").resolution, 30);
  // Block 1 holds one edge, so position 1 is past its end. Below, weight 4 is past the four
  // weights, and block 2 past the two blocks.
  EXPECT_THAT([&] { file_->GetBlock(1)->GetValue(1, 0); }, FailsWith(ErrorCode::kBadValue));
  EXPECT_THAT([&] { file_->GetBlock(1)->GetValue(0, 4); }, FailsWith(ErrorCode::kBadValue));
  EXPECT_THROW(file_->GetBlock(2), CArchiveException);

  stored.azimuths = false;
  // Three edges are stored but two are declared. The edge count follows the declaration, while the
  // block count stays at two.
  stored.declared_edges = 2;
  OpenBytes(kit::Encode(stored));
  EXPECT_FALSE(file_->FindByName(u"FromAzimuth"));
  EXPECT_THAT(Values(u"Direction"), ElementsAre(7, 1));
  EXPECT_EQ(file_->GetBlockCount(), 2);
}

TEST_F(WeightsFile, SecondFormatReadsEveryCodingInBothLayouts) {
  for (const auto version : {kInterleaved, kSectioned}) {
    // One record for each coding, so a record read with the wrong size also spoils the ones after
    // it. The byte 255 in Short must not turn into -1.
    OpenBytes(Second(
        version,
        {{.name = "Länge", .values = {1609, 0, -1609}, .unit = kit::kUnitMetres},
         {.name = "Short", .values = {1, 255, 1}, .codec = kWord, .unit = 10, .word_bytes = 1},
         {.name = "End",
          .values = {1, 2, 3, 4, 0x80000000, 6},
          .codec = kPoint,
          .point = {10, 20, 0.5}},
         {.name = "Long", .values = {9, 9, 70000}, .codec = kWordRuns, .word_bytes = 7},
         {.name = "Toll",
          .values = {4, 4, 6},
          .codec = kNumLenRuns,
          .usage = 2,
          .scale = -0.25,
          .flag = true,
          .extra_value = 1.5,
          .extra_bytes = 30}}));
    EXPECT_THAT(Values(u"BlockID"), ElementsAre(70000, 70000, 2));
    EXPECT_THAT(Values(u"Direction"), ElementsAre(7, 1, 6));
    // Names match without regard to case, also outside ASCII. Metres come back as miles.
    EXPECT_THAT(Values(u"LÄNGE"),
                ElementsAre(DoubleEq(1609 / 1609.33), 0, DoubleEq(-1609 / 1609.33)));
    EXPECT_THAT(Values(u"Short"), ElementsAre(1, 255, 1));
    EXPECT_THAT(Values(u"EndY"), ElementsAre(21, 22, 23));
    // A point is its origin plus the stored number times the scale: 10 + 3 * 0.5 = 11.5.
    // 0x80000000 counts as positive, which gives 10 + 0x40000000.
    EXPECT_THAT(Values(u"EndX"), ElementsAre(10.5, 11.5, 10 + 0x40000000));
    EXPECT_THAT(Values(u"Long"), ElementsAre(9, 9, 70000));
    EXPECT_THAT(Values(u"Toll"), ElementsAre(-1, -1, -1.5));
    // The resolution is the size of the scale without its sign: -0.25 becomes 0.25, though the
    // values keep the sign, as in 4 * -0.25 = -1.
    EXPECT_THAT(Described(u"Toll"),
                testing::FieldsAre(u"Toll", WeightUsage::kRestriction, true, 0.25, 1.5));
    EXPECT_THAT(Described(u"BlockID"),
                testing::FieldsAre(u"BlockID", WeightUsage::kUnspecified, false, 1, std::nullopt));
  }
}

TEST_F(WeightsFile, APairIsOneRecordOrTwoByLayout) {
  const kit::Numbers pairs = {1, 2, 3, 4, 5, 6};
  // In the sectioned layout a single record yields two weights, the first number of each pair
  // under From and the second under To.
  OpenBytes(Second(kSectioned, {{.name = "Lanes", .values = pairs, .codec = kPair}}));
  EXPECT_THAT(Values(u"ToLanes"), ElementsAre(2, 4, 6));
  EXPECT_THAT(Values(u"FromLanes"), ElementsAre(1, 3, 5));

  for (const auto partner_codec : {kPair, kNumLen}) {
    // In the interleaved layout the second numbers belong to the next record. B stores no values
    // of its own but applies its own scale, so 2 becomes 20, whichever of the two codecs it names.
    // C shows that reading goes on at the right place.
    OpenBytes(Second(kInterleaved, {{.name = "A", .values = pairs, .codec = kPair},
                                    {.name = "B", .codec = partner_codec, .scale = 10},
                                    {.name = "C", .values = {7, 8, 9}}}));
    EXPECT_THAT(Values(u"A"), ElementsAre(1, 3, 5));
    EXPECT_THAT(Values(u"B"), ElementsAre(20, 40, 60));
    EXPECT_THAT(Values(u"C"), ElementsAre(7, 8, 9));
  }
}

TEST_F(WeightsFile, IndexedSectorsBecomeAzimuthsUnlessThereAreSome) {
  // Pairs of a from and a to sector. The azimuth here is 120 - 30 * sector and is not wrapped:
  // sector 11 gives -210, sector 7 gives -90.
  const kit::WeightRecord sectors = {
      .name = "sector", .values = {0, 6, 1, 7, 11, 2}, .index_count = 12};
  OpenBytes(Second(kSectioned, {sectors}));
  EXPECT_THAT(Values(u"FromAzimuth"), ElementsAre(120, 90, -210));
  EXPECT_THAT(Values(u"ToAzimuth"), ElementsAre(-60, -90, 60));
  EXPECT_EQ(Described(u"ToAzimuth").resolution, 30);

  // With a ToAzimuth already in the file, the sectors stay plain numbers under their own names.
  OpenBytes(Second(kSectioned, {sectors, {.name = "ToAzimuth", .values = {1, 2, 3}}}));
  EXPECT_THAT(Values(u"FromSector"), ElementsAre(0, 1, 11));
}

TEST_F(WeightsFile, ASectionIsDecodedLateFromItsOwnAddress) {
  OpenBytes(Second(kSectioned, {{.name = "A", .values = {10, 20, 30}}}));
  // Fetched here but read only after the other block was decoded and the file object released. The
  // block must therefore remember its own place and keep alive what it reads from. Weight 2 is A,
  // after Direction and BlockID.
  const Counted<CWeightsI> first = file_->GetBlock(0);
  EXPECT_EQ(file_->GetBlock(1)->GetValue(0, 2), 30);
  file_.reset();
  EXPECT_EQ(first->GetValue(1, 2), 20);
}

TEST_F(WeightsFile, SectionsDecodedLateInAnyOrderKeepTheValuesBefore) {
  OpenBytes(Second(kSectioned, {{.name = "A", .values = {10, 20, 30}},
                                {.name = "Lanes", .values = {1, 2, 3, 4, 5, 6}, .codec = kPair},
                                {.name = "C", .values = {7, 8, 9}}}));
  const Counted<CWeightsI> block = file_->GetBlock(0);
  const uint32_t a = file_->FindByName(u"A").value();
  const uint32_t to_lanes = file_->FindByName(u"ToLanes").value();
  const uint32_t c = file_->FindByName(u"C").value();
  const auto read = [&](uint32_t weight) {
    return std::vector<double>{block->GetValue(0, weight), block->GetValue(1, weight)};
  };
  // Reads the sections from the last to the first, then C once more, to prove that decoding one
  // section neither depends on the earlier ones nor overwrites values already decoded.
  EXPECT_THAT(read(c), ElementsAre(7, 8));
  EXPECT_THAT(read(to_lanes), ElementsAre(2, 4));
  EXPECT_THAT(read(a), ElementsAre(10, 20));
  // The two halves of a pair are neighbouring weights, with FromLanes right before ToLanes.
  EXPECT_THAT(read(to_lanes - 1), ElementsAre(1, 3));
  EXPECT_THAT(read(c), ElementsAre(7, 8));
  EXPECT_THAT(Values(u"Direction"), ElementsAre(7, 1, 6));
  EXPECT_THAT(read(file_->FindByName(u"Direction").value()), ElementsAre(7, 1));
}

TEST_F(WeightsFile, RefusesRecordsThatDoNotAddUp) {
  const kit::Numbers ones = {1, 1, 1};
  // Two numbers for each of the three edges, for the codings that take pairs.
  const kit::Numbers twos = {0, 0, 0, 0, 0, 0};
  // The first two records need the sectioned layout. The cut ones are too short for what they
  // announce: 23 bytes are one less than the three doubles of a point, 7 one less than a scale.
  const std::pair<kit::WeightsVersion, kit::WeightRecord> cases[] = {
      {kInterleaved, {.name = "lone pair", .values = twos, .codec = kPair}},
      {kInterleaved, {.name = "indexed", .values = twos, .index_count = 12}},
      {kSectioned, {.name = "both", .values = twos, .index_count = 12, .declared_codec = 22}},
      {kSectioned, {.name = "no count", .values = twos, .index_count = 0}},
      {kSectioned, {.name = "bare point", .values = twos, .codec = kPoint, .extra_bytes = 0}},
      {kSectioned, {.name = "cut point", .values = twos, .codec = kPoint, .extra_bytes = 23}},
      {kSectioned, {.name = "cut scale", .values = ones, .scale = 2, .extra_bytes = 7}},
      {kSectioned, {.name = "cut count", .values = twos, .index_count = 12, .extra_bytes = 4}},
      {kSectioned, {.name = "cut extra", .values = ones, .extra_value = 2, .extra_bytes = 8}},
  };
  for (const auto& [version, record] : cases) {
    // Encoded outside the check, so that only a throw from opening can satisfy it.
    const std::string bytes = Second(version, {record});
    EXPECT_THROW(OpenBytes(bytes), CArchiveException) << record.name;
  }

  // A name of 128 characters, and a byte that never occurs in UTF-8, are reported as unsupported
  // and not as damage.
  for (const std::string& name : {std::string(128, 'n'), std::string("\xFF")}) {
    EXPECT_THROW(OpenBytes(Second(kSectioned, {{name, ones}})), CNotSupportedException);
  }
  // An unknown codec does not stop the file from opening. The error comes when a block is fetched.
  OpenBytes(Second(kSectioned, {{.name = "text", .values = ones, .declared_codec = 2}}));
  EXPECT_THROW(file_->GetBlock(0), CNotSupportedException);
}

TEST_F(WeightsFile, RefusesABadHeader) {
  const std::string first = kit::Encode(kit::WeightsFile1{.edges = {{7, 0}}});
  const std::string second = Second(kSectioned, {});
  // Takes the bytes by value, so each check below damages one word of an otherwise intact file.
  const auto patched = [](std::string bytes, size_t address, uint32_t word) {
    return bytes.replace(address, 4, kit::BitWriter().U32(word).bytes());
  };
  // The first word has an error code of its own, which tells a file of another kind from a damaged
  // one.
  EXPECT_THAT([&] { OpenBytes(patched(first, 0, 0)); }, FailsWith(ErrorCode::kFile));
  EXPECT_THROW(OpenBytes(patched(first, 4, 0xFFFFFFFF)), CArchiveException);  // records
  EXPECT_THROW(OpenBytes(patched(first, 12, 0)), CArchiveException);          // block size
  EXPECT_THROW(OpenBytes(patched(second, 4, 1)), CArchiveException);          // version
  EXPECT_THROW(OpenBytes(patched(second, 12, 0)), CArchiveException);         // block size
  EXPECT_THROW(OpenBytes(patched(second, 20, 1000)), CArchiveException);      // attributes
}

}  // namespace
}  // namespace jvx
