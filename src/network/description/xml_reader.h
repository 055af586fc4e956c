#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/config/xml.h"
#include "network/description/definitions.h"

namespace jvx {

// An XML description while it is read: its document, and the checks and lists that both of its
// blocks have. A failed check throws kXml with the text "path <tag>".
class DescriptionReader {
 public:
  explicit DescriptionReader(std::u16string_view path);

  const XmlNode& document() const { return document_; }

  // With an empty tag, the text is the path alone.
  [[noreturn]] void Fail(std::u16string_view tag) const;

  // These report the name that was looked for.
  const XmlNode& Expect(const XmlNode* element, std::u16string_view name) const;
  const XmlNode& FirstChild(const XmlNode& parent, std::u16string_view name) const {
    return Expect(XmlFirstChildElement(parent), name);
  }
  // All child elements, which must be named `name`.
  std::vector<const XmlNode*> Children(const XmlNode& parent, std::u16string_view name,
                                       std::u16string_view tag) const;
  // An empty attribute counts as missing.
  std::u16string Required(const XmlNode& element, std::u16string_view attribute,
                          std::u16string_view tag) const;
  void CheckVersion(const XmlNode& block) const;

  // The full path of a file, which must exist.
  std::u16string Resolve(std::u16string_view href) const;

  // Both append. `tag` is the name of the container.
  void ReadTables(const XmlNode& container, std::u16string_view tag,
                  std::vector<TableDefinition>& tables) const;
  void ReadParams(const XmlNode& container, std::u16string_view tag,
                  std::vector<DescriptionParam>& params) const;

 private:
  std::u16string path_;
  std::unique_ptr<QXML::CRawDomXmlParserI> parser_;
  const XmlNode& document_;
};

// The first child element of that name, wherever it stands. Null when there is none.
const XmlNode* FindChildElement(const XmlNode& parent, std::u16string_view name);

}  // namespace jvx
