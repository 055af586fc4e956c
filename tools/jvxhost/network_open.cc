#include "tools/jvxhost/network_open.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "host/core/file_system_path.h"
#include "host/objects/network_settings.h"
#include "host/objects/text.h"
#include "platform/com/calls.h"
#include "platform/com/com_error.h"
#include "platform/com/error_info.h"
#include "platform/file.h"
#include "platform/last_error.h"
#include "tools/jvxhost/cache_size.h"
#include "tools/jvxhost/description_xml.h"
#include "tools/jvxhost/folder_checks.h"

namespace jvxhost {
namespace {

constexpr std::u16string_view kDescriptionExtension = u".rs";
constexpr std::u16string_view kProfileExtension = u".rni";  // a description as a profile
constexpr std::u16string_view kTrafficExtension = u".rtt";
constexpr std::u16string_view kTopologyExtension = u".tpc";
constexpr std::string_view kLevelElement = "net:Level";  // as the library reads the description
// A level's weights, in the newer form first.
constexpr std::u16string_view kWeightsExtensions[] = {u".wt2", u".wtc"};
// More than any description needs; a larger file is looked at no further than this.
constexpr size_t kLongestDescription = 1 << 20;

// What keeps the file from being read: empty when it can be.
std::u16string Unreadable(const FileSystemPath& file, std::u16string_view named_by) {
  const std::u16string which =
      named_by.empty() ? u"" : u", which " + std::u16string(named_by) + u" names,";
  if (!file.Exists()) return u"The file " + file.text() + which + u" is missing.";
  if (!CreateFileW(file.text(), {}) && GetLastError() == ERROR_ACCESS_DENIED) {
    return u"The file " + file.text() + which + u" cannot be read.";
  }
  return {};
}

// The file's first bytes, up to kLongestDescription; none when it cannot be read.
std::optional<std::string> ReadStart(const FileSystemPath& file) {
  const FileHandle handle = CreateFileW(file.text(), {});
  if (!handle) return std::nullopt;
  std::string text(kLongestDescription, '\0');
  size_t length = 0;
  while (length < text.size()) {
    const std::optional<size_t> read =
        ReadFile(handle, {reinterpret_cast<uint8_t*>(text.data()) + length, text.size() - length});
    if (!read) return std::nullopt;
    if (*read == 0) break;
    length += *read;
  }
  text.resize(length);
  return text;
}

// A description's text as UTF-8, as the scan below reads it: one in UTF-16 is known by its byte
// order mark or, as XML knows one without the mark, by its declaration's first two characters,
// "<?", and a mark of UTF-8 is dropped.
std::string AsUtf8(std::string_view bytes) {
  using namespace std::string_view_literals;
  const bool marked = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  const bool little_endian = bytes.starts_with("\xFF\xFE") || bytes.starts_with("<\0?\0"sv);
  if (!marked && !little_endian && !bytes.starts_with("\0<\0?"sv)) {
    return std::string(bytes.substr(bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0));
  }
  std::u16string units;
  for (size_t at = marked ? 2 : 0; at + 1 < bytes.size(); at += 2) {
    const auto first = static_cast<uint8_t>(bytes[at]);
    const auto second = static_cast<uint8_t>(bytes[at + 1]);
    units += static_cast<char16_t>(little_endian ? first | second << 8 : first << 8 | second);
  }
  return host::ToUtf8(units);
}

// XML's own escapes in an attribute's value: the five named ones and character references. None
// for another entity, which only the document's type definition could give.
std::optional<std::string> Unescaped(std::string_view value) {
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  std::string text;
  for (size_t at = 0;;) {
    const size_t escape = value.find('&', at);
    text += value.substr(at, escape - at);
    if (escape == std::string_view::npos) return text;
    const size_t end = value.find(';', escape);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view name = value.substr(escape + 1, end - escape - 1);
    at = end + 1;
    const auto named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                    [&](const auto& entry) { return entry.first == name; });
    if (named != std::end(kNamed)) {
      text += named->second;
      continue;
    }
    const bool hex = name.starts_with("#x");
    const std::string_view digits = name.substr(std::min<size_t>(hex ? 2 : 1, name.size()));
    uint32_t code = 0;
    const auto [stop, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    if (!name.starts_with('#') || digits.empty() || error != std::errc() ||
        stop != digits.data() + digits.size() || code == 0 || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return std::nullopt;
    }
    const std::u16string character =
        code < 0x10000 ? std::u16string(1, static_cast<char16_t>(code))
                       : std::u16string{static_cast<char16_t>(0xD7C0 + (code >> 10)),
                                        static_cast<char16_t>(0xDC00 | (code & 0x3FF))};
    text += host::ToUtf8(character);
  }
}

constexpr std::string_view kBlanks = " \t\r\n";
constexpr size_t kEnd = std::string_view::npos;

// Where the markup at `at` (a '<') ends when it is a comment, processing instruction, CDATA section
// or type definition, which hold no elements; `at` itself for an element's tag; kEnd when it does
// not end.
size_t PastNonElement(std::string_view text, size_t at) {
  const auto past = [&](std::string_view end, size_t from) {
    const size_t found = text.find(end, from);
    return found == kEnd ? kEnd : found + end.size();
  };
  const std::string_view rest = text.substr(at);
  if (rest.starts_with("<!--")) return past("-->", at);
  if (rest.starts_with("<![CDATA[")) return past("]]>", at);
  if (rest.starts_with("<?")) return past("?>", at);
  if (!rest.starts_with("<!")) return at;
  // A type definition's internal subset lies within brackets.
  if (const size_t close = text.find_first_of("[>", at); close != kEnd && text[close] == '[') {
    at = past("]", at);
  }
  return at == kEnd ? kEnd : past(">", at);
}

// The first element of an XML text, as far as its outline shows: its name, or what keeps the text
// from being a document.
struct Outline {
  std::string root;
  std::u16string fault;
};

Outline OutlineOf(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  text.remove_prefix(std::min(text.find_first_not_of(kBlanks), text.size()));
  if (!text.starts_with('<')) return {.root = {}, .fault = u"is no XML"};
  size_t at = 0;
  while (at != kEnd && at < text.size()) {
    const size_t past = PastNonElement(text, at);
    if (past == at) break;
    at = past == kEnd ? kEnd : text.find('<', past);
  }
  if (at == kEnd || at >= text.size()) return {.root = {}, .fault = u"holds no element"};
  const size_t name_end = std::min(text.find_first_of(" \t\r\n/>", at + 1), text.size());
  std::string name(text.substr(at + 1, name_end - at - 1));
  const size_t tag_end = text.find('>', name_end);
  const bool closed =
      tag_end != kEnd && (text[tag_end - 1] == '/' || text.find("</" + name, tag_end) != kEnd);
  if (closed) return {.root = std::move(name), .fault = {}};
  return {.root = {}, .fault = u"does not close its element " + host::FromUtf8(name)};
}

// The values of the attributes so named in the elements of an XML text, or in the elements of that
// name only, as the document means them; none for a value that uses an entity of the document's
// type definition. Comments, processing instructions, CDATA sections and the type definition hold
// no attributes.
std::vector<std::optional<std::string>> AttributeValues(std::string_view text,
                                                        std::string_view attribute,
                                                        std::string_view element = {}) {
  std::vector<std::optional<std::string>> values;
  size_t at = text.find('<');
  while (at != kEnd) {
    if (const size_t past = PastNonElement(text, at); past != at) {
      at = past;
    } else {
      // An element's tag: its name, then pairs of name="value" up to '>' or "/>".
      const size_t name_end = std::min(text.find_first_of(" \t\r\n/>", at + 1), text.size());
      const bool named = element.empty() || text.substr(at + 1, name_end - at - 1) == element;
      at = text.find_first_of(" \t\r\n>", at);
      for (;;) {
        at = at == kEnd ? kEnd : text.find_first_not_of(kBlanks, at);
        if (at == kEnd || text[at] == '>' || text[at] == '/') break;
        const size_t equals = text.find('=', at);
        const size_t open = equals == kEnd ? kEnd : text.find_first_not_of(kBlanks, equals + 1);
        if (open == kEnd || (text[open] != '"' && text[open] != '\'')) return values;
        const size_t close = text.find(text[open], open + 1);
        if (close == kEnd) return values;
        std::string_view name = text.substr(at, equals - at);
        name = name.substr(0, name.find_last_not_of(kBlanks) + 1);
        if (named && name == attribute) {
          values.push_back(Unescaped(text.substr(open + 1, close - open - 1)));
        }
        at = close + 1;
      }
    }
    at = at == kEnd ? kEnd : text.find('<', at);
  }
  return values;
}

bool IsRelative(std::u16string_view reference) {
  return !reference.empty() && reference.find(u':') == std::u16string_view::npos &&
         reference.front() != u'\\' && reference.front() != u'/';
}

// What the live-traffic file beside the description shows to be wrong, if it is there.
std::u16string TrafficCause(const std::u16string& folder, const std::u16string& base) {
  const FileSystemPath traffic(folder, base + std::u16string(kTrafficExtension));
  if (!traffic.Exists()) return {};
  // The network takes a folder of that name for a configuration too.
  if (!traffic.IsFile()) return u"The file " + traffic.text() + u" cannot be read.";
  if (std::u16string cause = Unreadable(traffic, {}); !cause.empty()) return cause;
  const std::optional<std::string> feed = ReadStart(traffic);
  if (!feed) return {};
  const std::string feed_text = AsUtf8(*feed);
  const Outline outline = OutlineOf(feed_text);
  if (!outline.fault.empty()) {
    return u"The file " + traffic.text() + u" " + outline.fault + u", so it names no feed.";
  }
  // The network reads the attributes of its feed's root element, and takes another root for no
  // feed at all.
  if (outline.root == "RealtimeTraffic" || outline.root == "RealtimeTrafficDirectory") {
    if (AttributeValues(feed_text, "Url").empty()) {
      return u"The file " + traffic.text() + u" gives no Url, the folder of its feed.";
    }
  } else if (outline.root == "RealtimeTrafficGPService") {
    for (const std::string_view attribute :
         {"ConnectionPropertiesFile", "ServiceName", "TaskName"}) {
      if (AttributeValues(feed_text, attribute).empty()) {
        return u"The file " + traffic.text() + u" gives no " + host::FromUtf8(attribute) +
               u", which its service feed needs.";
      }
    }
  }
  return {};
}

// The first file that the folder shows to be wrong, in the order in which the open reads them.
std::u16string FindCause(const std::u16string& folder, std::u16string_view name) {
  const FileSystemPath description = NetworkDescription(folder, name);
  if (!description.IsFile()) return {};
  const std::u16string base(description.GetBaseName());
  const std::u16string description_name = description.text().substr(folder.size() + 1);
  if (std::u16string cause = Unreadable(description, {}); !cause.empty()) return cause;
  const std::optional<std::string> bytes = ReadStart(description);
  if (!bytes) return {};
  const std::string text = AsUtf8(*bytes);
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == text.npos || text[first] != '<') {
    return u"The description " + description.text() + u" is no XML.";
  }

