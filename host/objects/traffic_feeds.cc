#include "host/objects/traffic_feeds.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/api/errors.h"
#include "host/core/file_system_path.h"
#include "host/objects/classes.h"
#include "host/objects/host_object.h"
#include "host/objects/text.h"
#include "platform/file.h"
#include "platform/path.h"

namespace host {
namespace {

constexpr size_t kMaxFeedFileBytes = size_t{64} << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Of a line that is no record, the message quotes this much.
constexpr size_t kQuotedLineBytes = 60;

// The forms of the feed files, as their errors name them.
constexpr std::u16string_view kSpeedsForm = u"key,from,to,speed";
constexpr std::u16string_view kWindowForm = u"start,end";
constexpr std::u16string_view kUnitForm = u"code";

std::u16string Decimal(size_t number) { return FromUtf8(std::to_string(number)); }

// The shortest text that reads back as the number, in its own precision.
template <typename Number>
std::u16string Shortest(Number number) {
  std::array<char, 32> text = {};
  const char* const end = std::to_chars(text.data(), text.data() + text.size(), number).ptr;
  return FromUtf8(std::string_view(text.data(), static_cast<size_t>(end - text.data())));
}

// Empty when nothing has that name; a folder or another thing of that name cannot be read.
std::optional<std::string> ReadWholeFile(const FileSystemPath& path) {
  if (!path.Exists()) return std::nullopt;
  const auto unreadable = [&] {
    return ComError(kErrorFileAccess, u"The file " + path.text() + u" cannot be read.");
  };
  if (!path.IsFile()) throw unreadable();
  const FileHandle file = CreateFileW(path.text(), {});
  if (!file) throw unreadable();
  std::string text;
  std::vector<uint8_t> buffer(size_t{1} << 16);
  while (const std::optional<size_t> read = ReadFile(file, buffer)) {
    if (*read == 0) return text;
    text.append(reinterpret_cast<const char*>(buffer.data()), *read);
    if (text.size() > kMaxFeedFileBytes) {
      throw ComError(kErrorFileAccess, u"The file " + path.text() + u" is over " +
                                           Decimal(kMaxFeedFileBytes >> 20) + u" MiB.");
    }
  }
  throw unreadable();
}

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == text.npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// One line of a feed file that holds numbers, counted from 1.
struct Record {
  size_t line;
  std::vector<double> numbers;
};

// A feed file's records, each a line of the numbers that `form` names, such as "start,end". Its
// errors name the file and the line: E_INVALIDARG for a line that is no such record, or for a file
// that holds other than one record where `only_one`.
class FeedFile {
 public:
  FeedFile(FileSystemPath path, std::u16string_view form) : path_(std::move(path)), form_(form) {}

  const FileSystemPath& path() const { return path_; }

  std::vector<Record> Read(std::string_view text, bool only_one = false) const {
    const size_t fields = std::count(form_.begin(), form_.end(), u',') + 1;
    std::vector<Record> records;
    // Some editors begin a text file with the byte order mark of UTF-8.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    for (size_t number = 1; !text.empty(); ++number) {
      const size_t end = std::min(text.find('\n'), text.size());
      const std::string_view line = Trim(text.substr(0, end));
      text.remove_prefix(std::min(end + 1, text.size()));
      if (line.empty() || line.front() == '#') continue;
      if (only_one && !records.empty()) {
        throw Error(number, u"a second record, where the file holds one: " + form_ + u".");
      }
      std::optional<std::vector<double>> numbers = Numbers(line, fields);
      if (!numbers) {
        throw Error(number, u"\"" + Quoted(line) + u"\" is no record: a record is the numbers " +
                                form_ + u", and the file has no header line.");
      }
      records.push_back({number, std::move(*numbers)});
    }
    if (only_one && records.empty()) {
      throw ComError(E_INVALIDARG, u"The file " + path_.text() +
                                       u" holds no record, where it holds one: " + form_ + u".");
    }
    return records;
  }

  // Throws E_INVALIDARG for a number that is no 32-bit integer; `what` names it.
  int32_t IntegerOf(const Record& record, size_t index, std::u16string_view what) const {
    const double number = record.numbers[index];
    if (!(number >= INT32_MIN && number <= INT32_MAX) || number != static_cast<int32_t>(number)) {
      throw Error(record.line,
                  std::u16string(what) + u" " + Shortest(number) + u" is no 32-bit integer.");
    }
    return static_cast<int32_t>(number);
  }

