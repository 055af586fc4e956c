/*
 * Writes a network to a folder as the set of files that a layout asks for. Write first goes
 * through the levels; WriteLevel puts out each level's files and collects what the closing
 * description needs to say about them. Then either FinishXml or FinishProfile adds the files that
 * belong to the whole network and encodes the collected parts. The finishing step has to come
 * last, as it reads the level entries, the profile fields and the name of the speed column that
 * the levels leave behind.
 */
#include "kit/network/writer.h"

#include <algorithm>

#include "kit/network/builder/columns.h"
#include "kit/network/builder/descriptions.h"
#include "kit/network/builder/level_files.h"
#include "kit/network/builder/tables.h"
#include "kit/network/builder/timed_files.h"
#include "kit/network/files/road_groups.h"
#include "kit/temp_folder.h"

namespace kit {
namespace {

constexpr char kStreets[] = "streets.jvx";

// Holds references to its arguments, which must outlive it. The description fills up as files are
// written, so one writer serves one call of Write.
class NetworkWriter {
 public:
  NetworkWriter(const std::filesystem::path& folder, const Network& network,
                const NetworkLayout& layout)
      : folder_(folder), network_(network), model_(network.model()), layout_(layout) {}

  NetworkPaths Write() {
    description_.sources = {{"streets", kStreets}};
    for (uint32_t level = 0; level < network_.level_count(); ++level) WriteLevel(level);
    // Both ways return the name of the file they wrote, relative to the folder.
    const std::string name = layout_.kind == DescriptionKind::kXml ? FinishXml() : FinishProfile();
    return {WindowsPath(folder_ / name), WindowsPath(folder_ / kStreets)};
  }

 private:
  void Put(const std::string& name, std::string_view bytes) { WriteFile(folder_ / name, bytes); }

  // Writes a table and lists it in the same step, so that the description names the file actually
  // written.
  void PutTable(NetworkDescription::Pairs& list, const std::string& id, const Table& table) {
    WriteTable(folder_ / (id + ".jvx"), table);
    list.emplace_back(id, id + ".jvx");
  }

  // Relative to the folder.
  std::string LevelFile(uint32_t level, const std::string& suffix) const {
    // File names count levels from 1, and the lowest has a name of its own: level 1 becomes
    // "level2".
    const std::string title = level == 0 ? "streets" : "level" + std::to_string(level + 1);
    return (std::filesystem::path(layout_.level_folder) / title).string() + suffix;
  }

  // A profile's paths are not resolved against its folder.
  std::string FullPath(const std::string& name) const {
    // A folder /tmp/net and the name fields.ini give Z:\tmp\net\fields.ini.
    std::string path = "Z:" + std::filesystem::absolute(folder_ / name).string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
  }

  void WriteLevel(uint32_t level) {
    // The edge table, the weights and the field definitions are all made from this one list, so
    // they agree on the columns and their order.
    const std::vector<Attribute> columns = ColumnsOf(network_, layout_, level);
    // The table of level 0 lies directly in the folder under the name that the description and the
    // returned paths use; those of upper levels go into the level folder.
    WriteTable(folder_ / (level == 0 ? kStreets : LevelFile(level, ".rdc")),
               EdgeTable(network_, layout_, level, columns));
    Put(LevelFile(level, ".tpc"), Encode(TopologyOf(network_, layout_, level)));
    Put(LevelFile(level, layout_.weights_extension),
        EncodeWeights(network_, layout_, level, columns));
    // These files lead to the level above, so the top level has none.
    if (level + 1 < network_.level_count()) {
      Put(LevelFile(level, ".xts"), Encode(ExitsOf(network_, level)));
      Put(LevelFile(level, ".imc"), Encode(WayUpFrom(network_, layout_, level)));
    }
    // Level 0 has nothing below it to lead down to.
    if (level > 0 && layout_.maps != LevelMaps::kNone) {
      Put(LevelFile(level, ".ulc"), Encode(WayDownFrom(network_, layout_, level)));
    }
    description_.levels.push_back(
        {LevelFile(level, ".tpc"), layout_.level_parameters, FieldDefsOf(layout_, level, columns)});
    profile_fields_.push_back(ProfileFieldsOf(columns));
    // Each level overwrites the name; WriteTimedData later uses that of the last one.
    speed_name_ = columns[kSpeedColumn].name;
  }

