/*
 * Checks how a key is split into block and position, and how an index of block ids answers
 * lookups. Well-formed indexes come from the kit's encoder, while odd and damaged ones are put
 * together word by word. Both reach the index through a temporary file, and a lookup then goes
 * from the key's high part to a block and from its low part to a browser of ids.
 */
#include "query/index/format1/low_level_index.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error_matchers.h"
#include "kit/codec/num_len.h"
#include "kit/index/low_level_index.h"
#include "kit/temp_folder.h"

namespace jvx {
namespace {

using kit::BitWriter;
using kit::IndexKind;
using testing::ElementsAre;
using testing::IsEmpty;
using Ids = std::vector<uint32_t>;

TEST(KeyCracker, SplitsAndJoins) {
  const struct {
    uint32_t keys_per_block;
    uint64_t key;
    KeyParts parts;
  } kCases[] = {{65536, 0xF'1234'5678, {0xF1234, 0x5678}},
                {32, 100, {3, 4}},
                {2, 7, {3, 1}},
                {100, 12345, {123, 45}},
                {1000, 12345, {12, 345}}};
  for (const auto& [keys_per_block, key, parts] : kCases) {
    const auto cracker = MakeIdCracker(keys_per_block);
    EXPECT_EQ(cracker->GetKeysPerBlock(), keys_per_block);
    EXPECT_EQ(cracker->Split(key), parts);
    EXPECT_EQ(cracker->Join(parts), key);
  }
  EXPECT_THAT([] { MakeIdCracker(0); }, FailsWith(ErrorCode::kBadValue));
}

// With one key per block both parts are the key shifted right by eight bits, so 0x1234 gives 0x12
// twice. Join takes only equal parts and returns 0x12, not the key that was split.
TEST(KeyCracker, OneKeyPerBlockDropsTheLowestByte) {
  const auto cracker = MakeIdCracker(1);
  EXPECT_EQ(cracker->Split(0x1234), (KeyParts{0x12, 0x12}));
  EXPECT_EQ(cracker->Join({0x12, 0x12}), 0x12U);
  EXPECT_EQ(cracker->Join({0x12, 0x13}), std::nullopt);
}

Ids Walk(CBlockIDBrowserI& browser) {
  Ids ids;
  for (browser.Reset(); !browser.IsEnd();) ids.push_back(browser.Next().value());
  EXPECT_EQ(browser.Next(), std::nullopt);
  return ids;
}

// Files made by hand, for what the kit refuses to write.
BitWriter Words(std::initializer_list<uint32_t> words) {
  BitWriter out;
  for (const uint32_t word : words) out.U32(word);
  return out;
}
BitWriter Coded(const kit::Numbers& numbers) {
  BitWriter out;
  kit::NumLenEncoder(kit::Format::k1, numbers, kit::kBestRule).WriteAll(out);
  return out;
}

constexpr uint32_t kMagic = 0x534D494E;
constexpr uint32_t kBody = 36;  // where OneBlock puts the body

// An index with 256 keys per block, and only block 0.
std::string OneBlock(IndexKind kind, const BitWriter& body, const kit::Numbers& keys,
                     const kit::Numbers& counts_or_addresses, uint32_t flags = 0) {
  // Nine words of four bytes make the 36 bytes before the body. The last of them, at 32, is where
  // the directory sends block 0. It gets the address of the key list, which is known only once the
  // body has been appended and aligned.
  BitWriter out = Words({kMagic, 0, static_cast<uint32_t>(kind), flags, 1, 1, 0, kBody - 4, 0});
  out.PatchU32(kBody - 4, out.Append(body).Align());
  return out.Bits(keys.size(), 32).Append(Coded(keys)).Append(Coded(counts_or_addresses)).bytes();
}
std::string OneEntry(IndexKind kind, const BitWriter& entry) {
  return OneBlock(kind, entry, {7}, {kBody});
}

class LowLevelIndex : public testing::Test {
 protected:
  CSMLLIndexImpl Open(const std::string& bytes) {
    auto stream = MakeCounted<CCompFileStream>();
    stream->Open(folder_.Write("index", bytes));
    return CSMLLIndexImpl({stream, /*table_blocks=*/70000}, 0);
  }
  // A missing block and a missing key both come out as an empty list, just like an entry without
  // ids.
  static Ids Find(const CSMLLIndexImpl& index, uint64_t key) {
    const KeyParts parts = index.GetIdCracker().Split(key);
    const auto block = index.GetBlock(parts.high);
    const auto browser = block ? block->FindKey(parts.low) : nullptr;
    return browser ? Walk(*browser) : Ids();
  }

