// A network whose files break off, whose reads fail or whose memory runs out, opened, asked for
// its stars and routed through the host: each gives either a failure or the whole, right answer,
// and leaves no object behind.

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "com/module_state.h"
#include "host/objects/classes.h"
#include "host/objects/data_source.h"
#include "host/objects/workspace.h"
#include "kit/network/generator.h"
#include "kit/network/writer.h"
#include "kit/table/table.h"
#include "kit/temp_folder.h"
#include "netdataset/attribute_parameter.h"
#include "netdataset/parameter_array.h"
#include "netdataset/seen_network.h"
#include "platform/com/com_error.h"
#include "platform/file_spy.h"
#include "plugin/failing_allocations.h"

namespace jvx {
namespace {

namespace fs = std::filesystem;

// Each route opens the network again. The first two trips meet stored turns and upper edges.
constexpr uint32_t kTrips = 2;

// What the host gets of the network "town" in a folder, as text, or the failure.
struct Answer {
  HRESULT result = S_OK;
  std::string description;
  // A projection file that cannot be read leaves its feature class in an unknown coordinate
  // system, which only the sweeps of memory compare.
  std::string coordinates;
  std::string stars;
  std::vector<std::string> routes;  // each on level 0, then through the levels
};

// A file whose damage may leave out a part of the network, as its fallback below does, rather than
// fail the open.
bool IsOptional(const std::string& name) {
  return name == "streets2.tur" || name == "junctions.jvx" || name == "turns.jvx" ||
         name == "kinds.jvx";
}

// A table that a damaged file leaves out, as none, so that the open goes on: the junctions and
// the turns. The shield types are not one, as a field of level 0 reads them too.
bool OpensWithoutIt(const std::string& name) {
  return name == "junctions.jvx" || name == "turns.jvx";
}

// A block of the exits or of the inter-level map that cannot be read leaves its junctions or
// edges without a way up.
bool IsLevelMap(const std::string& name) {
  return name.ends_with(".xts") || name.ends_with(".imc");
}

// Directions that quote the kind of road and read the shields of level 0, whose types are looked
// up in a table of their own. Their time attribute has a name too long to be kept without memory.
void DescribeShieldsAndKinds(kit::NetworkDescription& description) {
  for (auto& [role, attribute] : description.directions.attributes) {
    if (role == "Time") attribute = "Travel time";
  }
  description.tables.emplace_back("Kinds", "kinds.jvx");
  description.levels.at(0).fields.push_back(
      {"Shield", "String", "kinds.TEXT WHERE kinds.KEY = RoadType"});
  for (const auto& mapping :
       {std::pair("shield_num", "StreetName"), {"shield", "Shield"}, {"kind", "RoadType"}}) {
    description.directions.attributes.emplace_back(mapping);
  }
}

class DamagedNetwork : public ::testing::Test {
 protected:
  DamagedNetwork() {
    host::RegisterHostClasses();
    // Small blocks, so that a cut falls inside the blocks that a query reads and not only at open.
    const kit::Network network(kit::GenerateNetwork(
        {.seed = 4, .columns = 5, .rows = 5, .levels = 2, .turns = 30, .longest_turn = 3}));
    kit::WriteNetwork(folder_.path(), network,
                      {.block_size = 6, .edit_description = DescribeShieldsAndKinds});
    kit::WriteTable(folder_ / "kinds.jvx",
                    {.fields = {{"KEY", kit::FieldType::kText}, {"TEXT", kit::FieldType::kText}},
                     .rows = {{"highway", "Highway"}, {"*", "Any road"}, {"street", "Street"}}});
    streets_ = static_cast<uint32_t>(network.model().streets.size());
    for (const auto& entry : fs::recursive_directory_iterator(folder_.path())) {
      if (entry.is_regular_file()) files_.push_back(fs::relative(entry, folder_.path()).string());
    }
    std::sort(files_.begin(), files_.end());
    intact_ = Read();
  }
  ~DamagedNetwork() override { EXPECT_EQ(LiveObjectCount(), 0); }

