/*
 * Turns the XML of a network description into checked elements, strings and lists. The constructor
 * parses the whole document, and the other methods then walk its nodes. The checks end in Fail,
 * which throws, so their callers go on without testing results. ReadTables and ReadParams combine
 * Children, for the names, with Required, for the attributes.
 */
#include "network/description/xml_reader.h"

#include <utility>

#include "base/exception.h"
#include "base/file/path.h"
#include "base/text/number_text.h"

namespace jvx {
namespace {

constexpr double kOldestVersion = 1.0;

}  // namespace

// Members are initialised in the order of their declaration, and parsing needs parser_, so parser_
// must stay declared before document_.
DescriptionReader::DescriptionReader(std::u16string_view path)
    : path_(path), parser_(CreateDomXmlParser()), document_(parser_->ParseFile(path)) {}

void DescriptionReader::Fail(std::u16string_view tag) const {
  ThrowIMException(ErrorCode::kXml,
                   tag.empty() ? path_ : path_ + u" <" + std::u16string(tag) + u'>');
}

const XmlNode& DescriptionReader::Expect(const XmlNode* element, std::u16string_view name) const {
  // The null test comes first because the name test dereferences the pointer.
  if (!element || !XmlNodeNameEquals(*element, name)) Fail(name);
  return *element;
}

std::vector<const XmlNode*> DescriptionReader::Children(const XmlNode& parent,
                                                        std::u16string_view name,
                                                        std::u16string_view tag) const {
  std::vector<const XmlNode*> children = XmlChildElements(parent);
  for (const XmlNode* child : children) {
    // One child of another name fails the whole list, and the report names the container, not that
    // child.
    if (!XmlNodeNameEquals(*child, name)) Fail(tag);
  }
  return children;
}

std::u16string DescriptionReader::Required(const XmlNode& element, std::u16string_view attribute,
                                           std::u16string_view tag) const {
  std::u16string value = XmlGetAttribute(element, attribute).value_or(u"");
  if (value.empty()) Fail(tag);
  return value;
}

void DescriptionReader::CheckVersion(const XmlNode& block) const {
  constexpr std::u16string_view kVersion = u"version";
  const double version = ParseDoubleAnySeparator(Required(block, kVersion, kVersion));
  // Negated so that a NaN, which compares false with everything, would fail too. 1.0 passes, 0.9
  // does not.
  if (!(version >= kOldestVersion)) Fail(kVersion);
}

std::u16string DescriptionReader::Resolve(std::u16string_view href) const {
  return CopyPathWithBackslashes(href, path_);
}

void DescriptionReader::ReadTables(const XmlNode& container, std::u16string_view tag,
                                   std::vector<TableDefinition>& tables) const {
  constexpr std::u16string_view kTableDef = u"jvx:TableDef";
  for (const XmlNode* table : Children(container, kTableDef, tag)) {
    std::u16string id = Required(*table, u"id", kTableDef);
    std::u16string href = Resolve(Required(*table, u"href", kTableDef));
    // Both attributes are read before this, so an incomplete element adds nothing, though the
    // entries before it stay in `tables`.
    tables.push_back({std::move(id), std::move(href)});
  }
}

void DescriptionReader::ReadParams(const XmlNode& container, std::u16string_view tag,
                                   std::vector<DescriptionParam>& params) const {
  constexpr std::u16string_view kParam = u"jvx:Param";
  for (const XmlNode* param : Children(container, kParam, tag)) {
    std::u16string name = Required(*param, u"name", kParam);
    std::u16string value = Required(*param, u"value", kParam);
    params.push_back({std::move(name), std::move(value)});
  }
}

const XmlNode* FindChildElement(const XmlNode& parent, std::u16string_view name) {
  // Skips elements of other names, where FirstChild would fail on them.
  const XmlNode* child = XmlFirstChildElement(parent);
  while (child && !XmlNodeNameEquals(*child, name)) child = XmlNextSiblingElement(*child);
  return child;
}

}  // namespace jvx
