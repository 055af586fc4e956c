#include "query/condition/tree_builder.h"

#include <algorithm>
#include <span>
#include <vector>

#include "query/condition/comparisons.h"
#include "query/condition/logic.h"

namespace jvx {
namespace {

// Building, binding, testing and releasing a tree all recurse.
constexpr int kMaxDepth = 500;

enum class Precedence { kGroup, kOr, kAnd, kNot };

Precedence PrecedenceOf(QueryCode code) {
  return code == QueryCode::kOr || code == QueryCode::kOrNot ? Precedence::kOr : Precedence::kAnd;
}

struct Subtree {
  QueryOperator root = {};  // empty before the first operand
  int height = 0;
};

// Climbs precedences over the items. Its functions extend `left`, and answer false on an error.
class TreeBuilder {
 public:
  TreeBuilder(std::span<const CQryItemImpl> items, const CQFieldsI& fields)
      : items_(items), fields_(fields) {}

  QueryOperator Build() {
    Subtree tree;
    // A surplus closing parenthesis ends a run early, and the next one carries on.
    do {
      if (!BuildQueryOperSubtree(tree, Precedence::kGroup, 0)) return nullptr;
    } while (!items_.empty());
    return tree.root;
  }

 private:
  // Takes items until one binds looser than `level`, or the group ends.
  bool BuildQueryOperSubtree(Subtree& left, Precedence level, int depth) {
    if (depth > kMaxDepth) return false;
    while (!items_.empty()) {
      const CQryItemImpl& item = items_.front();
      const bool closes =
          item.item_class == QueryItemClass::kParenthesis && item.code == QueryCode::kClose;
      if (closes && level != Precedence::kGroup) return true;
      if (item.item_class == QueryItemClass::kLogic) {
        if (!left.root) return false;
        if (PrecedenceOf(item.code) < level) return true;
      }
      items_ = items_.subspan(1);
      if (closes) return true;
      if (!Apply(item, left, depth + 1) || left.height > kMaxDepth) return false;
    }
    return static_cast<bool>(left.root);
  }

  bool Apply(const CQryItemImpl& item, Subtree& left, int depth) {
    Subtree right;
    switch (item.item_class) {
      case QueryItemClass::kParenthesis:
        // What stands before a group is the left operand inside it: A (AND B).
        return !items_.empty() && BuildQueryOperSubtree(left, Precedence::kGroup, depth);
      case QueryItemClass::kLogic:
        if (!BuildQueryOperSubtree(right, PrecedenceOf(item.code), depth)) return false;
        left.root = MakeLogicOperator(item.code, left.root, right.root);
        break;
      case QueryItemClass::kNot:
        if (left.root || !BuildQueryOperSubtree(right, Precedence::kNot, depth)) return false;
        left.root = MakeNegation(right.root);
        break;
      default:
        if (left.root) return false;
        left.root = MakeComparison(item);
    }
    left.height = std::max(left.height, right.height) + 1;
    return static_cast<bool>(left.root);
  }

  QueryOperator MakeComparison(const CQryItemImpl& item) const {
    std::vector<ComparedField> compared;
    for (const uint32_t id : item.field_ids) {
      const std::optional<uint32_t> index = fields_.FindFieldById(id);
      const auto query_class = index ? fields_.FieldQueryClass(*index) : std::nullopt;
      if (!query_class) return nullptr;
      compared.push_back({id, *query_class});
    }
    if (compared.size() == 1) return MakeValueComparison(item.code, compared[0], item.value);
    if (compared.size() == 2) return MakeFieldComparison(item.code, compared[0], compared[1]);
    return nullptr;
  }

  std::span<const CQryItemImpl> items_;
  const CQFieldsI& fields_;
};

}  // namespace

QueryOperator BuildQueryOperTree(const CQueryInfoImpl& condition, const CQFieldsI& fields) {
  return TreeBuilder(condition.items, fields).Build();
}

}  // namespace jvx
