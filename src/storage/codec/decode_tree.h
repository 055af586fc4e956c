// Prefix codes: the stored tree, and the tables that decode its short codes in one step.

#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "storage/codec/rule_fields.h"

namespace jvx {

// Inner nodes come first and children after their parents, so every path ends. A tree of one leaf
// yields its symbol without reading a bit.
class CSimpleDecodeTree {
 public:
  // Reads the symbol count, the symbol width and the body. Throws CArchiveException.
  void Read(CCompStream& stream, RuleGeneration generation);

  uint32_t SymbolCount() const { return symbol_count_; }
  // Walks the tree bit by bit. Throws ErrorCode::kCheckFailed when none has been read.
  uint32_t Decode(BitReader& bits) const;

  // Nodes are numbered from the root, 0.
  bool IsLeaf(uint32_t node) const { return node >= inner_count_; }
  uint32_t Child(uint32_t node, bool bit) const { return children_[2 * size_t{node} + bit]; }
  uint32_t SymbolAt(uint32_t leaf) const { return symbols_[leaf - inner_count_]; }

 private:
  uint32_t inner_count_ = 0;
  uint32_t symbol_count_ = 0;  // 0 until a tree has been read whole
  // They only grow, so that the trees of one coding in block after block need no new room and no
  // zeroing.
  std::vector<uint32_t> children_;
  std::vector<uint32_t> symbols_;
};

// The `length` of a lookup entry that cannot answer: more than any window holds, so that one test
// finds both these entries and the end of the file. The decoder then walks the tree.
inline constexpr uint8_t kNotInLookup = 0xFF;

// Maps the next bits of a stream to what a decoder wants to know about the code they start with.
// An Entry has a `length`: the bits to drop for it.
template <typename Entry>
class CodeLookup {
 public:
  static constexpr uint32_t kMaxCodeBits = 10;

  // Leaves the table unset, for most of it is never used.
  CodeLookup() {}

  // `make_entry` is called with a symbol and the length of its code. Every block has its own trees,
  // so this must be cheap: the table is only as wide as the tree is deep, and each level of the
  // tree doubles it by a copy and then sets one entry for each node.
  template <typename MakeEntry>
  void Build(const CSimpleDecodeTree& tree, MakeEntry make_entry) {
    struct Branch {
      uint32_t node;
      uint32_t code;
    };
    std::array<Branch, 2 * kSize> branches;  // the inner nodes, level by level
    size_t begin = 0;
    size_t end = 0;
    const auto visit = [&](uint32_t node, uint32_t code, uint32_t length) {
      if (tree.IsLeaf(node)) {
        entries_[code] = make_entry(tree.SymbolAt(node), static_cast<uint8_t>(length));
      } else {
        branches[end++] = {node, code};
      }
    };

    Entry unanswered{};
    unanswered.length = kNotInLookup;
    entries_[0] = unanswered;
    visit(0, 0, 0);
    uint32_t depth = 0;
    for (; begin < end && depth < kMaxCodeBits; ++depth) {
      const uint32_t size = 1u << depth;
      std::copy_n(entries_.begin(), size, entries_.begin() + size);
      for (const size_t level_end = end; begin < level_end; ++begin) {
        const auto [node, code] = branches[begin];
        visit(tree.Child(node, false), code, depth + 1);
        visit(tree.Child(node, true), code + size, depth + 1);
      }
    }
    mask_ = LowBits(~uint64_t{0}, depth);
  }

  const Entry& Find(uint64_t window) const { return entries_[window & mask_]; }

  // The table as a loop can hold it in registers.
  class View {
   public:
    explicit View(const CodeLookup& lookup)
        : entries_(lookup.entries_.data()), mask_(lookup.mask_) {}
    const Entry& Find(uint64_t window) const { return entries_[window & mask_]; }

   private:
    const Entry* entries_;
    uint64_t mask_;
  };

 private:
  static constexpr size_t kSize = size_t{1} << kMaxCodeBits;

  uint64_t mask_ = 0;
  std::array<Entry, kSize> entries_;
};

// A tree with a lookup of its plain symbols.
class PrefixDecoder {
 public:
  void Read(CCompStream& stream, RuleGeneration generation);

  // Sets `lookup` for the codes that the decoder's own lookup holds, each entry what `make_entry`
  // makes of the symbol and the length of its code, as CodeLookup::Build calls it.
  template <typename Entry, typename MakeEntry>
  void BuildLookup(CodeLookup<Entry>& lookup, MakeEntry make_entry) const {
    lookup.Build(tree_, make_entry);
  }

  [[gnu::always_inline]] uint32_t Decode(BitReader& bits) const {
    // Codes are seldom long, so the window is topped up only where it runs low.
    const Entry& entry = lookup_.Find(bits.FillTo(kMaxCodeBits));
    if (entry.length > bits.available() && entry.length > (bits.Fill(), bits.available()))
        [[unlikely]] {
      return bits.OutOfLine([this](BitReader& copy) { return tree_.Decode(copy); });
    }
    bits.Drop(entry.length);
    return entry.symbol;
  }

 private:
  struct Entry {
    uint32_t symbol;
    uint8_t length;
  };

  static constexpr uint32_t kMaxCodeBits = CodeLookup<Entry>::kMaxCodeBits;

  CSimpleDecodeTree tree_;
  CodeLookup<Entry> lookup_;
};

}  // namespace jvx