  for (const std::optional<std::string>& reference : AttributeValues(text, "href")) {
    if (!reference) continue;
    const std::u16string relative = host::FromUtf8(*reference);
    if (!IsRelative(relative)) continue;
    const FileSystemPath file(folder, relative);
    // The host cannot even look for a file past its limit.
    CheckLength(file);
    if (std::u16string cause = Unreadable(file, description_name); !cause.empty()) return cause;
    if (!host::SameName(FileSystemPath(relative).GetExtension(), kTopologyExtension)) continue;
    std::u16string weights;
    for (const std::u16string_view extension : kWeightsExtensions) {
      FileSystemPath sibling = file;
      sibling.SetExtension(extension);
      // The level reads the first form that is there.
      if (sibling.IsFile()) {
        weights.clear();
        if (std::u16string cause = Unreadable(sibling, {}); !cause.empty()) return cause;
        break;
      }
      weights += (weights.empty() ? u"" : u" nor ") + sibling.text();
    }
    if (!weights.empty()) {
      return u"The level " + file.text() + u" has no weights: neither " + weights + u" is there.";
    }
  }
  if (std::u16string cause = TrafficCause(folder, base); !cause.empty()) return cause;
  // Last, what the XML of the description shows, where it was read whole.
  if (bytes->size() == kLongestDescription) return {};
  const std::u16string fault = DescriptionXmlFault(text);
  return fault.empty() ? fault : u"The description " + description.text() + u" " + fault + u".";
}

}  // namespace

