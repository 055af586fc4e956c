#include "base/config/xml.h"

#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMNode.hpp>

namespace jvx {
namespace {

const XmlNode* FirstElementFrom(const XmlNode* node) {
  while (node && node->getNodeType() != XmlNode::ELEMENT_NODE) node = node->getNextSibling();
  return node;
}

}  // namespace

void QXML::CDomXmlParse::Parse(std::u16string_view path) {
  if (!parser_) parser_ = CreateDomXmlParser();
  OnDocument(parser_->ParseFile(path));
}

const XmlNode* XmlFirstChildElement(const XmlNode& node) {
  return FirstElementFrom(node.getFirstChild());
}

const XmlNode* XmlNextSiblingElement(const XmlNode& node) {
  return FirstElementFrom(node.getNextSibling());
}

std::vector<const XmlNode*> XmlChildElements(const XmlNode& node) {
  std::vector<const XmlNode*> elements;
  for (auto* child = XmlFirstChildElement(node); child; child = XmlNextSiblingElement(*child)) {
    elements.push_back(child);
  }
  return elements;
}

bool XmlNodeNameEquals(const XmlNode& node, std::u16string_view name) {
  return node.getNodeName() == name;
}

std::optional<std::u16string> XmlGetAttribute(const XmlNode& element, std::u16string_view name) {
  const xercesc::DOMNamedNodeMap* attributes = element.getAttributes();
  const XmlNode* attribute =
      attributes ? attributes->getNamedItem(std::u16string(name).c_str()) : nullptr;
  if (!attribute) return std::nullopt;
  return attribute->getNodeValue();
}

}  // namespace jvx
