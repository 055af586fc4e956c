// Watches which blocks a query fetches from its table.

#include <gmock/gmock.h>

#include <set>

#include "base/error_matchers.h"
#include "query/queried_table.h"
#include "query/spatial/shape_info.h"
#include "query/table_factory.h"

namespace jvx {
namespace {

using enum kit::FieldType;
using testing::ElementsAre;
using testing::IsEmpty;

// Shared by the watched block sets and the tests. A set holds a block once however often it is
// fetched, and while unreadable is empty it equals no block.
std::set<uint32_t> fetched;
std::optional<uint32_t> unreadable;

class WatchedBlocks : public CSMBlockSetI {
 public:
  explicit WatchedBlocks(Counted<CSMBlockSetI> blocks) : blocks_(std::move(blocks)) {}

  Counted<CSMBlockI> GetBlock(uint32_t block) override {
    // The failure comes before the insertion, so an unreadable block does not appear in fetched.
    if (block == unreadable) ThrowArchiveException();
    fetched.insert(block);
    return blocks_->GetBlock(block);
  }
  void ClearCache() override { blocks_->ClearCache(); }

 private:
  Counted<CSMBlockSetI> blocks_;
};

// Stands between a table and its services, and passes on everything but the block sets.
class WatchedTable final : public TableContextI, public CSMLLDatabaseI {
 public:
  // Holds references alone: the context and its table must outlive this object.
  explicit WatchedTable(TableContextI& context) : context_(context), real_(context.table()) {}

  Counted<CSMBlockSetI> CreateBlockSet(uint32_t limit) override {
    return MakeCounted<WatchedBlocks>(real_.CreateBlockSet(limit));
  }
  // Hands out this object rather than real_, so that services built on the context ask for their
  // blocks through CreateBlockSet above and get watched ones.
  CSMLLDatabaseI& table() override { return *this; }

  CountedObject& owner() override { return context_.owner(); }
  CSMDirectAccessI& direct_access() override { return context_.direct_access(); }
  CSMIDCrackerI& id_cracker() override { return context_.id_cracker(); }
  const CSMDataIDI* data_id() const override { return context_.data_id(); }
  BlockGuids block_guids() const override { return context_.block_guids(); }
  std::u16string_view index_descriptor_path() const override {
    return context_.index_descriptor_path();
  }
  bool case_sensitive() const override { return context_.case_sensitive(); }
  void OpenData() override { context_.OpenData(); }

  FileVersion GetFileVersion() const override { return real_.GetFileVersion(); }
  const CCfHeaderI& GetHeader() const override { return real_.GetHeader(); }
  Counted<CSMDataIDI> GetDataID() override { return real_.GetDataID(); }
  Counted<const CDataEncXI> GetDataEnc() override { return real_.GetDataEnc(); }
  uint32_t GetFieldCount() const override { return real_.GetFieldCount(); }
  Counted<CAttFieldI> GetField(uint32_t n) override { return real_.GetField(n); }
  std::optional<uint32_t> GetOidField() const override { return real_.GetOidField(); }
  bool IsPlainTextField(uint32_t n) override { return real_.IsPlainTextField(n); }
  uint32_t GetAllFieldCount() const override { return real_.GetAllFieldCount(); }
  Counted<CAttFieldI> GetAllField(uint32_t n) override { return real_.GetAllField(n); }
  std::optional<uint32_t> MapFieldIndex(uint32_t n) const override {
    return real_.MapFieldIndex(n);
  }
  Counted<CSMIDCrackerI> GetIdCracker() override { return real_.GetIdCracker(); }
  IdRange GetIdRange() override { return real_.GetIdRange(); }
  Counted<CSMDirectAccessI> CreateDirectAccess() override { return real_.CreateDirectAccess(); }
  Counted<CSMBlockIDBrowserI> CreateBlockIdBrowser() override {
    return real_.CreateBlockIdBrowser();
  }
  Counted<CSMShapeInfoI> GetShapeInfo(uint32_t n) override { return real_.GetShapeInfo(n); }
  Counted<CSMIndexesI> GetIndexes() override { return real_.GetIndexes(); }
  Counted<CSMStoredQueriesI> GetStoredQueries() override { return real_.GetStoredQueries(); }
  Counted<CSMQueryProcessorI> GetQueryProcessor() override { return real_.GetQueryProcessor(); }
  void SetQueryOption(bool on) override { real_.SetQueryOption(on); }