  // Throws E_INVALIDARG for a speed that no 32-bit float holds as it is, or that is below 0. A
  // speed of 0 stays: it gives its stretch of time no live value, and the slices after it go on.
  float SpeedOf(const Record& record, size_t index) const {
    const double number = record.numbers[index];
    const auto speed = static_cast<float>(number);
    const bool holds = number == 0 || (std::isfinite(speed) && std::fabs(speed) >= FLT_MIN);
    if (!holds || number < 0) {
      throw Error(record.line, u"the speed " + Shortest(number) +
                                   u" is no number of 0 or more that a 32-bit float holds (" +
                                   Shortest(FLT_MIN) + u" to " + Shortest(FLT_MAX) + u").");
    }
    return speed;
  }

  // Throws E_INVALIDARG where the time at `start` is not before the one at `end`: the record
  // holds from the one up to the other, so it would hold at no time at all.
  double StartOf(const Record& record, size_t start, size_t end) const {
    const double from = record.numbers[start];
    const double to = record.numbers[end];
    if (!(from < to)) {
      throw Error(record.line, u"\"from\" " + Shortest(from) + u" is not before \"to\" " +
                                   Shortest(to) + u", so the speed holds at no time.");
    }
    return from;
  }

  // Throws E_INVALIDARG for a window that holds no time, or that starts at 0: the network takes
  // its feed's time from the start, and a start of 0 is its time before any window.
  std::pair<double, double> WindowOf(const Record& record) const {
    const double start = record.numbers[0];
    const double end = record.numbers[1];
    if (!(start < end)) {
      throw Error(record.line, u"the start " + Shortest(start) + u" is not before the end " +
                                   Shortest(end) + u", so the window holds no time.");
    }
    if (start == 0) {
      throw Error(record.line,
                  u"the start is 0, which a network takes for no window at all, where "
                  u"the start is the feed's time.");
    }
    return {start, end};
  }

  // Throws E_INVALIDARG for a unit code that the host does not know.
  int32_t UnitOf(const Record& record) const {
    const int32_t code = IntegerOf(record, 0, u"the code");
    if (code != kKilometersPerHourSpeedUnit) {
      throw Error(record.line, u"the code " + FromUtf8(std::to_string(code)) +
                                   u" is no speed unit that the host knows: 31 is kilometres an "
                                   u"hour, and speeds are in the network's own unit without the "
                                   u"file.");
    }
    return code;
  }

 private:
  ComError Error(size_t line, const std::u16string& what) const {
    return ComError(E_INVALIDARG, path_.text() + u", line " + Decimal(line) + u": " + what);
  }

  // The line's comma-separated finite numbers; none unless it holds `fields` of them and nothing
  // more, not even a comma after the last.
  static std::optional<std::vector<double>> Numbers(std::string_view line, size_t fields) {
    std::vector<double> numbers;
    for (bool more = true; more;) {
      const size_t comma = std::min(line.find(','), line.size());
      const std::string_view field = Trim(line.substr(0, comma));
      double number = 0;
      const auto [stop, error] = std::from_chars(field.data(), field.data() + field.size(), number);
      if (field.empty() || error != std::errc() || stop != field.data() + field.size() ||
          !std::isfinite(number) || numbers.size() == fields) {
        return std::nullopt;
      }
      numbers.push_back(number);
      more = comma < line.size();
      line.remove_prefix(std::min(comma + 1, line.size()));
    }
    if (numbers.size() != fields) return std::nullopt;
    return numbers;
  }

  // In the platform's spelling of bytes that are no UTF-8, so that a reader of the message can be
  // shown each byte as it is.
  static std::u16string Quoted(std::string_view line) {
    if (line.size() <= kQuotedLineBytes) return ToWindowsName(line);
    return ToWindowsName(line.substr(0, kQuotedLineBytes)) + u"...";
  }

  FileSystemPath path_;
  std::u16string form_;
};

}  // namespace

HRESULT FolderTrafficFeed::GetFolder(BSTR* out) { return HandOut(out, folder_); }
HRESULT FolderTrafficFeed::PutFolder(LPCOLESTR folder) { return Store(folder_, TextOf(folder)); }

HRESULT ServiceTrafficFeed::GetConnectionProperties(IPropertySet** out) {
  return HandOut(out, properties_);
}
HRESULT ServiceTrafficFeed::PutConnectionProperties(IPropertySet* properties) {
  properties_ = ComPtr(properties);
  return S_OK;
}
HRESULT ServiceTrafficFeed::GetServiceName(BSTR* out) { return HandOut(out, service_name_); }
HRESULT ServiceTrafficFeed::PutServiceName(LPCOLESTR name) {
  return Store(service_name_, TextOf(name));
}
HRESULT ServiceTrafficFeed::GetTaskName(BSTR* out) { return HandOut(out, task_name_); }
HRESULT ServiceTrafficFeed::PutTaskName(LPCOLESTR name) { return Store(task_name_, TextOf(name)); }

