#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jvx::QAutomata {

// A node of a character tree: one node for each distinct prefix of a set of patterns, with the
// pattern's code on the node that ends it. A surrogate pair is one character, known by its first
// unit. Immutable once compiled, so threads may share a tree.
class CGramTreeNode {
 public:
  char16_t GetChar() const { return character_; }  // 0 for the root
  std::optional<uint32_t> GetCode() const { return code_; }

  // Null when no pattern goes on with `character`.
  const CGramTreeNode* FindChild(char16_t character) const;

 private:
  friend class CGramTreeCompiler;

  size_t LowerBound(char16_t character) const;
  CGramTreeNode& FindOrAddChild(char16_t character);

  std::vector<CGramTreeNode> children_;  // ascending by character
  std::optional<uint32_t> code_;
  char16_t character_ = 0;
};

// Collects patterns and builds their tree. The empty pattern gives its code to the root.
class CGramTreeCompiler {
 public:
  void AddPattern(std::u16string_view text, uint32_t code);
  // The character 0 stands for the empty pattern.
  void AddChar(char16_t character, uint32_t code);
  // One pattern for each character of `characters`; the empty pattern when there are none.
  void AddCharClass(std::u16string_view characters, uint32_t code);
  void Clear() { patterns_.clear(); }

  // Empty when there are no patterns, or when one other than the empty pattern was added twice.
  std::optional<CGramTreeNode> GetTree() const;

 private:
  struct Pattern {
    std::u16string text;
    uint32_t code;
  };

  std::vector<Pattern> patterns_;
};

}  // namespace jvx::QAutomata
