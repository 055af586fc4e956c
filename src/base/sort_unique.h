#pragma once

#include <algorithm>
#include <vector>

namespace jvx {

// Makes `values` strictly ascending. Values that already ascend cost one pass.
template <typename T>
void SortUnique(std::vector<T>& values) {
  if (!std::is_sorted(values.begin(), values.end())) std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

}  // namespace jvx
