// Writes the seed corpus of each fuzz target, from the test kit's writers and the sample data:
//
//   write_fuzz_seeds FOLDER      makes FOLDER/table, FOLDER/dbase, FOLDER/network and so on

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/bundle.h"
#include "host/core/persistence.h"
#include "host/objects/classes.h"
#include "kit/compound_file.h"
#include "kit/dbase.h"
#include "kit/index/indexes.h"
#include "kit/network/generator.h"
#include "kit/network/writer.h"
#include "kit/profile.h"
#include "kit/sample_tables.h"
#include "kit/samples.h"
#include "kit/temp_folder.h"
#include "netdataset/attribute_parameter.h"
#include "netdataset/network_attribute.h"
#include "netdataset/network_source.h"
#include "netdataset/parameter_array.h"
#include "netdataset/speed_group.h"
#include "traffic/traffic_data.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;
using enum kit::FieldType;

// Turns generated tables, dBASE files, query texts, projections, networks and saved objects into
// small seed files, one folder for each fuzz target. main makes a Corpus for each target and hands
// it to the matching writer; WriteNetworks gets two, since its generated networks serve two
// targets. Inputs made of several files are written to a temporary folder first, then packed into
// one seed with the main file in front. The texts and the persisted objects instead start with
// selector bytes. The writers share no state through Corpus beyond the folder on disk, so their
// order in main is free.
class Corpus {
 public:
  Corpus(const fs::path& root, const std::string& target) : folder_(root / target) {
    // Creates missing parents too, and accepts a folder that already exists, so the program can
    // run again over the same root.
    fs::create_directories(folder_);
  }

  void Add(const std::string& name, const std::string& bytes) const {
    kit::WriteFile(folder_ / name, bytes);
  }
  // Packs a folder with `first` in front.
  void AddFolder(const std::string& name, const fs::path& folder, const std::string& first) const {
    // The order in the bundle carries meaning: the table fuzzer opens the front file and treats
    // the others as its companions. The partition moves `first` ahead and keeps the rest in the
    // order ReadFolder gave. If no file has that name, nothing moves, and whichever file was read
    // first stays in front.
    std::vector<BundledFile> files = ReadFolder(folder);
    std::stable_partition(files.begin(), files.end(),
                          [&](const BundledFile& file) { return file.name == first; });
    // JSON files are dropped from the seed whatever folder it comes from. This happens after the
    // partition, and erasing keeps the order, so the main file stays in front.
    std::erase_if(files, [](const BundledFile& file) { return file.name.ends_with(".json"); });
    Add(name, Pack(files));
  }

 private:
  fs::path folder_;
};

