/*
 * Packs time rules into 32-bit codes and builds the tables and feed texts that time-dependent data
 * refer to. The codes of a span's two rules go into the start and stop of a rule record, which
 * becomes one table row.
 */
#include "kit/network/files/time_tables.h"

#include <algorithm>

#include "kit/index/indexes.h"
#include "kit/network/files/xml.h"

namespace kit {
namespace {

// Years are stored as a distance from this one, so 2006 becomes 1 and zero is left to mean an open
// year.
constexpr uint32_t kYearBefore = 2005;
constexpr int32_t kNoKey = -1;

// Only words keep every bit of a double.
Field ExactReal(const std::string& name) {
  return {.name = name, .type = FieldType::kReal, .coding = {Codec::kWord}, .decimals = 12};
}

}  // namespace

uint32_t RuleCode(const TimeRule& rule) {
  // The year has seven bits, which end at 2132. Nothing is masked, so a value too large for its
  // field would spill into the next.
  const uint32_t year = rule.year == 0 ? 0 : rule.year - kYearBefore;
  // A week of the year needs six bits and reaches into the month's place, so that kind must leave
  // the month at zero. Day and weekday share their lowest bit, so a rule sets one of them at most.
  const uint32_t week = rule.week << (rule.kind == RuleKind::kWeekOfYear ? 15 : 14);
  return uint32_t{rule.flag} << 31 | year << 24 | static_cast<uint32_t>(rule.kind) << 21 |
         rule.month << 17 | week | (rule.day | rule.weekday) << 11 | rule.hour << 6 | rule.minute;
}

TimeSpan Daily(uint32_t from_hour, uint32_t to_hour) {
  return {{.hour = from_hour}, {.hour = to_hour}};
}

// Weekly(2, 6, 7, 9) has a start with the code 0x808011C0: the flag, kind 4, weekday 2 and hour 7.
TimeSpan Weekly(uint32_t from_weekday, uint32_t to_weekday, uint32_t from_hour, uint32_t to_hour) {
  constexpr RuleKind kKind = RuleKind::kMonthAndWeekday;
  return {{.kind = kKind, .weekday = from_weekday, .hour = from_hour, .flag = true},
          {.kind = kKind, .weekday = to_weekday, .hour = to_hour}};
}

Table RuleTable(const std::vector<RuleRecord>& records, const std::string& value_field) {
  Table table = {.fields = {{"EID"}, {"Level"}, {"Start"}, {"Stop"}, ExactReal(value_field)}};
  for (const RuleRecord& record : records) {
    // Codes are kept in signed columns, so a rule with its flag set shows up as a negative number.
    table.rows.push_back({record.element, record.level, static_cast<int32_t>(record.start),
                          static_cast<int32_t>(record.stop),
                          record.value ? Value(*record.value) : Value(kNull)});
  }
  return table;
}

std::u16string WriteRuleTable(const std::filesystem::path& path, const Table& table) {
  return WriteTable(path, table, {{"EID"}});
}

Table TimeZoneTable(const std::vector<TimeZone>& zones) {
  const bool named =
      std::any_of(zones.begin(), zones.end(), [](const auto& zone) { return !zone.name.empty(); });
  Table table = {.fields = {{"zone_id"}, ExactReal("shift")}};
  if (named) table.fields.push_back({"MSTimeZone", FieldType::kText});
  for (const TimeZone& zone : zones) {
    // Shifts are stored in days: 6 hours become 0.25.
    table.rows.push_back({zone.id, zone.shift_hours / 24});
    if (named) table.rows.back().push_back(zone.name);
  }
  return table;
}

Table TrafficKeyTable(const std::vector<std::vector<int32_t>>& extended_keys) {
  size_t width = 1;
  for (const auto& keys : extended_keys) width = std::max(width, keys.size());
  Table table;
  for (size_t i = 1; i <= width; ++i) table.fields.push_back({"TrafficKey" + std::to_string(i)});
  for (const auto& keys : extended_keys) {
    // Shorter keys are padded to the longest: {5, 7} and {9} give the rows 5, 7 and 9, -1.
    table.rows.emplace_back(keys.begin(), keys.end()).resize(width, kNoKey);
  }
  return table;
}

std::string FolderFeed(const std::string& url, const std::string& root) {
  return XmlElement{root, {{"Url", url}}}.Document();
}

std::string ServiceFeed(const std::string& connection_file, const std::string& service,
                        const std::string& task) {
  const XmlElement feed = {"RealtimeTrafficGPService",
                           {{"ConnectionPropertiesFile", connection_file},
                            {"ServiceName", service},
                            {"TaskName", task}}};
  return feed.Document();
}

}  // namespace kit
