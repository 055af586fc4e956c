/*
 * Turns a tree of XmlElement into indented XML text, depth first: Document writes the declaration,
 * then Append adds the root and calls itself for the children, two spaces deeper each time.
 */
#include "kit/network/files/xml.h"

namespace kit {
namespace {

std::string Escaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    // Values stand between double quotes, so '>' and the apostrophe need no escape.
    escaped += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '"' ? "&quot;" : std::string(1, c);
  }
  return escaped;
}

void Append(std::string& out, const XmlElement& element, const std::string& indent) {
  out += indent + "<" + element.name;
  for (const auto& [name, value] : element.attributes) {
    if (!value.empty()) out += " " + name + "=\"" + Escaped(value) + "\"";
  }
  out += element.children.empty() ? "/>\n" : ">\n";
  for (const XmlElement& child : element.children) Append(out, child, indent + "  ");
  if (!element.children.empty()) out += indent + "</" + element.name + ">\n";
}

}  // namespace

std::string XmlElement::Document() const {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  Append(out, *this, "");
  return out;
}

}  // namespace kit
