#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kit {

struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes = {};  // empty ones are left out
  std::vector<XmlElement> children = {};

  // The text of a file that has this element as its root.
  std::string Document() const;
};

}  // namespace kit
