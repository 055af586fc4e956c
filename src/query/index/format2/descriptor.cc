/*
 * Reads the XML descriptor of a table's indexes into plain lists of attribute indexes, stored
 * queries and lookup indexes. Load runs a parser that fills a local description through a
 * reference, so an exception leaves the caller with no half-filled result. Groups and entries are
 * optional, and a missing group gives an empty list. What an entry needs is fetched by the
 * Required helpers, which throw when it is absent.
 */
#include "query/index/format2/descriptor.h"

#include <optional>
#include <utility>

#include "base/config/xml.h"
#include "base/exception.h"
#include "base/file/path.h"

namespace jvx {
namespace {

using Elements = std::vector<const XmlNode*>;

Elements ChildrenNamed(const XmlNode& parent, std::u16string_view name) {
  Elements children = XmlChildElements(parent);
  std::erase_if(children, [&](const XmlNode* child) { return !XmlNodeNameEquals(*child, name); });
  return children;
}

// Only the first group of its name counts.
Elements GroupEntries(const XmlNode& root, std::u16string_view group, std::u16string_view entry) {
  const Elements groups = ChildrenNamed(root, group);
  return groups.empty() ? Elements() : ChildrenNamed(*groups.front(), entry);
}

const XmlNode& RequiredChild(const XmlNode& parent, std::u16string_view name) {
  const Elements children = ChildrenNamed(parent, name);
  // The check must precede front(), which is undefined on an empty list. Further children of the
  // same name are ignored.
  ThrowExceptionIfFalse(!children.empty());
  return *children.front();
}

std::u16string RequiredAttribute(const XmlNode& element, std::u16string_view name) {
  std::optional<std::u16string> value = XmlGetAttribute(element, name);
  ThrowExceptionIfFalse(value.has_value());
  return std::move(*value);
}

std::u16string PathOf(const XmlNode& entry) {
  return ToBackslashPath(RequiredAttribute(entry, u"path"));
}

// 32 hexadecimal digits, with braces and hyphens anywhere among them.
GUID ParseIndexId(std::u16string text) {
  constexpr size_t kDigits = 32;
  std::erase_if(text, [](char16_t unit) { return unit == u'{' || unit == u'}' || unit == u'-'; });
  // Only the length is checked here; 32 units that are not all hexadecimal digits are left for
  // ParseGuid to refuse.
  ThrowNotSupportedIfFalse(text.size() == kDigits);
  // The positions ascend and count the hyphens already inserted, so 32 digits become groups of 8,
  // 4, 4, 4 and 12, which makes 36 units.
  for (const size_t hyphen : {8, 13, 18, 23}) text.insert(hyphen, 1, u'-');
  const std::optional<GUID> id = ParseGuid<char16_t>(text);
  ThrowNotSupportedIfFalse(id.has_value());
  return *id;
}

class CIDIParser : public QXML::CDomXmlParse {
 public:
  explicit CIDIParser(CIDIDesc& target) : target_(target) {}

 private:
  void OnDocument(const XmlNode& document) override {
    const XmlNode& root = *XmlFirstChildElement(document);
    // Returning here leaves all lists empty without an error.
    if (!XmlNodeNameEquals(root, u"JVXINDEXDESCRIPTORFILE")) return;

    for (const XmlNode* entry : GroupEntries(root, u"ATTRIBUTEINDEXES", u"ATTRIBUTEINDEX")) {
      const std::u16string path = PathOf(*entry);
      // A path such as sub\color.x gives the name color. Without a base name the name stays empty,
      // which the index collection reports as no name.
      target_.attribute_indexes.push_back(
          {std::u16string(GetFileBaseName(path).value_or(u"")), path});
    }
    for (const XmlNode* entry : GroupEntries(root, u"QUERIES", u"QUERY")) {
      const std::u16string formula = RequiredAttribute(RequiredChild(*entry, u"FORMULA"), u"VALUE");
      const GUID index = ParseIndexId(RequiredAttribute(RequiredChild(*entry, u"INDEX"), u"GUID"));
      target_.stored_queries.push_back({formula, index});
    }
    for (const XmlNode* entry : GroupEntries(root, u"LOOKUPINDEXES", u"LOOKUPINDEX")) {
      // Unlike the path, the id may be missing and is then empty.
      target_.lookup_indexes.push_back(
          {PathOf(*entry), XmlGetAttribute(*entry, u"id").value_or(u"")});
    }
  }

  CIDIDesc& target_;
};

}  // namespace

CIDIDesc CIDIDesc::Load(std::u16string_view path) {
  CIDIDesc description;
  CIDIParser(description).Parse(path);
  return description;
}

}  // namespace jvx