  kit::TempFolder folder_;
};

TEST_F(LowLevelIndex, FindsEveryKeyInEveryLayout) {
  using enum kit::Cracker;
  const kit::KeyLists lists = {{7, {1, 2, 4}}, {300, {0}}, {900, {5, 12, 65535}}, {70000, {3}}};
  const kit::LowLevelLayout kLayouts[] = {
      {.cracker = k65536},
      {.cracker = k4096, .direct = true},
      {.cracker = k64, .narrow = true},
      {.cracker = k1},
      {.kind = IndexKind::kAggregate, .cracker = k16},
      {.kind = IndexKind::kAggregate, .nested = IndexKind::kBitmap},
      {.kind = IndexKind::kBitmap, .cracker = k100},
      {.kind = IndexKind::kBitmap, .direct = true, .bitmap = kit::BitmapCoding::kValueList}};
  for (const kit::LowLevelLayout& layout : kLayouts) {
    SCOPED_TRACE(&layout - kLayouts);
    const CSMLLIndexImpl index = Open(kit::EncodeLowLevelIndex(lists, layout));
    for (const auto& [key, ids] : lists) EXPECT_EQ(Find(index, key), ids);
    // 600 >> 8 is 2, while the stored keys give 0, 1, 3 and 273, so 600 is absent even where the
    // lowest byte is dropped. The last key would pass for 7 if its high part were cut to 32 bits:
    // 2^48 / 65536 is 2^32.
    for (const uint64_t absent : {600ULL, 200000ULL, 1ULL << 48 | 7}) {
      EXPECT_THAT(Find(index, absent), IsEmpty());
    }
  }
}

TEST_F(LowLevelIndex, BrowsersAreIndependentAndOutliveTheIndex) {
  for (const IndexKind kind : {IndexKind::kPlain, IndexKind::kAggregate, IndexKind::kBitmap}) {
    // The index is a temporary that is gone after this statement, and the block is released below
    // before an id is read, so the browsers must keep alive what they read from.
    auto block = Open(kit::EncodeLowLevelIndex({{7, {1, 2, 4}}}, {.kind = kind})).GetBlock(0);
    const auto first = block->FindKey(7);
    const auto second = block->FindKey(7);
    block.Reset();
    EXPECT_EQ(first->Next(), 1U);
    EXPECT_THAT(Walk(*second), ElementsAre(1, 2, 4));
    EXPECT_EQ(first->Next(), 2U);
  }
}

TEST_F(LowLevelIndex, TellsWhetherAnEntryHoldsABlock) {
  const kit::KeyLists lists = {{1, {4, 9, 15}}, {2, {10}}};
  for (const IndexKind kind : {IndexKind::kPlain, IndexKind::kBitmap}) {
    const auto block = Open(kit::EncodeLowLevelIndex(lists, {.kind = kind})).GetBlock(0);
    // The ids are asked for out of order and one of them twice, so an answer may not depend on
    // where the previous lookup stopped.
    for (const uint32_t id : {9, 15, 4, 15}) EXPECT_TRUE(block->ContainsValue(1, id));
    EXPECT_FALSE(block->ContainsValue(1, 10));
    EXPECT_FALSE(block->ContainsValue(2, 15));
    EXPECT_TRUE(block->ContainsValue(2, 10));
    EXPECT_FALSE(block->ContainsValue(3, 10));
  }
  const auto aggregate = Open(kit::EncodeLowLevelIndex(lists, {.kind = IndexKind::kAggregate}));
  // The entry of key 1 does hold 4, yet an aggregate index answers false.
  EXPECT_FALSE(aggregate.GetBlock(0)->ContainsValue(1, 4));
}

TEST_F(LowLevelIndex, BitmapEntriesMayRepeatValuesOrBeEmpty) {
  const auto find = [&](const BitWriter& entry) {
    return Find(Open(OneEntry(IndexKind::kBitmap, entry)), 7);
  };
  // Coding 1 is a count and then the values, the largest first. The browser gives them sorted and
  // without duplicates: 12, 5, 5 becomes 5, 12.
  EXPECT_THAT(find(Words({1, 3}).Append(Coded({12, 5, 5}))), ElementsAre(5, 12));
  EXPECT_THAT(find(Words({1, 0})), IsEmpty());
  EXPECT_THAT(find(Words({2, 100, 0})), IsEmpty());
}

// A nested index at kBody whose sub-keys 7 and 9 share a block.
BitWriter Nested(const kit::Numbers& keys, const kit::Numbers& ids) {
  constexpr uint32_t kBlock = kBody + 40;
  BitWriter out = Words({kMagic, 0, 1, 0, 100, 2, 7, 9, kBlock, kBlock, 0});
  // The patch position counts from the start of the nested index, but the address written there
  // counts from the start of the file, hence the added kBody. The directory names 7 and 9 whatever
  // `keys` holds, so other keys leave a sub-key without its entry.
  out.PatchU32(kBlock - kBody, kBody + out.Append(Coded(ids)).Align());
  return out.U32(2).Append(Coded(keys)).Append(Coded({2, 2}));
}

TEST_F(LowLevelIndex, AnAggregateEntryIsTheUnionOfItsSubKeys) {
  // With two ids for each sub-key, 7 has 4 and 6, and 9 has 1 and 4; the shared 4 appears once.
  const auto index = Open(OneEntry(IndexKind::kAggregate, Nested({7, 9}, {4, 6, 1, 4})));
  EXPECT_THAT(Find(index, 7), ElementsAre(1, 4, 6));
}

TEST_F(LowLevelIndex, RefusesAnUnknownHeader) {
  // The words at fault are the first, the second, the fifth and the sixth in turn. Opening alone
  // must fail, and with another code than damaged data gives.
  for (const BitWriter& header :
       {Words({kMagic + 1, 0, 1, 0, 1, 1, 0, 0}), Words({kMagic, 1, 1, 0, 1, 1, 0, 0}),
        Words({kMagic, 0, 1, 0, 5, 1, 0, 0}), Words({kMagic, 0, 1, 0, 1, 0})}) {
    EXPECT_THAT([&] { Open(header.bytes()); }, FailsWith(ErrorCode::kNotSupported));
  }
}

TEST_F(LowLevelIndex, ReportsDamage) {
  using enum IndexKind;
  // An entry's address counts from the start of the file, so the last case, with address 0, points
  // an aggregate entry at the very index that holds it.
  const std::pair<const char*, std::string> kCases[] = {
      {"kind", Words({kMagic, 0, 4, 0, 1, 1, 0, 0}).bytes()},
      {"directory order", Words({kMagic, 0, 1, 0, 1, 3, 3, 7, 7, 0, 0, 0}).bytes()},
      {"directory size", Words({kMagic, 0, 1, 0, 1, 1 << 20, 0, 0}).bytes()},
      {"key order", OneBlock(kPlain, Coded({1, 2}), {7, 7}, {1, 1})},
      {"empty list", OneBlock(kPlain, Coded({1}), {7, 8}, {1, 0})},
      {"huge list", OneBlock(kPlain, Coded({1}), {7}, {INT32_MAX})},
      {"list order", OneBlock(kPlain, Coded({2, 1}), {7}, {2})},
      {"narrow id", OneBlock(kPlain, Coded({65536}), {7}, {1}, /*flags=*/2)},
      {"id beyond the table", OneBlock(kPlain, Coded({70000}), {7}, {1})},
      {"bitmap coding", OneEntry(kBitmap, Words({3, 0, 0}))},
      {"largest value not first", OneEntry(kBitmap, Words({1, 2}).Append(Coded({12, 13})))},
      {"huge value", OneEntry(kBitmap, Words({1, 1}).Append(Coded({INT32_MAX})))},
      {"bit string wraps", OneEntry(kBitmap, Words({2, UINT32_MAX, 2, 3}))},
      {"bit string length", OneEntry(kBitmap, Words({2, 0, 60000}))},
      {"nested direct", OneEntry(kAggregate, Words({kMagic, 0, 1, 1, 100, 1, 0}))},
      {"sub-key without entry", OneEntry(kAggregate, Nested({7, 8}, {1, 2, 3, 4}))},
      {"nested in itself", OneBlock(kAggregate, {}, {0, 7}, {0, 0})}};
  for (const auto& damage : kCases) {
    EXPECT_THAT([&] { Find(Open(damage.second), 7); }, FailsWith(ErrorCode::kArchive))
        << damage.first;
  }
  // The same id as in the narrow case, but without flag 2: it is the flag that limits ids to 16
  // bits.
  EXPECT_THAT(Find(Open(OneBlock(kPlain, Coded({65536}), {7}, {1})), 7), ElementsAre(65536));
}

}  // namespace
}  // namespace jvx
