// XML description files as DOM trees. A parser and its nodes belong to one thread.

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <xercesc/util/XercesDefs.hpp>

namespace XERCES_CPP_NAMESPACE {
class DOMNode;
}

namespace jvx {

// A document or an element. The functions below spare a reader the parser's own headers.
using XmlNode = xercesc::DOMNode;

namespace QXML {

// Does not validate, knows no namespaces, and reads no file but the one that it is given.
class CRawDomXmlParserI {
 public:
  virtual ~CRawDomXmlParserI() = default;

  // The document, which has a root element and lives until the next call or the parser's end.
  //
  // Throws ErrorCode::kNotFound when the file cannot be opened, and ErrorCode::kXml when it has no
  // root element or ends before that closes; the path is the first text of both. Other syntax
  // errors are passed over.
  virtual const XmlNode& ParseFile(std::u16string_view path) = 0;
};

// Base of a reader that turns one file into its own structures.
class CDomXmlParse {
 public:
  virtual ~CDomXmlParse() = default;

  void Parse(std::u16string_view path);

 private:
  virtual void OnDocument(const XmlNode& document) = 0;

  std::unique_ptr<CRawDomXmlParserI> parser_;
};

}  // namespace QXML

// Throws std::bad_alloc when memory runs out, and ErrorCode::kXml when the XML library cannot be
// started otherwise.
std::unique_ptr<QXML::CRawDomXmlParserI> CreateDomXmlParser();

// Null when there is none.
const XmlNode* XmlFirstChildElement(const XmlNode& node);
const XmlNode* XmlNextSiblingElement(const XmlNode& node);
// All of them, in document order.
std::vector<const XmlNode*> XmlChildElements(const XmlNode& node);

// Case counts.
bool XmlNodeNameEquals(const XmlNode& node, std::u16string_view name);
// Nothing when the attribute is absent, which an empty one is not.
std::optional<std::u16string> XmlGetAttribute(const XmlNode& element, std::u16string_view name);

}  // namespace jvx