std::vector<FileSystemPath> TopologyFiles(const std::u16string& folder, std::u16string_view name) {
  std::vector<FileSystemPath> files;
  const FileSystemPath description = NetworkDescription(folder, name);
  if (!description.IsFile()) return files;
  const std::optional<std::string> bytes = ReadStart(description);
  if (!bytes) return files;
  // A level's topology file is the one that it names, whatever its extension.
  for (const std::optional<std::string>& reference :
       AttributeValues(AsUtf8(*bytes), "href", kLevelElement)) {
    if (!reference) continue;
    const std::u16string named = host::FromUtf8(*reference);
    files.push_back(IsRelative(named) ? FileSystemPath(folder, named) : FileSystemPath(named));
  }
  return files;
}

FileSystemPath NetworkDescription(std::u16string_view folder, std::u16string_view name) {
  const FileSystemPath named(folder, name);
  if (host::SameName(named.GetExtension(), kDescriptionExtension)) return named;
  const FileSystemPath appended(named.text() + std::u16string(kDescriptionExtension));
  if (appended.Exists()) return appended;
  FileSystemPath replaced = named;
  return replaced.SetExtension(kDescriptionExtension).Exists() ? replaced : appended;
}

ComPtr<INetworkDataset> OpenNetwork(host::Workspace& workspace, std::u16string_view name,
                                    std::optional<uint32_t> cache_size) {
  host::SetNetworkCacheSize(
      cache_size ? *cache_size : ChooseCacheSize(Ask(&workspace, &IWorkspace::GetPath), name));
  ComPtr<IDataset> network;
  try {
    network = workspace.OpenNetwork(name);
  } catch (const ComError& error) {
    // Memory that ran out is said as it is.
    if (error.result() == E_OUTOFMEMORY) throw;
    const std::u16string said =
        error.description().empty() ? TakeErrorDescription() : error.description();
    const std::u16string folder = Ask(&workspace, &IWorkspace::GetPath);
    const bool described =
        NetworkDescription(folder, name).IsFile() ||
        FileSystemPath(folder, std::u16string(name) + std::u16string(kProfileExtension)).IsFile();
    // What the library or the host's feed did say stands as it is.
    if (!said.empty() || !described) {
      throw ComError(error.result(), said);
    }
    const std::u16string cause = FindCause(folder, name);
    throw ComError(error.result(), u"The network " + std::u16string(name) + u" of " + folder +
                                       u" does not open" + (cause.empty() ? u"." : u": " + cause));
  }
  return network.As<INetworkDataset>();
}

}  // namespace jvxhost