  void SetUp() override {
    ASSERT_EQ(intact_.result, S_OK);
    // Without its turns file the network routes as if no turn were stored.
    fallbacks_["streets2.tur"] = ReadWithout("streets2.tur", "");
    EXPECT_NE(fallbacks_["streets2.tur"].routes, intact_.routes)
        << "streets2.tur makes no difference";
    // Without its table of junctions or of turns the source has no feature class, and its
    // junctions no object ids, which a route does without. Shield types that cannot be read leave
    // the directions of level 0 without shields, as a description without them does.
    for (const std::string name : {"junctions.jvx", "turns.jvx"}) {
      fallbacks_[name] = ReadWithout(name, "");
    }
    std::string without_shields = kit::ReadFile(folder_ / "town.rs");
    for (const std::string_view mapping : {R"(<jvx:Param name="shield_num" value="StreetName"/>)",
                                           R"(<jvx:Param name="shield" value="Shield"/>)"}) {
      const size_t at = without_shields.find(mapping);
      ASSERT_NE(at, std::string::npos) << mapping;
      without_shields.erase(at, mapping.size());
    }
    fallbacks_["kinds.jvx"] = ReadWithout("town.rs", without_shields);
    for (const std::string name : {"junctions.jvx", "turns.jvx", "kinds.jvx"}) {
      EXPECT_NE(fallbacks_[name].description, intact_.description) << name;
      EXPECT_EQ(fallbacks_[name].routes, intact_.routes) << name;
    }
    // The maps up to the next level count as missing when the question whether they exist fails.
    for (const std::string name : {"streets.xts", "streets.imc"}) {
      fallbacks_[name] = ReadWithout(name, std::nullopt);
    }
    // Damaged files are judged against these answers, so the test goes no further without them.
    ASSERT_FALSE(HasFailure());
  }

  // What the network gives with one of its files removed, or with other contents.
  Answer ReadWithout(const std::string& name, std::optional<std::string> replacement) {
    EXPECT_THAT(files_, ::testing::Contains(name));
    const std::string bytes = kit::ReadFile(folder_ / name);
    if (replacement) {
      kit::WriteFile(folder_ / name, *replacement);
    } else {
      fs::remove(folder_ / name);
    }
    const Answer answer = Read();
    kit::WriteFile(folder_ / name, bytes);
    EXPECT_EQ(answer.result, S_OK) << name;
    return answer;
  }

  Answer Read() const {
    Answer answer;
    answer.result = CatchComErrors([&] {
      const auto factory = MakeNetworkWorkspaceFactory();
      const auto workspace =
          host::OpenWorkspace(factory.As<IWorkspaceFactory>(), folder_.path().string());
      const auto network = workspace->OpenNetwork(u"town").As<INetworkDataset>();
      answer.description = SeeDescription(*network);
      answer.coordinates = SeeCoordinateSystems(*network);
      answer.stars = SeeStars(*network);
      answer.routes = SeeRoutes(*workspace, streets_, kTrips);
      return S_OK;
    });
    return answer;
  }

  // A failure, or what the intact files give, or for each route what they give without one of the
  // files that may be missed, as each route opens the network anew; and no object outlives the
  // reading. Where the maps between the levels may be missed, a route through the levels may stay
  // on level 0.
  void ExpectFailureOrTheWholeAnswer(const Answer& answer, const std::vector<std::string>& may_miss,
                                     bool maps_may_miss = false) const {
    if (SUCCEEDED(answer.result)) {
      std::vector<std::string> descriptions = {intact_.description};
      std::vector<std::string> stars = {intact_.stars};
      for (const std::string& name : may_miss) {
        descriptions.push_back(fallbacks_.at(name).description);
        stars.push_back(fallbacks_.at(name).stars);
      }
      EXPECT_THAT(descriptions, ::testing::Contains(answer.description));
      EXPECT_THAT(stars, ::testing::Contains(answer.stars));
      EXPECT_EQ(answer.routes.size(), 2 * kTrips);
      for (size_t i = 0; i < std::min(answer.routes.size(), intact_.routes.size()); ++i) {
        std::vector<std::string> right = {intact_.routes[i]};
        for (const std::string& name : may_miss) right.push_back(fallbacks_.at(name).routes[i]);
        if (maps_may_miss && i % 2 == 1) right.push_back(intact_.routes[i - 1]);
        EXPECT_THAT(right, ::testing::Contains(answer.routes[i])) << "route " << i;
      }
    }
    EXPECT_EQ(LiveObjectCount(), 0);
  }

  std::vector<std::string> Optional() const {
    std::vector<std::string> names;
    for (const auto& [name, answer] : fallbacks_) names.push_back(name);
    return names;
  }

