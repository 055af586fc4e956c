#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formula/grammar/grammar_tree.h"

namespace jvx::St_Sndx {

enum class WidthCode : uint32_t { k16Bits = 0, k32Bits = 1, kVariable = 10 };

// Turns the patterns that it finds in a text into codes. In either tree the longest pattern wins,
// and a code on the root matches any one UTF-16 unit.
struct CSndxRule {
  uint32_t bits = 0;              // of each code, 1 to 8
  uint32_t count = 1;             // the rule ends when it has written this many
  uint32_t skip = 0;              // matches at the start that write nothing
  bool collapse = false;          // a run of one character is one match
  bool suppress_repeats = false;  // a code is not written twice in a row
  bool advance = false;           // without it the next match starts at the same place
  std::optional<QAutomata::CGramTreeNode> separators = {};  // write nothing, but end a repeat
  QAutomata::CGramTreeNode codes = {};
};

// A rule set. Each rule starts where the one before it stopped.
struct CSndxDesc {
  std::u16string name;
  WidthCode width_code;
  std::vector<CSndxRule> rules;
};

// CENSUS, CENSUS-EUR and EXT-FR, each followed by -16, -32 or -L. Immutable, so threads share it.
class CSndxDescCache {
 public:
  CSndxDescCache();

  // Null for an unknown name; case counts.
  const CSndxDesc* Find(std::u16string_view name) const;

 private:
  std::vector<CSndxDesc> descriptors_;
};

// Built on first use.
const CSndxDescCache& GetSndxDescCache();

}  // namespace jvx::St_Sndx
