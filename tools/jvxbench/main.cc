// Measures how fast the library answers through the host: one thread, the clock started after the
// dataset is open. Prints "rows=R seconds=S opened=O", O the time that the workspace and table took
// to open, and with --check also "digest=D", a digest of every
// answer that the yardsticks in bench/ print too. With --threads T it does the same work on T
// threads at once, each with its own workspace, and prints the rows of all and the time until the
// last is done, and also "fastest=F slowest=L": the time that the quickest and the slowest thread
// took for their own share.
//
//   jvxbench FOLDER DATASET scan           every row: all fields and all vertices
//   jvxbench FOLDER DATASET fetch N        N seeded random object ids, the same
//   jvxbench FOLDER DATASET window N       N seeded random boxes, each 1% of the extent's
//                                          width and height, the same
//   jvxbench FOLDER DATASET where TEXT     the matching rows, the same
//   jvxbench FOLDER DATASET keys FIELD N   the rows of N queries "FIELD = k", one after the other
//                                          on the one open table, for seeded k between the
//                                          field's least and greatest value, the same
//   jvxbench FOLDER NETWORK search N       N shortest-path searches by "Length" with "OneWay"
//
// A search takes --cache-size S too: the network's cache size, as the library's machine setting
// "CacheSize" gives it, in place of the default.

#include <algorithm>
#include <barrier>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/objects/data_source.h"
#include "host/objects/network_settings.h"
#include "host/objects/text.h"
#include "platform/com/calls.h"
#include "tools/jvxbench/workload.h"
#include "tools/jvxhost/edge_search.h"
#include "tools/jvxhost/failure.h"
#include "tools/jvxhost/library.h"

namespace {

constexpr int kFailure = 1;
constexpr int kWrongUsage = 2;
constexpr uint32_t kMostThreads = 64;

constexpr const char* kUsage =
    "usage: jvxbench FOLDER DATASET scan | fetch N | window N | where TEXT | keys FIELD N\n"
    "                [--check | --threads T]\n"
    "       jvxbench FOLDER NETWORK search N   [--cache-size S] [--check]\n";

struct Arguments {
  std::string folder;
  std::string dataset;
  uint32_t count = 0;
  std::string where;
  std::string field;  // of keys
  bool check = false;
  uint32_t threads = 1;
  uint32_t cache_size = 0;  // 0 for the library's default
};

// Reads every value and vertex of the current row, as a host that draws or exports it would.
class RowReader {
 public:
  explicit RowReader(bool check) : check_(check) {}

  void Read(const host::Cursor& cursor) {
    ++rows_;
    if (check_) {
      Digest(cursor);
      return;
    }
    for (const host::FieldInfo& field : cursor.fields()) touched_ += cursor.value(field).vt;
    touched_ += cursor.shape().points().size();
  }

  uint64_t rows() const { return rows_; }
  std::string digest() const { return digest_.Text(); }

 private:
  void Digest(const host::Cursor& cursor) {
    digest_.AddNumber(cursor.object_id());
    for (const host::FieldInfo& field : cursor.fields()) {
      if (field.type == HostFieldType::kObjectId || field.type == HostFieldType::kGeometry) {
        continue;
      }
      const VARIANT& value = cursor.value(field);
      switch (value.vt) {
        case VT_I2:
          digest_.AddNumber(value.iVal);
          break;
        case VT_I4:
          digest_.AddNumber(value.lVal);
          break;
        case VT_R4:
          digest_.AddNumber(value.fltVal);
          break;
        case VT_R8:
          digest_.AddNumber(value.dblVal);
          break;
        case VT_BSTR:
          digest_.AddText(host::ToUtf8({value.bstrVal, SysStringLen(value.bstrVal)}));
          break;
        default:
          digest_.AddNull();
      }
    }
    for (const host::Point& point : cursor.shape().points()) digest_.AddPoint(point.x, point.y);
    digest_.EndRow();
  }