  std::string FinishXml() {
    if (layout_.junction_table) {
      PutTable(description_.sources, "junctions", JunctionTable(network_, layout_));
    }
    if (layout_.speeds_table) PutTable(description_.tables, "speeds", SpeedsTable(model_));
    // With kForbiddenPairs no turns file is written, even if the model has turns.
    if (!model_.turns.empty() && layout_.turns != TurnStorage::kForbiddenPairs) WriteTurns();
    WriteTimedData();
    description_.directions = DefaultDirections();
    // Runs after all other entries are in and just before encoding, so an edit can see and change
    // the complete description.
    if (layout_.edit_description) layout_.edit_description(description_);
    Put(layout_.name + ".rs", Encode(description_));
    return layout_.name + ".rs";
  }

  void WriteTurns() {
    const bool current = layout_.turns == TurnStorage::kCurrentFile;
    // Allowed turns are left out for the older file, which shifts the row numbers. What follows
    // must therefore use this same object.
    const TurnRows rows(network_, current);
    Put(LevelFile(0, current ? "2.tur" : ".tur"),
        Encode(TurnsFile{layout_.turns_version, rows.levels(), layout_.block_size,
                         layout_.block_size}));
    // The weights by row and the turn table go with the current file only.
    if (!current) return;
    for (uint32_t level = 0; level < network_.level_count(); ++level) {
      Put(LevelFile(level, "_tn" + layout_.weights_extension), Encode(TurnWeights(rows, level)));
    }
    if (layout_.turn_table) {
      PutTable(description_.sources, "turns", TurnTable(network_, layout_, rows));
    }
  }

  // Builds the weights of one level's turn rows. Each record has one value for each row, in row
  // order, so a value is found by the row's number.
  WeightsFile2 TurnWeights(const TurnRows& rows, uint32_t level) const {
    const std::vector<TurnRow>& own = rows.levels()[level].rows;
    WeightsFile2 file = EmptyWeights(layout_);
    file.edges.resize(own.size());
    const auto add = [&](const char* name, Usage usage, const auto& value_of) {
      std::vector<double> values;
      for (uint32_t row = 0; row < own.size(); ++row) {
        // The callbacks get the turn and the flag, from which they can look up other rows of the
        // same turn.
        values.push_back(value_of(rows.TurnOf(row, level), own[row].flag));
      }
      file.records.push_back(RecordOf(name, usage, values));
    };
    using enum Usage;
    add("TurnOID", kDescriptor, [](uint32_t turn, bool) { return turn; });
    add("TurnRevHandle", kDescriptor,
        [&](uint32_t turn, bool flag) { return rows.Row(turn, level, !flag).value(); });
    if (level + 1 < network_.level_count()) {
      add("TurnUpperHandle", kDescriptor, [&](uint32_t turn, bool flag) {
        const std::optional<uint32_t> upper = rows.Row(turn, level + 1, flag);
        // A turn whose streets are all missing from the level above gets -1.
        return upper ? *upper : -1.0;
      });
    }
    add("TurnRestriction", kRestriction,
        [&](uint32_t turn, bool) { return model_.turns[turn].prohibited; });
    // Marks the record added just before, so it must stay directly behind the restriction.
    file.records.back().flag = true;
    const auto has_cost = [](const Turn& turn) { return turn.seconds != 0; };
    // The record is left out when no turn in the model costs time. If one does, all rows get a
    // value, with zero for the others.
    if (std::any_of(model_.turns.begin(), model_.turns.end(), has_cost)) {
      add("Time", kCost, [&](uint32_t turn, bool) { return model_.turns[turn].seconds; });
    }
    if (!layout_.time_zones.empty()) {
      add("TimeZoneID", kDescriptor, [&](uint32_t turn, bool) {
        // A turn takes the time zone of the street on which it starts, for both of its rows.
        return model_.streets[model_.turns[turn].path.front() / 2].zone_id;
      });
    }
    return file;
  }