// A table of each shape type and of most field types, in both formats, with indexes.
void WriteTables(const Corpus& corpus) {
  // The position in this list becomes the number in the seed's name, so a new shape belongs at the
  // end if existing names are to stay. The polygon has a second ring that runs from 2,2 to 3,3 and
  // back, and so encloses no area.
  const std::vector<std::pair<kit::FieldType, kit::Value>> shapes = {
      {kPoint, kit::Point{3, 4}},
      {kPolyline, kit::Line({{0, 0}, {10, 5}, {20, -5}})},
      {kPolygon, kit::Shape{{{{0, 0}, {0, 10}, {10, 10}, {0, 0}}, {{2, 2}, {3, 3}, {2, 2}}}}},
      {kMultipoint, kit::Line({{1, 1}, {2, 2}})},
  };
  for (const kit::Format format : {kit::Format::k1, kit::Format::k2}) {
    for (size_t shape = 0; shape < shapes.size(); ++shape) {
      // Five rows in blocks of two cannot fill the last block. Only the first shape gets a
      // coordinate system; the other three carry an empty one.
      kit::Table table = {.format = format,
                          .fields = {{"NAME", kText},
                                     {"PEOPLE", kInteger},
                                     {"AREA", kReal},
                                     {"SHAPE", shapes[shape].first}},
                          .block_size = 2,
                          .prj = shape == 0
                                     ? R"(GEOGCS["GCS",DATUM["D_WGS_1984",SPHEROID["WGS_1984",)"
                                       R"(6378137.0,298.257223563]],PRIMEM["G",0.0],)"
                                       R"(UNIT["Degree",0.0174532925199433]])"
                                     : ""};
      // The date column exists in the second format alone. It is added last because the row below
      // also adds its date last: a value's place in the row must match its field's place here.
      if (format == kit::Format::k2) table.fields.push_back({"BORN", kDate});
      const char* names[] = {"Ash", "elm", "Oak", "", "Yew"};
      for (int i = 0; i < 5; ++i) {
        // Even rows have a null PEOPLE, odd ones 70 and 210, so the index on that field meets
        // both. AREA runs 0, 1.25, 2.5, 3.75, 5, and the fourth name is empty, which is a value
        // and not a null.
        kit::Row row = {names[i], i % 2 ? kit::Value(i * 70) : kit::kNull, 1.25 * i,
                        shapes[shape].second};
        if (format == kit::Format::k2) row.push_back(20090315 + i);
        table.rows.push_back(row);
      }
      // A new folder for each table, because AddFolder packs everything it finds there; files left
      // from an earlier shape would end up in this seed.
      const kit::TempFolder folder;
      kit::WriteTable(folder / "t.jvx", table, {{"NAME"}, {"PEOPLE"}});
      corpus.AddFolder(
          "kit-f" + std::to_string(static_cast<int>(format)) + "-shape" + std::to_string(shape),
          folder.path(), "t.jvx");
    }
  }
  for (const std::string& name : kit::SampleTableNames()) {
    const kit::TempFolder folder;
    const fs::path source = kit::SampleTablePath(name);
    // A sample table is spread over several files beside each other, so the whole parent folder is
    // searched for those that share its name.
    for (const auto& entry : fs::directory_iterator(source.parent_path())) {
      const std::string file = entry.path().filename().string();
      // The dot is part of the test so that a table `roads` does not also take the files of
      // `roads2`.
      if (!file.starts_with(name + ".") || file.ends_with(".json")) continue;
      // Only the stem changes: for a sample `roads`, `roads.jvx` becomes `t.jvx`, and any longer
      // ending after the stem is kept whole. Every companion gets the same stem, so they still
      // belong together. The recursive option lets an entry that is itself a folder be copied with
      // its contents.
      fs::copy(entry.path(), folder / ("t" + file.substr(name.size())),
               fs::copy_options::recursive);
    }
    corpus.AddFolder("sample-" + name, folder.path(), "t.jvx");
  }
}

void WriteDbase(const Corpus& corpus) {
  // One column for each of five type letters, with the width and, for some, the decimals after it.
  // The Oak row leaves its number and date blank and has the question mark that dBASE uses for an
  // unset logical value. The Elm row has negative numbers and a leap day, 29 February 2000.
  corpus.Add("towns", kit::EncodeDbf({.fields = {{"NAME", 'C', 5},
                                                 {"PEOPLE", 'N', 6, 1},
                                                 {"FOUNDED", 'D', 8},
                                                 {"CITY", 'L', 1},
                                                 {"AREA", 'F', 8, 2}},
                                      .rows = {{"Ash", "310.5", "19990101", "T", "1.5"},
                                               {"Oak", "", "", "?", ""},
                                               {"Elm", "-7", "20000229", "F", "-0.25"}},
                                      .deleted = {1}}));
  // One numeric column, the values 0 to 39, and three extra bytes in the header, so that records
  // do not start right where the field list would put them.
  kit::DbfTable numbers = {.fields = {{"N", 'N', 5}}, .surplus_header_bytes = 3};
  for (int i = 0; i < 40; ++i) numbers.rows.push_back({std::to_string(i)});
  corpus.Add("numbers", kit::EncodeDbf(numbers));
}