  bool check_;
  uint64_t rows_ = 0;
  uint64_t touched_ = 0;  // keeps the reads from being left out
  jvxbench::Digest digest_;
};

using Clock = std::chrono::steady_clock;

// One thread's share of the work: a workspace and table of its own, and the questions drawn before
// the clock starts.
class TableJob {
 public:
  TableJob(const ComPtr<IWorkspaceFactory>& factory, std::string_view command,
           const Arguments& arguments)
      : began_(Clock::now()),
        command_(command),
        reader_(arguments.check),
        workspace_(host::OpenWorkspace(factory, arguments.folder)),
        table_(workspace_->OpenClass(host::FromUtf8(arguments.dataset))) {
    opened_ = Clock::now() - began_;
    if (command == "scan" || command == "where") {
      where_ = host::FromUtf8(arguments.where);
    } else if (command == "keys") {
      const auto [least, greatest] = Range(host::FromUtf8(arguments.field));
      for (const int64_t key : jvxbench::RandomKeys(arguments.count, least, greatest)) {
        wheres_.push_back(host::FromUtf8(arguments.field + " = " + std::to_string(key)));
      }
    } else if (command == "fetch") {
      // The ids of a table are its record numbers only in the second format, so they are read:
      // the n-th drawn number picks the n-th row's id.
      std::vector<uint32_t> ids;
      for (host::Cursor cursor(*table_, {.fields = {IdFieldName()}}); cursor.Next();) {
        ids.push_back(cursor.object_id());
      }
      if (ids.empty()) throw std::runtime_error("the table has no rows");
      for (const uint32_t row :
           jvxbench::RandomIds(arguments.count, 0, static_cast<uint32_t>(ids.size() - 1))) {
        ids_.push_back(ids[row]);
      }
    } else {
      if (!table_->has_shape()) throw std::runtime_error("the table has no shapes");
      const EnvelopeBounds extent =
          Ask(Ask(table_.get(), &IGeoDataset::GetExtent), &IEnvelope::GetBounds);
      boxes_ = jvxbench::RandomBoxes(arguments.count,
                                     {extent.xmin, extent.ymin, extent.xmax, extent.ymax});
    }
  }

  // The timed part.
  void Run() {
    if (command_ == "scan" || command_ == "where") {
      for (host::Cursor cursor(*table_, {.where = where_}); cursor.Next();) reader_.Read(cursor);
    } else if (command_ == "keys") {
      for (const std::u16string& where : wheres_) {
        for (host::Cursor cursor(*table_, {.where = where}); cursor.Next();) reader_.Read(cursor);
      }
    } else if (command_ == "fetch") {
      for (const uint32_t id : ids_) {
        for (host::Cursor cursor(*table_, {.object_id = id}); cursor.Next();) {
          reader_.Read(cursor);
        }
      }
    } else {
      for (const jvxbench::Box& box : boxes_) {
        const host::Query query = {.box = EnvelopeBounds{box.xmin, box.ymin, box.xmax, box.ymax}};
        for (host::Cursor cursor(*table_, query); cursor.Next();) reader_.Read(cursor);
      }
    }
  }

  const RowReader& reader() const { return reader_; }
  // How long the workspace and the table took to open.
  double opened_seconds() const { return opened_.count(); }

 private:
  // The least and the greatest value of an integer field.
  std::pair<int64_t, int64_t> Range(const std::u16string& name) {
    std::optional<std::pair<int64_t, int64_t>> range;
    for (host::Cursor cursor(*table_, {.fields = {name}}); cursor.Next();) {
      const VARIANT& value = cursor.value(cursor.fields().front());
      int64_t number = 0;
      if (value.vt == VT_I4) {
        number = value.lVal;
      } else if (value.vt == VT_I2) {
        number = value.iVal;
      } else if (value.vt == VT_EMPTY) {
        continue;
      } else {
        throw std::runtime_error("the field " + host::ToUtf8(name) + " is not an integer");
      }
      range = range ? std::pair(std::min(range->first, number), std::max(range->second, number))
                    : std::pair(number, number);
    }
    if (!range) throw std::runtime_error("the field " + host::ToUtf8(name) + " has no values");
    return *range;
  }

  std::u16string IdFieldName() const {
    for (const host::FieldInfo& field : table_->fields()) {
      if (field.type == HostFieldType::kObjectId) return field.name;
    }
    throw std::runtime_error("the table has no object ids");
  }

