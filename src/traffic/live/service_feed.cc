/*
 * Runs a feed's geoprocessing task on its server and returns the text of the task's first result
 * with the server's connection properties. The feed names the connection, the service and the
 * task; the service is looked up in the server's list and opened through its name object. Every
 * host call is checked, and the first that fails ends the work with an exception.
 */
#include "traffic/live/service_feed.h"

#include "base/text/compare.h"
#include "com/host_objects.h"
#include "platform/com/calls.h"

namespace jvx {
namespace {

// The task's one input, and the way it hands back its answer.
constexpr char16_t kTaskInput[] = u"1";
constexpr int32_t kResultTransport = 0;

}  // namespace

ComPtr<IGPTaskServer> FindGpService(IServerConnection& server, std::u16string_view name) {
  const auto names = Ask(&server, &IServerConnection::GetServiceNames);
  ThrowIfFailed(names->Reset());
  for (;;) {
    ComPtr<IServerObjectName> entry;
    const HRESULT result = names->Next(entry.Put());
    // A failed call keeps its own code. The end of the list is a success code other than S_OK, and
    // only then is the service reported as not found.
    ThrowIfFailed(result);
    if (result != S_OK || !entry) ThrowComError(E_INVALIDARG);
    if (!EqualsNoCase(Ask(entry, &IServerObjectName::GetName), name) ||
        !EqualsNoCase(Ask(entry, &IServerObjectName::GetType), u"TaskServer")) {
      continue;
    }
    // A listed entry is only a name. It must also offer IName, whose Open gives the service
    // itself.
    const auto opener = entry.TryAs<IName>();
    if (!opener) ThrowComError(E_UNEXPECTED);
    const auto service = Ask(opener, &IName::Open).TryAs<IGPTaskServer>();
    if (!service) ThrowComError(E_UNEXPECTED);
    return service;
  }
}

ServiceFeedSource BuildServiceFeedSource(ITrafficFeedGPService& feed) {
  const ComPtr<IPropertySet> connection =
      Ask(&feed, &ITrafficFeedGPService::GetConnectionProperties);
  const std::u16string service_name = Ask(&feed, &ITrafficFeedGPService::GetServiceName);
  const std::u16string task_name = Ask(&feed, &ITrafficFeedGPService::GetTaskName);

  const auto connector = CreateHostInstance<IServerConnectionFactory>(kServerConnectionClass);
  const auto server =
      Ask(connector, &IServerConnectionFactory::Open, connection.get()).As<IServerConnection>();
  ServiceFeedSource source;
  // Taken from the opened server, not from the feed's own set that was used to connect.
  source.properties = Ask(server, &IServerConnection::GetConnectionProperties);
  const ComPtr<IGPTaskServer> service = FindGpService(*server, service_name);

  const auto value = Ask(CreateHostInstance<IGPValueFactory>(kGPValueFactoryClass),
                         &IGPValueFactory::CreateValue, kTaskInput);
  const auto values = CreateHostInstance<IGPValueList>(kGPValueListClass);
  ThrowIfFailed(values->Add(value.get()));
  const auto options = CreateHostInstance<IGPResultOptions>(kGPResultOptionsClass);
  ThrowIfFailed(options->PutTransport(kResultTransport));

  const auto result =
      Ask(service, &IGPTaskServer::Execute, task_name.c_str(), values.get(), options.get());
  // The text at index 0 may be asked for only once the result is known to hold at least one value.
  if (!result || Ask(result, &IGPTaskResult::GetValueCount) < 1) ThrowComError(E_UNEXPECTED);
  source.text = Ask(result, &IGPTaskResult::GetValueText, 0);
  return source;
}

}  // namespace jvx
