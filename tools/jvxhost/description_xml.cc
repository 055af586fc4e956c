#include "tools/jvxhost/description_xml.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/objects/text.h"

namespace jvxhost {
namespace {

// The root element of every network description.
constexpr std::string_view kRoot = "net:Routing";
constexpr size_t kEnd = std::string_view::npos;

// The elements' tags in order, and the first place where they do not nest.
class TagReader {
 public:
  explicit TagReader(std::string_view text) : text_(text) {}

  // As DescriptionXmlFault says it; none where a type definition stops the reading.
  std::u16string Fault() {
    std::vector<std::string_view> open;
    std::string_view root;
    for (size_t at = text_.find('<'); at != kEnd; at = text_.find('<', at)) {
      const std::string_view rest = text_.substr(at);
      if (rest.starts_with("<!DOCTYPE")) return {};
      const std::string_view end = rest.starts_with("<!--")        ? "-->"
                                   : rest.starts_with("<![CDATA[") ? "]]>"
                                   : rest.starts_with("<?")        ? "?>"
                                                                   : ">";
      const size_t close = end == ">" ? TagEnd(at) : text_.find(end, at + 2);
      if (close == kEnd) return NotWellFormed("it ends within markup", text_.size());
      const size_t next = close + end.size();
      // Other declarations than the type definition belong in it, and are not guessed at.
      if (end == ">" && !rest.starts_with("<!")) {
        const bool closing = rest.starts_with("</");
        std::string_view name = text_.substr(at + (closing ? 2 : 1), close - at);
        name = name.substr(0, name.find_first_of(" \t\r\n/>"));
        if (closing && (open.empty() || open.back() != name)) {
          return NotWellFormed(
              "</" + std::string(name) + "> closes " +
                  (open.empty() ? "no element" : "<" + std::string(open.back()) + ">"),
              at);
        }
        if (closing) {
          open.pop_back();
        } else {
          if (!root.empty() && open.empty()) return NotWellFormed("a second root element", at);
          if (root.empty()) root = name;
          if (text_[close - 1] != '/') open.push_back(name);
        }
      }
      at = next;
    }
    if (!open.empty()) {
      return NotWellFormed("it ends before <" + std::string(open.back()) + "> is closed",
                           text_.size());
    }
    if (root.empty()) return NotWellFormed("it ends without an element", text_.size());
    if (root != kRoot) {
      return u"describes no network: its root element is " + host::FromUtf8(root) + u", not " +
             host::FromUtf8(kRoot);
    }
    return {};
  }

 private:
  // The '>' that ends the tag at `at`, past the values of its attributes.
  size_t TagEnd(size_t at) const {
    for (; at < text_.size(); ++at) {
      const char unit = text_[at];
      if (unit == '>') return at;
      if (unit == '"' || unit == '\'') {
        at = text_.find(unit, at + 1);
        if (at == kEnd) return kEnd;
      }
    }
    return kEnd;
  }

  std::u16string NotWellFormed(const std::string& why, size_t at) const {
    const auto line = 1 + std::count(text_.begin(), text_.begin() + at, '\n');
    return host::FromUtf8("is not well-formed XML: at line " + std::to_string(line) + ", " + why);
  }

  std::string_view text_;
};

}  // namespace

std::u16string DescriptionXmlFault(std::string_view text) { return TagReader(text).Fault(); }

}  // namespace jvxhost