void WriteTexts(const Corpus& corpus) {
  // The outer position is the language number and must follow the order of the Language enum in
  // the texts fuzzer: where clauses, conditions, weights, formula fields. Moving a group here
  // without moving the enum would feed its texts to another parser.
  const std::vector<std::vector<std::string>> texts = {
      {"NAME = 'Ash'", "PEOPLE > 100 AND PEOPLE < 700 OR NAME LIKE 'a%'",
       "NAME IN ('Oak', 'elm') AND NOT PEOPLE IS NULL", "AREA BETWEEN 1 AND 5",
       "FOUNDED >= 20000105", "UPPER(NAME) = 'ASH' OR MOD(PEOPLE, 3) = 0"},
      {R"(X>"3000" AND S="*main*")", R"((Y<"3" OR D="2004-1-30") AND NOT N="1")",
       R"(S<>"" AND X>="-5")", R"(G="1" OR X<"1e9")"},
      {"Length / Speed * 60", "(A + B1) * 2 - C / 0", "Time1 + 3.5 * (Length - 1)"},
      {"T.A * 2 + 1", "IIF(T.A > 3, 'big', T.Name)", "S.V WHERE S.K = T.A", "Twice + Mph / 2",
       "LEN(T.Name) > 2 AND T.Real < 1", "ROUND(T.Real, 3)", "T.Shape"},
  };
  for (size_t language = 0; language < texts.size(); ++language) {
    for (size_t i = 0; i < texts[language].size(); ++i) {
      // The first byte is the number itself, not its digit, so language 2 is the byte 2. In the
      // fuzzer that byte also picks the formula mode: 3 gives the formula language with mode 3 / 4
      // = 0, a float, for every formula seed here.
      corpus.Add(std::to_string(language) + "-" + std::to_string(i),
                 std::string(1, static_cast<char>(language)) + texts[language][i]);
    }
  }
}

void WriteProjections(const Corpus& corpus) {
  const std::string geographic =
      R"(GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,298.257223563]],)"
      R"(PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]])";
  // The methods that have transforms, and two that are read but have none.
  const std::vector<std::pair<std::string, std::string>> projected = {
      {"Albers", R"(PARAMETER["Central_Meridian",1],PARAMETER["Standard_Parallel_1",20],)"
                 R"(PARAMETER["Scale_Factor",2],)"},
      {"Albers_Equal_Area_EPSG", R"(PARAMETER["Longitude of natural origin",1],)"
                                 R"(PARAMETER["Latitude of natural origin",10],)"
                                 R"(PARAMETER["Latitude of 1st standard parallel",20],)"
                                 R"(PARAMETER["Latitude of 2nd standard parallel",30],)"},
      {"Equidistant_Cylindrical", R"(PARAMETER["Central_Meridian",1],)"
                                  R"(PARAMETER["Central_Parallel",2],)"
                                  R"(PARAMETER["False_Easting",1000],)"},
      {"Robinson", R"(PARAMETER["Central_Meridian",0],PARAMETER["False_Northing",2],)"},
      {"Transverse_Mercator", R"(PARAMETER["Scale_Factor",0.9996],)"},
      {"Lambert_Conformal_Conic", R"(PARAMETER["Standard_Parallel_1",33.0],)"},
  };
  // Stored under `roads.prj`, while the projected systems below use `roads.jvx.prj`, so the seeds
  // cover both ways of naming the file.
  corpus.Add("geographic", Pack({{"roads.prj", geographic}}));
  for (const auto& [method, parameters] : projected) {
    // Each parameter list ends with a comma so that the unit can follow it directly. Robinson, for
    // example, gives PROJCS["P", the geographic system, PROJECTION["Robinson"], its two parameters
    // and then UNIT["Meter",1.0]. A list without that last comma would make malformed text.
    corpus.Add(method,
               Pack({{"roads.jvx.prj", R"(PROJCS["P",)" + geographic + R"(,PROJECTION[")" + method +
                                           R"("],)" + parameters + R"(UNIT["Meter",1.0]])"}}));
  }
  for (const auto& entry : fs::directory_iterator(kit::SamplesFolder() / "networks")) {
    const fs::path text = entry.path() / "streets.prj";
    // A sample network without this file simply gives no projection seed.
    if (fs::exists(text)) {
      corpus.Add("sample-" + entry.path().filename().string(),
                 Pack({{"roads.prj", kit::ReadFile(text)}}));
    }
  }
  // Containers that hold a stored system.
  const auto bytes = [](auto... fields) {
    // Joins the raw memory of each argument in the machine's byte order, without padding between
    // them. The argument's type sets the width, so the suffixes matter: 2u takes four bytes and
    // 0.0 takes eight.
    return (std::string() + ... +
            std::string(reinterpret_cast<const char*>(&fields), sizeof fields));
  };
  const auto counted = [&](const std::string& text) {
    // A four-byte length and then the characters, with no closing zero. `CNullProjection` becomes
    // the number 15 and its 15 letters, 19 bytes in all.
    return bytes(static_cast<uint32_t>(text.size())) + text;
  };
  const auto entry = [&](const std::string& class_name, const std::string& body) {
    // With an empty body the entry ends right after the class name: for `CNullProjection` that is
    // 4 + 19 = 23 bytes.
    return bytes(0xEAB85EFCu) + counted(class_name) + body;
  };
  // Four 32-bit numbers and one double, 24 bytes together. Changing a literal's type would shift
  // all that comes after it.
  const std::string geographic_body = bytes(0xFAE5CCDDu, 2u, 0xFEE54CDEu, 0.0, 32001u);
  const std::pair<std::string, std::string> stored[] = {
      {"CGeographicCS", geographic_body},
      {"CUnknownCS", bytes(0x23E5FF67u, 0x22E54CD8u)},
      {"CRobinsonProjection", bytes(-3997990.12549, 1u)},
      {"CNullProjection", ""},
  };
  for (const auto& [name, body] : stored) {
    // The container also holds an unrelated stream, placed before the one with the stored system.
    corpus.Add("mpa-" + name,
               Pack({{"roads.mpa", kit::CompoundFile({{u"other", "xyz"},
                                                      {u"_PROJECTION_", entry(name, body)}})}}));
  }
}

