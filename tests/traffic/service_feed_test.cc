// A feed that a task of a geoprocessing server serves, over a server that the test supplies.

#include "traffic/live/service_feed.h"

#include <gmock/gmock.h>

#include "com/host_objects.h"
#include "com/result_of.h"
#include "host/core/enumerator.h"
#include "host/objects/classes.h"
#include "host/objects/host_object.h"
#include "kit/temp_folder.h"
#include "platform/com/activation.h"
#include "traffic/live/feed_reader.h"

namespace jvx {
namespace {

// What the task was asked, and what it answers.
struct TaskLog {
  std::u16string task;
  std::u16string input;
  // The test expects 0, so -1 shows when no transport was ever read.
  int32_t transport = -1;
  // The texts that TaskResult hands out; an empty list is a task that answers nothing.
  std::vector<std::u16string> answer;
};
// Shared by the tests and the server objects, which are created deep inside the calls under test
// and cannot be reached directly. It is not reset between tests, so each test that runs the task
// sets `answer` first.
TaskLog task_log;

class TaskResult final : public Implements<ComObject, IGPTaskResult> {
 public:
  HRESULT GetValueCount(int32_t* out) override {
    return HandOut(out, static_cast<int32_t>(task_log.answer.size()));
  }
  HRESULT GetValueText(int32_t index, BSTR* out) override {
    return HandOut(out, task_log.answer.at(index));
  }
};

class TaskServer final : public Implements<ComObject, IGPTaskServer> {
 public:
  // Runs nothing: it notes the task name, the first input as text and the transport asked for, and
  // returns a result that reads `task_log.answer` when asked.
  HRESULT Execute(LPCOLESTR task, IUnknown* values, IUnknown* options,
                  IGPTaskResult** out) override {
    task_log.task = TextOf(task);
    task_log.input = Ask(ComPtr(values).As<IGPValueList>(), &IGPValueList::GetValueText, 0);
    task_log.transport =
        Ask(ComPtr(options).As<IGPResultOptions>(), &IGPResultOptions::GetTransport);
    return HandOut(out, MakeCom<TaskResult>().As<IGPTaskResult>());
  }
};

class ServiceEntry final : public Implements<ComObject, IServerObjectName, IName> {
 public:
  ServiceEntry(std::u16string name, std::u16string type) : name_(name), type_(type) {}
  HRESULT GetName(BSTR* out) override { return HandOut(out, name_); }
  HRESULT GetType(BSTR* out) override { return HandOut(out, type_); }
  // Gives a new TaskServer at each call, which loses nothing because what the server notes lies in
  // `task_log`.
  HRESULT Open(IUnknown** out) override {
    return HandOut(out, MakeCom<TaskServer>().As<IUnknown>());
  }

 private:
  std::u16string name_;
  std::u16string type_;
};

using ServiceNames = ListEnumerator<ComObject, IEnumServerObjectName, IServerObjectName*>;

class Server final : public Implements<ComObject, IServerConnection> {
 public:
  HRESULT GetConnectionProperties(IPropertySet** out) override {
    return host::Answer(out, [] { return CreateHostInstance<IPropertySet>(kPropertySetClass); });
  }
  HRESULT GetServiceNames(IEnumServerObjectName** out) override {
    // Two services whose names differ only in case and whose types differ, with the map service
    // listed first. A search has to get past the spelling of the name and the order of the list.
    return host::Answer(out, [] {
      return MakeCom<ServiceNames>(std::vector<ComPtr<IServerObjectName>>{
          MakeCom<ServiceEntry>(u"Traffic", u"MapServer").As<IServerObjectName>(),
          MakeCom<ServiceEntry>(u"traffic", u"taskserver").As<IServerObjectName>()});
    });
  }
};

class Connector final : public Implements<ComObject, IServerConnectionFactory> {
 public:
  // Connects whatever the properties say, so the tests need not fill any in.
  HRESULT Open(IPropertySet*, IUnknown** out) override {
    return HandOut(out, MakeCom<Server>().As<IUnknown>());
  }
};

class ServiceFeed : public ::testing::Test {
 protected:
  // Must run before a test body, because Feed and the server's property set both create host
  // classes.
  static void SetUpTestSuite() { host::RegisterHostClasses(); }

  // A feed with its service and task named, but with no connection opened yet; the server is
  // reached when a reader or source is built from it.
  ComPtr<ITrafficFeedGPService> Feed(std::u16string_view service) {
    const auto feed = CreateHostInstance<ITrafficFeedGPService>(kServiceTrafficFeedClass);
    EXPECT_EQ(feed->PutServiceName(std::u16string(service).c_str()), S_OK);
    EXPECT_EQ(feed->PutTaskName(u"FeedFolder"), S_OK);
    return feed;
  }

  // Makes the activation of the server connection class yield a Connector. As a member of the
  // fixture it is in place before each test body and is gone after it.
  ClassRegistration server_ = {kServerConnectionClass, MakeClassObject(CreateComObject<Connector>)};
};

TEST_F(ServiceFeed, OpensTheReaderOnWhatTheTaskAnswers) {
  const kit::TempFolder folder;
  // Element 3 has speed 50 from 45299 to 45300, so the query at 45299.5 below falls in the middle
  // of it.
  folder.Write("speeds.csv", "3,45299,45300,50\n");
  folder.Write("window.csv", "45299,45300\n");
  task_log.answer = {kit::WindowsPath(folder.path())};

  // The service name is written in a case that neither listed service uses, and must still be
  // found.
  const auto reader = OpenFeedReader(Feed(u"TRAFFIC").As<ITrafficFeed>().get());
  // The log was filled during OpenFeedReader, so these lines show what the feed sent to the
  // server.
  EXPECT_EQ(task_log.task, u"FeedFolder");
  EXPECT_EQ(task_log.input, u"1");
  EXPECT_EQ(task_log.transport, 0);
  float speed = 0;
  double from = 0;
  double to = 0;
  EXPECT_EQ(reader->GetValue(3, 45299.5, &speed, &from, &to), S_OK);
  EXPECT_EQ(speed, 50);
}

TEST_F(ServiceFeed, RefusesAServerWithoutTheTaskOrATaskWithoutAnswer) {
  // Clears what an earlier test may have left. The service is found and its task runs, but the
  // result has no values, which gives E_UNEXPECTED; a service that is not listed gives
  // E_INVALIDARG.
  task_log.answer = {};
  EXPECT_EQ(RESULT_OF(BuildServiceFeedSource(*Feed(u"Traffic"))), E_UNEXPECTED);
  EXPECT_EQ(RESULT_OF(BuildServiceFeedSource(*Feed(u"Weather"))), E_INVALIDARG);
}

// Has the base feed interface and none that tells where the data comes from, so the reader has
// nothing to open.
class PlainFeed final : public Implements<ComObject, ITrafficFeed> {};

TEST_F(ServiceFeed, RefusesAFeedOfNeitherKind) {
  EXPECT_EQ(RESULT_OF(OpenFeedReader(MakeCom<PlainFeed>().get())), E_INVALIDARG);
}

}  // namespace
}  // namespace jvx
