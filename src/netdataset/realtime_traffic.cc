/*
 * Builds a dataset's live traffic from the configuration beside its description.
 * SetUpRealtimeTraffic looks up the key table, has the feed made according to the configuration's
 * root element, and adds one evaluator factory for each live speed attribute. The factories share
 * one refresher over that feed. SetSource later hands the network to them, so it must come after
 * the attributes are added.
 */
#include "netdataset/realtime_traffic.h"

#include "base/config/xml.h"
#include "base/exception.h"
#include "base/file/path.h"
#include "base/text/compare.h"
#include "com/host_objects.h"
#include "network/description/network_description.h"
#include "platform/file_system.h"

namespace jvx {
namespace {

constexpr std::u16string_view kBlanks = u" \t\r\n";

std::u16string_view Trim(std::u16string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  // Text of blanks alone ends here, since substr would throw for a start of npos. Otherwise "  a b
  // " has its first character at 2 and its last at 4, which gives the three characters "a b".
  if (first == text.npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// A missing attribute throws with its name; one that is present but empty passes.
std::u16string RequiredAttribute(const XmlNode& root, std::u16string_view name) {
  std::optional<std::u16string> value = XmlGetAttribute(root, name);
  if (!value) ThrowIMException(ErrorCode::kCheckFailed, name);
  return std::move(*value);
}

// Puts .rtt in place of the description's extension: net.xml becomes net.rtt in the same folder.
std::u16string ConfigPath(std::u16string_view description_path) {
  std::u16string path(description_path);
  path.resize(path.size() - FindPathExtension(path).size());
  return path + u".rtt";
}

ComPtr<ITrafficFeed> MakeFolderFeed(const XmlNode& root) {
  // Trim returns a view of a temporary string, so the result must be copied into a string within
  // this statement.
  const std::u16string url = WithTrailingBackslash(Trim(RequiredAttribute(root, u"Url")));
  const auto feed = CreateHostInstance<ITrafficFeedDirectory>(kFolderTrafficFeedClass);
  ThrowIfFailed(feed->PutFolder(url.c_str()));
  return feed.TryAs<ITrafficFeed>();
}

ComPtr<ITrafficFeed> MakeServiceFeed(const XmlNode& root, std::u16string_view config_path) {
  std::u16string file(
      WithoutTrailingBackslash(Trim(RequiredAttribute(root, u"ConnectionPropertiesFile"))));
  const std::u16string service = RequiredAttribute(root, u"ServiceName");
  const std::u16string task = RequiredAttribute(root, u"TaskName");
  // A path with neither a colon nor a leading backslash is relative to the configuration's folder:
  // for D:\nets\city.rtt, server.ags becomes D:\nets\server.ags. Drive and network paths stay as
  // they are.
  if (file.find(u':') == file.npos && !file.starts_with(u'\\')) {
    file = CombinePath(WithoutTrailingBackslash(RemoveFileName(config_path)), file);
  }

  // Without the connection's properties the feed is still made; it fails when it is read.
  ComPtr<IPropertySet> properties;
  const auto reader = CreateHostInstance<IConnectionPropertiesReader>(kServerConnectionClass);
  if (FAILED(reader->ReadPropertySet(file.c_str(), properties.Put()))) properties = nullptr;

  const auto feed = CreateHostInstance<ITrafficFeedGPService>(kServiceTrafficFeedClass);
  ThrowIfFailed(feed->PutServiceName(service.c_str()));
  ThrowIfFailed(feed->PutTaskName(task.c_str()));
  if (properties) ThrowIfFailed(feed->PutConnectionProperties(properties.get()));
  return feed.TryAs<ITrafficFeed>();
}

}  // namespace

ComPtr<ITrafficFeed> ReadRealtimeTrafficConfig(std::u16string_view description_path) {
  const std::u16string path = ConfigPath(description_path);
  if (!PathFileExistsW(path)) return nullptr;

  // A configuration that is there but cannot be read, or is no XML, is as much at fault as one
  // without its attributes: it fails the open, rather than leave the network without its feed.
  const std::unique_ptr<QXML::CRawDomXmlParserI> parser = CreateDomXmlParser();
  const XmlNode& document = parser->ParseFile(path);
  const XmlNode* root = XmlFirstChildElement(document);
  if (!root) ThrowIMException(ErrorCode::kCheckFailed, path);

  if (XmlNodeNameEquals(*root, u"RealtimeTraffic") ||
      XmlNodeNameEquals(*root, u"RealtimeTrafficDirectory")) {
    return MakeFolderFeed(*root);
  }
  if (XmlNodeNameEquals(*root, u"RealtimeTrafficGPService")) return MakeServiceFeed(*root, path);
  return nullptr;
}

std::optional<std::u16string> FindTrafficKeyTable(std::u16string_view description_path) {
  CNetworkDataDescriptor description;
  description.Load(description_path);
  for (const TableDefinition& table : description.GetTables()) {
    // The id matches in any case, and the first such table wins.
    if (EqualsNoCase(table.id, u"traffickey")) return table.href;
  }
  return std::nullopt;
}

void RealtimeTraffic::AddSpeedAttribute(std::u16string_view name,
                                        std::u16string_view key_table_path) {
  // The reference is good only until the next emplace_back, which may move the vector's storage.
  // Both lists grow together, so an index means the same attribute in each.
  const auto& factory =
      factories.emplace_back(CreateDynamicTrafficEvaluatorFactory(refresher, name, key_table_path));
  attributes.push_back(
      {.name = std::u16string(name), .kind = ElementKind::kEdge, .factory = factory});
}

void RealtimeTraffic::SetSource(CStreetsNetDataSourceI& network, uint32_t cache_kilobytes) const {
  for (const Counted<CDynamicTrafficEvaluatorFactory>& factory : factories) {
    factory->SetSource(network, cache_kilobytes);
  }
}

std::optional<RealtimeTraffic> SetUpRealtimeTraffic(std::u16string_view description_path) {
  // Looked up before the configuration, so a description that fails to load throws even where
  // there is no .rtt file.
  const std::u16string key_table = FindTrafficKeyTable(description_path).value_or(u"");
  ComPtr<ITrafficFeed> feed = ReadRealtimeTrafficConfig(description_path);
  if (!feed) return std::nullopt;

  // `feed` is copied, not moved: initializers run in order, and the refresher still needs
  // feed.get() after it.
  RealtimeTraffic traffic = {.feed = feed,
                             .refresher = CreateDynamicTrafficReaderRefresher(feed.get())};
  for (const std::u16string_view name : kLiveSpeedAttributes) {
    traffic.AddSpeedAttribute(name, key_table);
  }
  return traffic;
}

}  // namespace jvx