// Small kit networks in several layouts, and the sample networks.
void WriteNetworks(const Corpus& networks, const Corpus& descriptions) {
  struct Case {
    std::string name;
    kit::Town town;
    kit::NetworkLayout layout;
  };
  // The cases vary the number of levels and the storage of turns, weights, costs and level maps.
  // Both cases that store turns as forbidden pairs also ask the generator for prohibited turns
  // only. Fields not named here keep the kit's defaults.
  const std::vector<Case> cases = {
      {"xml-one-level", {.columns = 3, .rows = 3, .turns = 3}, {}},
      {"xml-two-levels", {.columns = 4, .rows = 4, .levels = 2, .turns = 4}, {.block_size = 4}},
      {"xml-plain-turns",
       {.columns = 4, .rows = 3, .turns = 3},
       {.weights = kit::WeightsFormat::kInterleaved, .turns = kit::TurnStorage::kPlainFile}},
      {"xml-first-weights",
       {.columns = 3, .rows = 3, .turns = 2, .only_prohibited = true},
       {.weights = kit::WeightsFormat::kFirst, .turns = kit::TurnStorage::kForbiddenPairs}},
      {"xml-stored-costs",
       {.columns = 4, .rows = 4, .levels = 2},
       {.stored_azimuths = true,
        .stored_ends = true,
        .stored_costs = true,
        .maps = kit::LevelMaps::kJunctionsOnly}},
      {"profile-two-levels",
       {.columns = 4, .rows = 4, .levels = 2, .turns = 2, .only_prohibited = true},
       {.kind = kit::DescriptionKind::kProfile, .turns = kit::TurnStorage::kForbiddenPairs}},
  };
  for (const Case& c : cases) {
    const kit::TempFolder folder;
    kit::WriteNetwork(folder.path(), kit::Network(kit::GenerateNetwork(c.town)), c.layout);
    // The main file's name depends on the kind of description, and it must match what WriteNetwork
    // wrote, or AddFolder would not find it to put in front.
    const std::string description =
        c.layout.kind == kit::DescriptionKind::kXml ? "town.rs" : "town.rni";
    if (c.layout.kind == kit::DescriptionKind::kProfile) {
      std::string text = kit::ReadFile(folder / description);
      // The temporary folder's path is replaced by a fixed mark, since the path differs between
      // runs and would tie the seed to a folder that belongs to this one.
      ReplaceAll(text, WindowsPath(folder.path()), kFolderMark);
      // The changed text has to be back on disk before AddFolder, which reads the folder again.
      kit::WriteFile(folder / description, text);
    }
    networks.AddFolder(c.name, folder.path(), description);
    descriptions.AddFolder(c.name, folder.path(), description);
  }
  const fs::path samples = kit::SamplesFolder() / "networks";
  for (const auto& entry : fs::directory_iterator(samples)) {
    // Samples go to the network target alone; the description target gets just the generated cases
    // and the two profiles below.
    networks.AddFolder("sample-" + entry.path().filename().string(), entry.path(), "town.rs");
  }
  // The last section has a line without a key and a line without a value, beside ordinary ones.
  descriptions.Add("profile",
                   Pack({{"p.ini", kit::Profile({{"General", {"LevelsNum=2", "A=b"}},
                                                 {"Level1", {"TPC=x.tpc", "=v", "k="}}})}}));
  descriptions.Add(
      "profile-utf8",
      Pack({{"p.ini", kit::Profile({{"Ä", {"ü=ß"}}}, kit::TextEncoding::kUtf8WithMark)}}));
}

