/*
 * Opens a street network from files on disk by packing paths and options into named text
 * parameters, with the streets table opened first and handed over as an object.
 */
#include "network/open_network.h"

#include <utility>

#include "query/table_factory.h"

namespace jvx {

Counted<CStreetsNetDataSourceI> OpenNetwork(const kit::NetworkPaths& paths,
                                            const OpenOptions& options) {
  CMyURLImpl parameters;
  parameters.SetText(kDescriptionPathEntry, paths.description);
  parameters.SetText(kTurnWeightsPathEntry, options.turn_weights_path);
  parameters.SetText(kCacheSizeEntry, options.cache_size);
  parameters.SetText(kNoSectorCostsEntry, options.no_sector_costs);
  return CreateStreetsNetDataSource(parameters,
                                    {.streets = CreateTableFactory()->OpenTable(paths.streets),
                                     .extensions = options.extensions});
}

// Initialisers run in declaration order, so folder and model must stay declared before paths,
// which WriteNetwork derives from both.
WrittenNetwork::WrittenNetwork(kit::NetworkModel network, const kit::NetworkLayout& layout)
    : model(std::move(network)), paths(kit::WriteNetwork(folder.path(), model, layout)) {}

}  // namespace jvx