  kit::TempFolder folder_;
  // As the host serves them, so that the attributes carry their parameters.
  ClassRegistration parameters_ = ServeLibraryClass<JVXNetworkAttributeParameter>();
  ClassRegistration arrays_ = ServeLibraryClass<JVXNetworkAttributeParameterArray>();
  uint32_t streets_ = 0;
  std::vector<std::string> files_;
  Answer intact_;
  std::map<std::string, Answer> fallbacks_;  // by the file that is missed
};

TEST_F(DamagedNetwork, EachFileCutAtEachLengthGivesTheWholeAnswerOrFails) {
  for (const std::string& name : files_) {
    const fs::path path = folder_ / name;
    const std::string bytes = kit::ReadFile(path);
    // In steps, and at each length of the last two words, where the stream's padding begins.
    const size_t step = std::max<size_t>(1, bytes.size() / 10);
    const size_t tail = bytes.size() - std::min<size_t>(bytes.size(), 8);
    std::vector<size_t> lengths;
    for (size_t length = 0; length < tail; length += step) lengths.push_back(length);
    for (size_t length = tail; length < bytes.size(); ++length) lengths.push_back(length);
    for (const size_t length : lengths) {
      SCOPED_TRACE(name + " cut at " + std::to_string(length));
      kit::WriteFile(path, bytes.substr(0, length));
      const Answer answer = Read();
      if (OpensWithoutIt(name)) {
        EXPECT_EQ(answer.result, S_OK);
      }
      ExpectFailureOrTheWholeAnswer(
          answer, IsOptional(name) ? std::vector{name} : std::vector<std::string>{},
          IsLevelMap(name));
      if (HasFailure()) return;
    }
    kit::WriteFile(path, bytes);
  }
}

TEST_F(DamagedNetwork, FailsWhenAnyReadOrOtherFileOperationFails) {
  for (const std::optional<FileOperation> watched :
       {std::optional(FileOperation::kRead), std::optional<FileOperation>()}) {
    FileSpy spy(watched);
    // Every read; of all the operations, which are many more, every third.
    for (int n = 1;; n += watched ? 1 : 3) {
      SCOPED_TRACE((watched ? "read " : "file operation ") + std::to_string(n));
      spy.FailNth(n);
      const Answer answer = Read();
      // A failure while one of the optional files is looked for or opens drops it.
      ExpectFailureOrTheWholeAnswer(answer, Optional(), true);
      if (HasFailure() || !spy.has_failed()) {
        EXPECT_EQ(answer.result, S_OK);
        break;
      }
    }
  }
}

TEST_F(DamagedNetwork, OpenRunningOutOfMemoryAtAnyAllocationSaysSo) {
  // Every allocation of one open, where the sweep below steps over most of them. Memory running
  // out is reported as such, but while the descriptions load, which fails as a plain failure: a
  // single run of allocations. An open that gets over a failed allocation gives the whole network.
  int plain_first = 0;
  int plain_last = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    HRESULT result = S_OK;
    bool failed = false;
    ComPtr<INetworkDataset> network;
    {
      const FailingAllocations allocations(n);
      result = CatchComErrors([&] {
        const auto factory = MakeNetworkWorkspaceFactory();
        network = host::OpenWorkspace(factory.As<IWorkspaceFactory>(), folder_.path().string())
                      ->OpenNetwork(u"town")
                      .As<INetworkDataset>();
        return S_OK;
      });
      failed = allocations.has_failed();
    }
    if (SUCCEEDED(result)) {
      EXPECT_EQ(SeeDescription(*network), intact_.description);
      EXPECT_EQ(SeeCoordinateSystems(*network), intact_.coordinates);
      EXPECT_EQ(SeeStars(*network), intact_.stars);
      network = nullptr;
    }
    if (result == E_FAIL) {
      if (plain_first == 0) plain_first = n;
      if (plain_last != 0) {
        EXPECT_EQ(plain_last, n - 1) << "a plain failure after the descriptions were loaded";
      }
      plain_last = n;
    } else if (FAILED(result)) {
      EXPECT_EQ(result, E_OUTOFMEMORY);
    }
    if (HasFailure() || !failed) break;
  }
  EXPECT_GT(plain_first, 0) << "the descriptions' load was not reached";
  EXPECT_EQ(LiveObjectCount(), 0);
}

TEST_F(DamagedNetwork, FailsWhenAnyAllocationFails) {
  // An open and its routes make tens of thousands of allocations: every one of the first, then
  // ever wider steps.
  for (int n = 1;; n += 1 + n / 100) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    Answer answer;
    bool failed = false;
    {
      const FailingAllocations allocations(n);
      answer = Read();
      failed = allocations.has_failed();
    }
    // Memory that runs out drops none of the optional files.
    ExpectFailureOrTheWholeAnswer(answer, {});
    if (SUCCEEDED(answer.result)) {
      EXPECT_EQ(answer.coordinates, intact_.coordinates);
    } else {
      // A plain failure while the descriptions load; the test above tells the steps apart.
      EXPECT_THAT(answer.result, testing::AnyOf(E_OUTOFMEMORY, E_FAIL));
    }
    if (HasFailure() || !failed) {
      EXPECT_EQ(answer.result, S_OK);
      break;
    }
  }
}

}  // namespace
}  // namespace jvx