HRESULT ServerConnection::ReadPropertySet(LPCOLESTR file, IPropertySet** out) {
  return Answer(out, [&] {
    const std::optional<std::string> text = ReadWholeFile(FileSystemPath(TextOf(file)));
    if (!text) ThrowComError(kErrorFileAccess);
    ComPtr<IPropertySet> properties;
    ThrowIfFailed(CoCreateInstance(kPropertySetClass, nullptr, CLSCTX_ALL, IPropertySet::kIid,
                                   properties.PutVoid()));
    std::string_view rest = *text;
    while (!rest.empty()) {
      const size_t end = std::min(rest.find('\n'), rest.size());
      const std::string_view line = Trim(rest.substr(0, end));
      rest.remove_prefix(std::min(end + 1, rest.size()));
      const size_t equals = line.find('=');
      if (line.empty() || line.front() == '#' || equals == line.npos) continue;
      const std::u16string name = FromUtf8(Trim(line.substr(0, equals)));
      ThrowIfFailed(
          properties->SetProperty(name.c_str(), Variant(FromUtf8(Trim(line.substr(equals + 1))))));
    }
    return properties;
  });
}

HRESULT FolderTrafficFeedReader::Open(LPCOLESTR source, IPropertySet*) {
  return Perform([&] {
    const std::u16string_view folder = TextOf(source);
    // An empty "Url" comes as a lone separator, which would read the root folder as a feed.
    if (folder.find_first_not_of(u"\\/ \t") == folder.npos) {
      throw ComError(E_INVALIDARG,
                     u"The traffic configuration names no feed folder: its Url is "
                     u"empty.");
    }
    if (!FileSystemPath(folder).IsDirectory()) {
      throw ComError(kErrorFileAccess,
                     u"There is no traffic feed folder " + std::u16string(folder) + u".");
    }
    const FeedFile speeds_file(FileSystemPath(folder, u"speeds.csv"), kSpeedsForm);
    const std::optional<std::string> speeds = ReadWholeFile(speeds_file.path());
    if (!speeds) {
      throw ComError(kErrorFileAccess, u"There is no file " + speeds_file.path().text() +
                                           u", which holds the speeds of a feed.");
    }
    std::vector<Speed> read;
    for (const Record& record : speeds_file.Read(*speeds)) {
      const std::vector<double>& numbers = record.numbers;
      read.push_back({speeds_file.IntegerOf(record, 0, u"the key"),
                      speeds_file.StartOf(record, 1, 2), numbers[2],
                      speeds_file.SpeedOf(record, 3)});
    }

    const FeedFile window_file(FileSystemPath(folder, u"window.csv"), kWindowForm);
    std::optional<std::pair<double, double>> window;
    if (const auto text = ReadWholeFile(window_file.path())) {
      window = window_file.WindowOf(window_file.Read(*text, true).front());
    }
    const FeedFile unit_file(FileSystemPath(folder, u"unit.csv"), kUnitForm);
    int32_t unit = 0;
    if (const auto text = ReadWholeFile(unit_file.path())) {
      unit = unit_file.UnitOf(unit_file.Read(*text, true).front());
    }
    speeds_ = std::move(read);
    window_ = window;
    window_file_ = window_file.path().text();
    unit_ = unit;
  });
}

HRESULT FolderTrafficFeedReader::GetTimeWindow(double, double, double* start, double* end) {
  if (!start || !end) return E_POINTER;
  ++window_requests_;
  if (!window_) {
    return ComError(E_FAIL, u"There is no file " + window_file_ +
                                u", which holds the time window "
                                u"of a feed.")
        .Publish();
  }
  *start = window_->first;
  *end = window_->second;
  return S_OK;
}

HRESULT FolderTrafficFeedReader::GetValue(int32_t key, double time, float* value,
                                          double* valid_from, double* valid_to) {
  if (!value || !valid_from || !valid_to) return E_POINTER;
  ++value_requests_;
  // The feed serves its window alone: what it knows beyond is no longer, or not yet, live.
  if (!window_ || !(window_->first <= time && time < window_->second)) return S_FALSE;
  for (const Speed& speed : speeds_) {
    if (speed.key == key && speed.from <= time && time < speed.to) {
      *value = speed.value;
      *valid_from = std::max(speed.from, window_->first);
      *valid_to = std::min(speed.to, window_->second);
      return S_OK;
    }
  }
  return S_FALSE;
}

HRESULT FolderTrafficFeedReader::GetSpeedUnit(int32_t* out) { return HandOut(out, unit_); }

std::vector<HostClass> TrafficClasses() {
  return {{kFolderTrafficFeedClass, CreateComObject<FolderTrafficFeed>},
          {kServiceTrafficFeedClass, CreateComObject<ServiceTrafficFeed>},
          {kServerConnectionClass, CreateComObject<ServerConnection>},
          {kTrafficFeedReaderClass, CreateComObject<FolderTrafficFeedReader>}};
}

}  // namespace host
