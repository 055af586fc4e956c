/*
 * Patterns are held as a list and become a tree only in GetTree, which walks each one from the
 * root and adds the nodes it lacks. Lookup and insertion share one binary search over children
 * kept in ascending order.
 */
#include "formula/grammar/grammar_tree.h"

#include <algorithm>

#include "base/utf16.h"

namespace jvx::QAutomata {

size_t CGramTreeNode::LowerBound(char16_t character) const {
  const auto is_before = [character](const CGramTreeNode& child) {
    return child.character_ < character;
  };
  return std::partition_point(children_.begin(), children_.end(), is_before) - children_.begin();
}

const CGramTreeNode* CGramTreeNode::FindChild(char16_t character) const {
  const size_t at = LowerBound(character);
  return at < children_.size() && children_[at].character_ == character ? &children_[at] : nullptr;
}

CGramTreeNode& CGramTreeNode::FindOrAddChild(char16_t character) {
  const size_t at = LowerBound(character);
  // Inserting at the lower bound keeps the order that the search relies on. It may move the
  // siblings, so references to them end here.
  if (!FindChild(character)) children_.emplace(children_.begin() + at)->character_ = character;
  return children_[at];
}

void CGramTreeCompiler::AddPattern(std::u16string_view text, uint32_t code) {
  patterns_.push_back({std::u16string(text), code});
}

void CGramTreeCompiler::AddChar(char16_t character, uint32_t code) {
  AddPattern({&character, character == 0 ? 0u : 1u}, code);
}

void CGramTreeCompiler::AddCharClass(std::u16string_view characters, uint32_t code) {
  if (characters.empty()) AddPattern({}, code);
  for (size_t at = 0; at < characters.size(); at += CharUnitsAt(characters, at)) {
    AddChar(characters[at], code);
  }
}

std::optional<CGramTreeNode> CGramTreeCompiler::GetTree() const {
  if (patterns_.empty()) return std::nullopt;
  CGramTreeNode root;
  for (const auto& [text, code] : patterns_) {
    CGramTreeNode* node = &root;
    for (size_t at = 0; at < text.size(); at += CharUnitsAt(text, at)) {
      node = &node->FindOrAddChild(text[at]);
    }
    // A code already on the node means that the same pattern came before, and the whole tree is
    // given up. The root is exempt: of several empty patterns, the last one's code stays.
    if (node->code_ && node != &root) return std::nullopt;
    node->code_ = code;
  }
  return root;
}

}  // namespace jvx::QAutomata
