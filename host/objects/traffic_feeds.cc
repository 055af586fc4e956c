#include "host/objects/traffic_feeds.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "host/api/errors.h"
#include "host/core/file_system_path.h"
#include "host/objects/classes.h"
#include "host/objects/host_object.h"
#include "host/objects/text.h"
#include "platform/file.h"

namespace host {
namespace {

constexpr size_t kMaxFeedFileBytes = size_t{64} << 20;

// Empty when the file does not exist.
std::optional<std::string> ReadWholeFile(const FileSystemPath& path) {
  if (!path.IsFile()) return std::nullopt;
  const FileHandle file = CreateFileW(path.text(), {});
  if (!file) ThrowComError(kErrorFileAccess);
  std::string text;
  std::vector<uint8_t> buffer(size_t{1} << 16);
  while (const std::optional<size_t> read = ReadFile(file, buffer)) {
    if (*read == 0) return text;
    text.append(reinterpret_cast<const char*>(buffer.data()), *read);
    if (text.size() > kMaxFeedFileBytes) ThrowComError(kErrorFileAccess);
  }
  ThrowComError(kErrorFileAccess);
}

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == text.npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The comma-separated numbers of every record of the file.
std::vector<std::vector<double>> ReadRecords(std::string_view text, size_t fields) {
  std::vector<std::vector<double>> records;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.empty() || line.front() == '#') continue;

    std::vector<double>& record = records.emplace_back();
    while (record.size() < fields) {
      const size_t comma = std::min(line.find(','), line.size());
      const std::string_view field = Trim(line.substr(0, comma));
      double number = 0;
      const auto [stop, error] = std::from_chars(field.data(), field.data() + field.size(), number);
      if (field.empty() || error != std::errc() || stop != field.data() + field.size()) {
        ThrowComError(E_INVALIDARG);
      }
      record.push_back(number);
      line.remove_prefix(std::min(comma + 1, line.size()));
      if (comma == line.npos) break;
    }
    if (record.size() != fields || !line.empty()) ThrowComError(E_INVALIDARG);
  }
  return records;
}

// E_INVALIDARG for a number that is no 32-bit integer.
int32_t IntegerOf(double number) {
  if (!(number >= INT32_MIN && number <= INT32_MAX) || number != static_cast<int32_t>(number)) {
    ThrowComError(E_INVALIDARG);
  }
  return static_cast<int32_t>(number);
}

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
    const std::optional<std::string> speeds = ReadWholeFile(FileSystemPath(folder, u"speeds.csv"));
    if (!speeds) ThrowComError(kErrorFileAccess);
    std::vector<Speed> read;
    for (const std::vector<double>& record : ReadRecords(*speeds, 4)) {
      read.push_back({IntegerOf(record[0]), record[1], record[2], static_cast<float>(record[3])});
    }

    std::optional<std::pair<double, double>> window;
    if (const auto text = ReadWholeFile(FileSystemPath(folder, u"window.csv"))) {
      const auto records = ReadRecords(*text, 2);
      if (records.size() != 1) ThrowComError(E_INVALIDARG);
      window.emplace(records[0][0], records[0][1]);
    }
    int32_t unit = 0;
    if (const auto text = ReadWholeFile(FileSystemPath(folder, u"unit.csv"))) {
      const auto records = ReadRecords(*text, 1);
      if (records.size() != 1) ThrowComError(E_INVALIDARG);
      unit = IntegerOf(records[0][0]);
    }
    speeds_ = std::move(read);
    window_ = window;
    unit_ = unit;
  });
}

HRESULT FolderTrafficFeedReader::GetTimeWindow(double, double, double* start, double* end) {
  if (!start || !end) return E_POINTER;
  ++window_requests_;
  if (!window_) return E_FAIL;
  *start = window_->first;
  *end = window_->second;
  return S_OK;
}

HRESULT FolderTrafficFeedReader::GetValue(int32_t key, double time, float* value,
                                          double* valid_from, double* valid_to) {
  if (!value || !valid_from || !valid_to) return E_POINTER;
  ++value_requests_;
  for (const Speed& speed : speeds_) {
    if (speed.key == key && speed.from <= time && time < speed.to) {
      *value = speed.value;
      *valid_from = speed.from;
      *valid_to = speed.to;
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
