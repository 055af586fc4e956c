#pragma once

#include <string>

#include "kit/network/writer.h"
#include "kit/temp_folder.h"
#include "network/open.h"

namespace jvx {

struct OpenOptions {
  std::u16string cache_size = {};
  std::u16string no_sector_costs = {};
  std::u16string turn_weights_path = {};
  NetworkExtensions extensions = {};
};

// Opens the table of streets, and then the network.
Counted<CStreetsNetDataSourceI> OpenNetwork(const kit::NetworkPaths& paths,
                                            const OpenOptions& options = {});

// The files of a model, in a folder of their own.
struct WrittenNetwork {
  explicit WrittenNetwork(kit::NetworkModel network, const kit::NetworkLayout& layout = {});

  Counted<CStreetsNetDataSourceI> Open(const OpenOptions& options = {}) const {
    return OpenNetwork(paths, options);
  }

  kit::TempFolder folder;
  kit::Network model;
  kit::NetworkPaths paths;
};

}  // namespace jvx