  Clock::time_point began_;
  std::chrono::duration<double> opened_{};
  std::string command_;
  RowReader reader_;
  ComPtr<host::Workspace> workspace_;
  ComPtr<host::Table> table_;
  std::u16string where_;
  std::vector<std::u16string> wheres_;
  std::vector<uint32_t> ids_;
  std::vector<jvxbench::Box> boxes_;
};

// Runs the same work on `threads` threads at once, each with its own workspace factory, and
// times them from the moment that all have opened the table, when the first starts, until the
// last is done. Prints the rows of all of them, and the quickest and the slowest thread's own
// time: where these differ, the threads ran at different speeds, as they do not wait for each
// other. Throws what a thread threw.
void RunOnThreads(const std::string& library, std::string_view command,
                  const Arguments& arguments) {
  std::barrier opened(static_cast<std::ptrdiff_t>(arguments.threads) + 1);
  std::vector<std::exception_ptr> failures(arguments.threads);
  std::vector<uint64_t> rows(arguments.threads);
  std::vector<std::pair<Clock::time_point, Clock::time_point>> spans(arguments.threads);
  std::vector<std::thread> threads;
  const auto work = [&](uint32_t i) {
    std::optional<TableJob> job;
    try {
      job.emplace(host::LoadDataSource(library), command, arguments);
    } catch (...) {
      failures[i] = std::current_exception();
    }
    opened.arrive_and_wait();
    if (!job) return;
    try {
      spans[i].first = Clock::now();
      job->Run();
      spans[i].second = Clock::now();
      rows[i] = job->reader().rows();
    } catch (...) {
      failures[i] = std::current_exception();
    }
  };
  try {
    for (uint32_t i = 0; i < arguments.threads; ++i) threads.emplace_back(work, i);
  } catch (...) {
    // The threads that did start must not wait for those that could not.
    for (size_t missing = threads.size(); missing < arguments.threads; ++missing) {
      opened.arrive_and_drop();
    }
    opened.arrive_and_wait();
    for (std::thread& thread : threads) thread.join();
    throw;
  }
  opened.arrive_and_wait();
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  uint64_t total = 0;
  for (const uint64_t count : rows) total += count;
  Clock::time_point start = Clock::time_point::max();
  Clock::time_point end = Clock::time_point::min();
  std::vector<double> own_seconds;
  for (const auto& [begun, done] : spans) {
    start = std::min(start, begun);
    end = std::max(end, done);
    own_seconds.push_back(std::chrono::duration<double>(done - begun).count());
  }
  const auto [fastest, slowest] = std::minmax_element(own_seconds.begin(), own_seconds.end());
  char spread[64];
  std::snprintf(spread, sizeof spread, " fastest=%.6f slowest=%.6f", *fastest, *slowest);
  std::cout << jvxbench::ResultLine(total, std::chrono::duration<double>(end - start).count())
            << spread << '\n';
}

// The EIDs of the network's junctions in the order of their object ids, so that junction i is the
// same one that the yardstick numbers i.
std::vector<uint32_t> JunctionsByObjectId(INetworkQuery& query) {
  std::vector<std::pair<uint32_t, uint32_t>> by_oid;
  const auto elements = Ask(&query, &INetworkQuery::QueryElementsByType,
                            static_cast<int32_t>(NetworkElementType::kJunction));
  while (const auto element = Ask(elements, &IEnumNetworkElement::Next)) {
    by_oid.emplace_back(Ask(element, &INetworkElement::GetOID),
                        Ask(element, &INetworkElement::GetEID));
  }
  std::sort(by_oid.begin(), by_oid.end());
  std::vector<uint32_t> junctions;
  for (const auto& [oid, eid] : by_oid) junctions.push_back(eid);
  return junctions;
}

// Each labelled edge of the last search, as its street's object id twice, plus 1 against the
// street's shape, with the length at its end.
void AddLabels(jvxhost::EdgeSearch& search, INetworkEdge2& edge, jvxbench::Digest& digest) {
  for (const jvxhost::Step& step : search.steps()) {
    if (std::isinf(step.end)) continue;
    search.Bind(edge, step.key.edge);
    digest.AddNumber(2.0 * Ask(&edge, &INetworkElement::GetOID) +
                     (step.key.edge.direction == EdgeDirection::kAgainst ? 1 : 0));
    digest.AddNumber(step.end);
    digest.EndRow();
  }
}

// The searches, from junctions drawn before the clock starts; the workspace and network are open
// by then too. Each goes from a junction to every edge, by "Length", leaving out the ways that
// "OneWay" closes and the prohibited turns, as the yardstick's arrays do.
void Search(const ComPtr<IWorkspaceFactory>& factory, const Arguments& arguments) {
  if (arguments.cache_size > 0) host::SetNetworkCacheSize(arguments.cache_size);
  const ComPtr<host::Workspace> workspace = host::OpenWorkspace(factory, arguments.folder);
  jvxhost::EdgeSearch search(
      workspace->OpenNetwork(host::FromUtf8(arguments.dataset)).As<INetworkDataset>(),
      {.cost = u"Length",
       .restrictions = std::vector<std::u16string>{u"OneWay", u"TurnRestriction"}});
  const std::vector<uint32_t> junctions = JunctionsByObjectId(search.query());
  const std::vector<uint32_t> sources =
      jvxbench::RandomJunctions(arguments.count, static_cast<uint32_t>(junctions.size()));
  const ComPtr<INetworkEdge2> edge = search.NewEdge();
  jvxbench::Digest digest;
  uint64_t relaxed = 0;
  const Clock::time_point start = Clock::now();
  for (const uint32_t source : sources) {
    search.Clear();
    search.SeedJunction(junctions.at(source));
    search.Run([](const jvxhost::Step&, size_t) { return true; });
    relaxed += search.relaxed();
    if (arguments.check) AddLabels(search, *edge, digest);
  }
  const std::chrono::duration<double> seconds = Clock::now() - start;
  std::cout << jvxbench::ResultLine(relaxed, seconds.count()) << '\n';
  if (arguments.check) std::cout << "digest=" << digest.Text() << '\n';
}

int Fail(std::string_view action, std::string_view subject, const std::exception& error) {
  std::cout.flush();
  std::cerr << "jvxbench: " << jvxhost::FailureLine(action, subject, error, {}) << '\n';
  return kFailure;
}

int Run(std::string_view command, const Arguments& arguments) {
  const std::string subject = arguments.folder + "/" + arguments.dataset;
  const std::string library = jvxhost::LibraryBesideProgram();
  ComPtr<IWorkspaceFactory> factory;
  try {
    factory = host::LoadDataSource(library);
  } catch (const std::exception& error) {
    return Fail("cannot load", library, error);
  }
  try {
    if (command == "search") {
      Search(factory, arguments);
      return 0;
    }
    if (arguments.threads > 1) {
      RunOnThreads(library, command, arguments);
      return 0;
    }
    TableJob job(factory, command, arguments);
    const Clock::time_point start = Clock::now();
    job.Run();
    const std::chrono::duration<double> seconds = Clock::now() - start;
    char opened[32];
    std::snprintf(opened, sizeof opened, " opened=%.6f", job.opened_seconds());
    std::cout << jvxbench::ResultLine(job.reader().rows(), seconds.count()) << opened << '\n';
    if (arguments.check) std::cout << "digest=" << job.reader().digest() << '\n';
  } catch (const std::exception& error) {
    return Fail("cannot measure", subject, error);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> words(argv + 1, argv + argc);
  Arguments arguments;
  arguments.check = !words.empty() && words.back() == "--check";
  if (arguments.check) words.pop_back();
  // The options with a number come last, before --check, in any order.
  while (words.size() >= 2 &&
         (words[words.size() - 2] == "--threads" || words[words.size() - 2] == "--cache-size")) {
    const bool threads = words[words.size() - 2] == "--threads";
    uint32_t& number = threads ? arguments.threads : arguments.cache_size;
    const std::string& text = words.back();
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number == 0 ||
        (threads && (number > kMostThreads || arguments.check))) {
      std::cerr << kUsage;
      return kWrongUsage;
    }
    words.resize(words.size() - 2);
  }
  const std::string command = words.size() >= 3 ? words[2] : "";
  const bool takes_count =
      command == "fetch" || command == "window" || command == "search" || command == "keys";
  const bool known = takes_count || command == "scan" || command == "where";
  const size_t word_count = command == "scan" ? 3 : command == "keys" ? 5 : 4;
  if (!known || (command == "search" && arguments.threads > 1) ||
      (command != "search" && arguments.cache_size > 0) || words.size() != word_count) {
    std::cerr << kUsage;
    return kWrongUsage;
  }
  arguments.folder = words[0];
  arguments.dataset = words[1];
  if (command == "where") arguments.where = words[3];
  if (command == "keys") arguments.field = words[3];
  if (takes_count) {
    const std::string& text = words.back();
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), arguments.count);
    if (error != std::errc() || end != text.data() + text.size() || arguments.count == 0) {
      std::cerr << "jvxbench: N must be a count above 0, not " << text << '\n';
      return kWrongUsage;
    }
  }
  try {
    return Run(command, arguments);
  } catch (const std::exception& error) {
    return Fail("cannot start", "jvxbench", error);
  }
}