 private:
  TableContextI& context_;
  CSMLLDatabaseI& real_;
};

std::optional<WatchedTable> watched;

// Fifty blocks of ten rows. N and NAME are indexed and tell the rows apart; the points lie along a
// line.
class BlocksRead : public testing::TestWithParam<kit::Format> {
 protected:
  BlocksRead() {
    // The test of the walk leaves unreadable set, and the variable is shared by all tests in the
    // process.
    unreadable.reset();
    const auto make = [](size_t row) {
      // Row 123 becomes N 123, NAME n123, ODD 1 and the point (1230, 0). It lies in block 12, as
      // ten rows fill a block.
      return kit::Row{row, "n" + std::to_string(row), row % 2, kit::Point{int32_t(row) * 10, 0}};
    };
    const std::u16string path = kit::WriteTable(
        folder_ / "line.jvx",
        {.format = GetParam(),
         .fields = {{"N", kInteger}, {"NAME", kText}, {"ODD", kInteger}, {"SHAPE", kPoint}},
         .generated = {500, make},
         .block_size = 10},
        {{"N"}, {"NAME"}});
    // The factory passes its context here. The wrapper replaces that of the previous table, and
    // the services are created on the wrapper instead of the context.
    const auto services = [](TableContextI& t) { return CreateTableServices(watched.emplace(t)); };
    const auto access = CreateStorageFactory(services)->OpenDatabase(path);
    access->SetOidFieldName(u"ObjectID");
    table_ = access->OpenLLDatabase();
  }

  Selection Query(std::u16string_view condition) {
    // Clears first, so that fetched then holds the blocks read by this query and by a later walk
    // of its answer.
    fetched.clear();
    return table_->GetQueryProcessor()->Query(condition, Scanning::kAllowed);
  }
  Numbers Rows(const Selection& answer) { return RowsOf(*table_, *answer.browser); }

  kit::TempFolder folder_;
  Counted<CSMLLDatabaseI> table_;
};

INSTANTIATE_TEST_SUITE_P(BothFormats, BlocksRead,
                         testing::Values(kit::Format::k1, kit::Format::k2));

TEST_P(BlocksRead, AreThoseThatTheIndexesName) {
  EXPECT_THAT(Rows(Query(u"N = 123")), ElementsAre(123));
  // The index of format 1 names whole blocks, so block 12 is read to find the row in it. That of
  // format 2 names the record, and no block is needed.
  EXPECT_EQ(fetched, GetParam() == kit::Format::k1 ? std::set{12u} : std::set<uint32_t>());

  // ODD has no index and ABS is computed from the record, so both formats read the candidates: row
  // 77 in block 7 and row 401 in block 40. Key 9999 in the next list names no block.
  EXPECT_THAT(Rows(Query(u"(NAME = 'n77' or N = 401) and ABS(ODD) = 1")), ElementsAre(77, 401));
  EXPECT_THAT(fetched, ElementsAre(7, 40));
  EXPECT_THAT(Rows(Query(u"N IN (401, 123, 9999) and ABS(ODD) = 1")), ElementsAre(123, 401));
  EXPECT_THAT(fetched, ElementsAre(12, 40));

  // An id is found without reading its record. The further test on ODD then costs the one block
  // that holds ids 2 to 5.
  EXPECT_THAT(Rows(Query(u"ObjectID = 5")), ElementsAre(5));
  EXPECT_THAT(fetched, IsEmpty());
  EXPECT_THAT(Rows(Query(u"ObjectID between 2 and 5 and ODD = 1")), ElementsAre(3, 5));
  EXPECT_THAT(fetched, ElementsAre(0));
}

TEST_P(BlocksRead, AreThoseThatMeetTheWindow) {
  // Rows 298 to 302 have points from 2980 to 3020, which takes in the end of block 29 and the
  // start of block 30. Clearing afterwards leaves out what the spatial search itself read.
  const Selection window =
      table_->GetShapeInfo(3)->GetSpatialIndex()->FindInRect({2980, 0, 3020, 1});
  fetched.clear();
  // Rows 299 (299 + 1) and 300 (300 + 0) both add up to 300.
  EXPECT_THAT(Rows(table_->GetQueryProcessor()->QueryWithin(u"N + ODD = 300", Scanning::kAllowed,
                                                            window.browser)),
              ElementsAre(299, 300));
  EXPECT_THAT(fetched, ElementsAre(29, 30));
}

TEST_P(BlocksRead, AreFetchedAsTheWalkComesToThem) {
  const Selection scan = Query(u"ODD = 1");
  scan.browser->Reset();
  // Blocks 1 to 19 are passed over without being fetched.
  EXPECT_EQ(scan.browser->SkipTo(20)->GetDataBlock()->GetBlockId(), 20);
  EXPECT_THAT(fetched, ElementsAre(0, 20));

  unreadable = 21;
  // The second call fails like the first, so a caller that goes on after the error cannot mistake
  // the rest for a complete answer.
  EXPECT_THAT([&] { scan.browser->Next(); }, FailsWith(ErrorCode::kArchive));
  EXPECT_THAT([&] { scan.browser->Next(); }, FailsWith(ErrorCode::kArchive));
}

}  // namespace
}  // namespace jvx
