/*
 * Writes the topology and weights of one level to a temporary folder under the shared name
 * streets, and opens them as a data provider or as a cache on top of one.
 */
#pragma once

#include <string>
#include <string_view>

#include "kit/network/files/topology.h"
#include "kit/network/files/weights.h"
#include "kit/temp_folder.h"
#include "network/cache/managers.h"
#include "tables/memory_table.h"

namespace jvx {

// The files of one level in a temporary folder. It starts with a single street.
class LevelFolder {
 public:
  LevelFolder() {
    Write(".tpc", kit::LayOut({.junction_count = 2, .edges = {{0, 1}}}));
    // One record for the one edge of the topology above, with direction 7 and BlockID 0.
    Write(".wt2", kit::WeightsFile1{.edges = {{7, 0}}});
  }

  template <typename File>
  std::u16string Write(const std::string& suffix, const File& file) {
    return folder.Write("streets" + suffix, kit::Encode(file));
  }

  Counted<CDataProvider> OpenProvider(TurnsFileKind turns_file = TurnsFileKind::kNone) const {
    return MakeCounted<CDataProvider>(DataProviderParams{
        .level_path = path, .table = table, .exits_enabled = true, .turns_file = turns_file});
  }
  Counted<CRouteDataCache> Open(int32_t cache_size = 0) const {
    return MakeCounted<CRouteDataCache>(OpenProvider(),
                                        MakeCounted<CCommonRouteDataCache>(cache_size, 1), 0);
  }

  kit::TempFolder folder;
  // Built from folder, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  std::u16string path = kit::WindowsPath(folder / "streets.tpc");
  Counted<MemoryTable> table = MakeCounted<MemoryTable>(MemoryTable::Fields{});
};

}  // namespace jvx
