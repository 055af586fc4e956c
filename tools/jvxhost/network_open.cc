#include "tools/jvxhost/network_open.h"

#include <optional>
#include <string>
#include <vector>

#include "host/core/file_system_path.h"
#include "host/objects/text.h"
#include "platform/com/calls.h"
#include "platform/com/com_error.h"
#include "platform/com/error_info.h"
#include "platform/file.h"
#include "platform/last_error.h"

namespace jvxhost {
namespace {

constexpr std::u16string_view kDescriptionExtension = u".rs";
constexpr std::u16string_view kProfileExtension = u".rni";  // a description as a profile
constexpr std::u16string_view kTrafficExtension = u".rtt";
constexpr std::u16string_view kTopologyExtension = u".tpc";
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

// The values of the description's href attributes, as written.
std::vector<std::string> References(std::string_view text) {
  std::vector<std::string> references;
  for (size_t at = text.find("href="); at != std::string_view::npos;
       at = text.find("href=", at + 1)) {
    const size_t open = at + 5;
    if (open >= text.size() || (text[open] != '"' && text[open] != '\'')) continue;
    const size_t close = text.find(text[open], open + 1);
    if (close == std::string_view::npos) break;
    references.emplace_back(text.substr(open + 1, close - open - 1));
  }
  return references;
}

bool IsRelative(std::u16string_view reference) {
  return !reference.empty() && reference.find(u':') == std::u16string_view::npos &&
         reference.front() != u'\\' && reference.front() != u'/';
}

// The first file that the folder shows to be wrong, in the order in which the open reads them.
std::u16string FindCause(const std::u16string& folder, std::u16string_view name) {
  const std::u16string base(name);
  const FileSystemPath description(folder, base + std::u16string(kDescriptionExtension));
  if (!description.IsFile()) return {};
  const std::u16string description_name = description.text().substr(folder.size() + 1);
  if (std::u16string cause = Unreadable(description, {}); !cause.empty()) return cause;
  const std::optional<std::string> text = ReadStart(description);
  if (!text) return {};
  std::string_view start = *text;
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  start.remove_prefix(std::min(start.find_first_not_of(" \t\r\n"), start.size()));
  if (!start.starts_with('<')) return u"The description " + description.text() + u" is no XML.";

  for (const std::string& reference : References(*text)) {
    const std::u16string relative = host::FromUtf8(reference);
    if (!IsRelative(relative)) continue;
    const FileSystemPath file(folder, relative);
    if (std::u16string cause = Unreadable(file, description_name); !cause.empty()) return cause;
    if (!host::SameName(FileSystemPath(relative).GetExtension(), kTopologyExtension)) continue;
    bool weighed = false;
    std::u16string weights;
    for (const std::u16string_view extension : kWeightsExtensions) {
      FileSystemPath sibling = file;
      sibling.SetExtension(extension);
      weighed = weighed || sibling.IsFile();
      weights += (weights.empty() ? u"" : u" nor ") + sibling.text();
    }
    if (!weighed) {
      return u"The level " + file.text() + u" has no weights: neither " + weights + u" is there.";
    }
  }
  const FileSystemPath traffic(folder, base + std::u16string(kTrafficExtension));
  if (!traffic.IsFile()) return {};
  if (std::u16string cause = Unreadable(traffic, {}); !cause.empty()) return cause;
  const std::optional<std::string> feed = ReadStart(traffic);
  if (feed && feed->find("Url=") == std::string::npos) {
    return u"The file " + traffic.text() + u" gives no Url, the folder of its feed.";
  }
  return {};
}

}  // namespace

ComPtr<INetworkDataset> OpenNetwork(host::Workspace& workspace, std::u16string_view name) {
  ComPtr<IDataset> network;
  try {
    network = workspace.OpenNetwork(name);
  } catch (const ComError& error) {
    // Memory that ran out is said as it is.
    if (error.result() == E_OUTOFMEMORY) throw;
    const std::u16string said =
        error.description().empty() ? TakeErrorDescription() : error.description();
    const std::u16string folder = Ask(&workspace, &IWorkspace::GetPath);
    const auto described = [&](std::u16string_view extension) {
      return FileSystemPath(folder, std::u16string(name) + std::u16string(extension)).IsFile();
    };
    // What the library or the host's feed did say stands as it is.
    if (!said.empty() || (!described(kDescriptionExtension) && !described(kProfileExtension))) {
      throw ComError(error.result(), said);
    }
    const std::u16string cause = FindCause(folder, name);
    throw ComError(error.result(), u"The network " + std::u16string(name) + u" of " + folder +
                                       u" does not open" + (cause.empty() ? u"." : u": " + cause));
  }
  return network.As<INetworkDataset>();
}

}  // namespace jvxhost
