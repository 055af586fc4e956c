#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kit/table/table.h"

// The tables that time-dependent data need, and the live traffic file (.rtt).

namespace kit {

enum class RuleKind : uint32_t {
  kTimeOfDay,
  kDayOfMonth,       // with month and day
  kWeekOfMonth,      // with month, week and weekday
  kWeekFromEnd,      // the same
  kMonthAndWeekday,  // with month and weekday
  kWeekOfYear,       // with week and weekday
};

// Zero leaves a field open, and so does the hour 24.
struct TimeRule {
  RuleKind kind = RuleKind::kTimeOfDay;
  uint32_t year = 0;  // from 2006
  uint32_t month = 0;
  uint32_t week = 0;
  uint32_t day = 0;
  uint32_t weekday = 0;  // 1 is Sunday
  uint32_t hour = 24;
  uint32_t minute = 0;
  bool flag = false;  // at the start "combine all", at the stop "exclude"
};

uint32_t RuleCode(const TimeRule& rule);

struct TimeSpan {
  TimeRule start = {};
  TimeRule stop = {};
};

TimeSpan Daily(uint32_t from_hour, uint32_t to_hour);

// Those hours on each of the days.
TimeSpan Weekly(uint32_t from_weekday, uint32_t to_weekday, uint32_t from_hour, uint32_t to_hour);

struct RuleRecord {
  uint32_t element = 0;  // an undirected edge, a junction or a turn row
  uint32_t level = 0;
  uint32_t start = 0;  // rule codes
  uint32_t stop = 0;
  std::optional<double> value = 1;
};

// A rule table (.rdc), which needs an index on "EID": WriteRuleTable adds it.
Table RuleTable(const std::vector<RuleRecord>& records, const std::string& value_field = "Value");
std::u16string WriteRuleTable(const std::filesystem::path& path, const Table& table);

struct TimeZone {
  uint32_t id = 0;
  double shift_hours = 0;
  std::string name = {};
};

// "timezones". It has the column of names if any zone has one.
Table TimeZoneTable(const std::vector<TimeZone>& zones);

// "traffickey": the members of extended key 0, 1, 2..., which edges name as -2, -3, -4...
Table TrafficKeyTable(const std::vector<std::vector<int32_t>>& extended_keys);

// The text of an .rtt file.
std::string FolderFeed(const std::string& url, const std::string& root = "RealtimeTraffic");
std::string ServiceFeed(const std::string& connection_file, const std::string& service,
                        const std::string& task);

}  // namespace kit