  void WriteTimedData() {
    if (HasHourlySpeeds(model_)) {
      Put("speeds.rdt", Encode(HourlySpeedsOf(network_, layout_)));
      // Links the hourly speeds to the speed column by name, which WriteLevel has set by now.
      description_.time_domains.push_back({speed_name_, "speeds.rdt"});
    }
    if (HasClosures(model_)) {
      Table closures = RuleTable(ClosuresOf(network_));
      // The layout can make the blocks smaller than the table's own size, but not larger.
      closures.block_size = std::min(closures.block_size, layout_.block_size);
      WriteRuleTable(folder_ / "closures.rdc", closures);
      description_.time_domains.push_back({"TimedClosure", "closures.rdc"});
    }
    if (!layout_.time_zones.empty()) {
      PutTable(description_.tables, "timezones", TimeZoneTable(layout_.time_zones));
    }
    if (!layout_.feed.empty()) Put(layout_.name + ".rtt", layout_.feed);
    if (!layout_.extended_keys.empty()) {
      PutTable(description_.tables, "traffickey", TrafficKeyTable(layout_.extended_keys));
    }
  }

  std::string FinishProfile() {
    // The profile written here has no entries for such data, so this throws and does not drop it
    // silently. The level files are already written by then.
    Require(!HasHourlySpeeds(model_) && !HasClosures(model_), "a profile takes no timed data");
    RoadGroupsFile groups = {.named = layout_.named_road_groups};
    for (size_t kind = 0; kind < kRoadKindNames.size(); ++kind) {
      // The model's km/h become miles an hour: 80 km/h is about 49.7.
      const double miles_an_hour = model_.kind_speeds[kind] * 1000 / kMetresPerMile;
      groups.groups.push_back({static_cast<float>(miles_an_hour), kRoadKindNames[kind]});
    }
    Put("groups.dat", Encode(groups));

    std::vector<ProfileSection> fields;
    std::vector<ProfileSection> sections = {
        {"General",
         {"LevelsNum=" + std::to_string(network_.level_count()),
          "FieldsDesc=" + FullPath("fields.ini"), "ProjectionDesc=" + FullPath(kStreets),
          "DefaultGroups=" + FullPath("groups.dat")}}};
    for (uint32_t level = 0; level < network_.level_count(); ++level) {
      sections.push_back(LevelSection(level));
      // The fields of a level stand under the same section name in fields.ini as the level does in
      // the profile, so the name is taken from the section just added.
      fields.push_back({sections.back().name, profile_fields_[level].lines});
    }
    Put("fields.ini", Profile(fields));
    Put(layout_.name + ".rni", Profile(sections));
    return layout_.name + ".rni";
  }

  ProfileSection LevelSection(uint32_t level) const {
    std::vector<std::string> lines = {"TPC=" + FullPath(LevelFile(level, ".tpc")),
                                      "Weights=" + profile_fields_[level].weights};
    // Level 0 gets no such entries; its table is named by ProjectionDesc in the general section.
    if (level > 0) {
      lines.insert(lines.end(), {"JVX=" + FullPath(LevelFile(level, ".rdc")),
                                 "JVI=" + FullPath(LevelFile(level, ".jvi")), "SMUnit=1"});
    }
    // The layout's own parameters follow the entries made here, with the same values on every
    // level.
    for (const auto& [key, value] : layout_.level_parameters) lines.push_back(key + "=" + value);
    // Sections count from 1, so level 0 is "Level1".
    return {"Level" + std::to_string(level + 1), lines};
  }

  const std::filesystem::path& folder_;
  const Network& network_;
  const NetworkModel& model_;
  const NetworkLayout& layout_;
  NetworkDescription description_;
  std::vector<ProfileFields> profile_fields_;
  std::string speed_name_;
};

}  // namespace

NetworkPaths WriteNetwork(const std::filesystem::path& folder, const Network& network,
                          const NetworkLayout& layout) {
  return NetworkWriter(folder, network, layout).Write();
}

}  // namespace kit
