// Threads that each read through a workspace of their own, on the same files, while others start
// and end.

#include <gmock/gmock.h>

#include "base/text/conversion.h"
#include "com/module_state.h"
#include "host/objects/classes.h"
#include "host/objects/cursor.h"
#include "host/objects/data_source.h"
#include "kit/rolling_threads.h"
#include "kit/sample_tables.h"
#include "kit/samples.h"
#include "plugin/dataset/dataset_helper.h"
#include "plugin/seen_as_host.h"
#include "plugin/workspace/factory.h"

namespace jvx {
namespace {

constexpr int kThreads = 8;
constexpr int kRuns = 24;

TEST(Threads, EachReadsTheSameTablesRightWhileOthersStartAndEnd) {
  host::RegisterHostClasses();
  // Both formats, shapes of each kind, and a table whose index answers the query.
  const std::string kTables[] = {"f1_polyline", "f2_polyline", "f1_polygon_multipart",
                                 "f1_int_base", "f2_index_raw32"};
  std::vector<kit::SeenTable> expected;
  for (const std::string& name : kTables) expected.push_back(kit::ExpectedSampleTable(name));
  const std::string folder = (kit::SamplesFolder() / "tables").string();
  constexpr char16_t kIndexed[] = u"f2_index_raw32";
  const host::Query query = {.where = u"KEY = 1147"};

  auto factory = MakeCom<JVXWorkspaceFactory>(DatasetMakers{.table = OpenTableDataset});
  const auto found = [&](host::Table& table) {
    std::vector<uint32_t> ids;
    for (host::Cursor cursor(table, query); cursor.Next();) ids.push_back(cursor.object_id());
    return ids;
  };
  const std::vector<uint32_t> indexed =
      found(*host::OpenWorkspace(factory.As<IWorkspaceFactory>(), folder, std::nullopt)
                 ->OpenClass(kIndexed));
  ASSERT_FALSE(indexed.empty());

  const auto read = [&](int run) {
    const auto workspace =
        host::OpenWorkspace(factory.As<IWorkspaceFactory>(), folder, std::nullopt);
    // Runs differ in length and in the order of the tables, so that opens and reads interleave.
    for (int round = 0; round <= run % 3; ++round) {
      for (size_t i = 0; i < std::size(kTables); ++i) {
        const size_t which = (i + run) % std::size(kTables);
        const auto table = workspace->OpenClass(FromUtf8(kTables[which]));
        EXPECT_EQ(kit::FirstDifference(expected[which], SeeAsHost(*table)), "") << kTables[which];
      }
      EXPECT_EQ(found(*workspace->OpenClass(kIndexed)), indexed);
    }
  };
  kit::RunOnRollingThreads(kRuns, kThreads, read);
  factory = nullptr;
  EXPECT_EQ(LiveObjectCount(), 0);
}

}  // namespace
}  // namespace jvx
