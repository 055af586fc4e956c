/*
 * Copies the names out in list order, repeats included, so the result outlives `list`.
 */
#include "values/named_field.h"

#include "base/text/tokens.h"

namespace jvx {

std::vector<std::u16string> SplitFieldList(std::u16string_view list) {
  std::vector<std::u16string> names;
  while (const auto name = TokenizeNext(list, u", ")) names.emplace_back(*name);
  return names;
}

}  // namespace jvx