// Each persisted class saved at each document version, behind the two bytes that pick the class
// and the version.
void WritePersisted(const Corpus& corpus) {
  using namespace jvx;
  // Comes before any object is made or saved in this function.
  host::RegisterHostClasses();
  const auto parameter = [](std::u16string_view name, float value) {
    // The second value is half the first, so the two can be told apart in the saved bytes: Speed
    // holds 80 and 40, Town 50 and 25.
    return MakeCom<JVXNetworkAttributeParameter>(name, VT_R4, Variant(value), Variant(value / 2),
                                                 NetworkParameterUsageType::kGeneral)
        .As<IPersistStream>();
  };
  // The array holds a parameter and another, empty array, so saving it goes through nested
  // objects.
  const auto array = MakeCom<JVXNetworkAttributeParameterArray>().As<IArray>();
  array->Add(parameter(u"Town", 50).get());
  array->Add(MakeCom<JVXNetworkAttributeParameterArray>().As<IArray>().get());
  // In the order of the fuzzer's classes.
  const std::vector<ComPtr<IPersistStream>> objects = {
      parameter(u"Speed", 80),
      array.As<IPersistStream>(),
      MakeCom<JVXNetworkAttribute>().As<IPersistStream>(),
      MakeCom<JVXNetworkSource>().As<IPersistStream>(),
      MakeCom<JVXNetworkSpeedGroup>().As<IPersistStream>(),
      MakeCom<JVXTrafficData>().As<IPersistStream>(),
  };
  for (uint8_t which = 0; which < objects.size(); ++which) {
    // The upper bound is included, so the current version is saved as well, and a raised constant
    // adds seeds without a change here.
    for (wexoKelvatVersion version = 0; version <= kCurrentKelvatVersion; ++version) {
      const auto stream = MakeCom<DocumentStream>(version);
      // A class that cannot be saved at some version leaves a gap in the numbering and does not
      // end the run. The stream is new for each attempt, so a failed save leaves nothing behind in
      // the next seed.
      if (objects[which]->Save(stream.get(), false) != S_OK) continue;
      // The braces make a string of exactly two characters, even when one is zero: the first class
      // at version 0 starts with two zero bytes.
      std::string bytes = {static_cast<char>(which), static_cast<char>(version)};
      bytes.append(stream->bytes().begin(), stream->bytes().end());
      corpus.Add(std::to_string(which) + "-" + std::to_string(version), bytes);
    }
  }
}

}  // namespace
}  // namespace fuzz

// Returns 2 for a wrong call, 1 when a writer throws and 0 on success. A failure stops the
// remaining writers but leaves the seeds already written in place.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  try {
    const std::filesystem::path root = argv[1];
    fuzz::WriteTables(fuzz::Corpus(root, "table"));
    fuzz::WriteDbase(fuzz::Corpus(root, "dbase"));
    fuzz::WriteTexts(fuzz::Corpus(root, "texts"));
    fuzz::WriteProjections(fuzz::Corpus(root, "projection"));
    fuzz::WriteNetworks(fuzz::Corpus(root, "network"), fuzz::Corpus(root, "description"));
    fuzz::WritePersisted(fuzz::Corpus(root, "persisted"));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 1;
  }
  return 0;
}
