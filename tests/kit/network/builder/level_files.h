#pragma once

#include <string>
#include <vector>

#include "kit/network/files/level_maps.h"
#include "kit/network/files/topology.h"
#include "kit/network/files/weights.h"
#include "kit/network/writer.h"

// The files of one level of a model.

namespace kit {

TopologyFile TopologyOf(const Network& network, const NetworkLayout& layout, uint32_t level);
std::string EncodeWeights(const Network& network, const NetworkLayout& layout, uint32_t level,
                          const std::vector<Attribute>& columns);

// Not for the top level.
ExitsFile ExitsOf(const Network& network, uint32_t level);
InterLevelMapFile WayUpFrom(const Network& network, const NetworkLayout& layout, uint32_t level);

// Not for level 0.
LevelMapFile WayDownFrom(const Network& network, const NetworkLayout& layout, uint32_t level);

// Whole numbers as they are, others with a scale.
WeightRecord RecordOf(const std::string& name, Usage usage, const std::vector<double>& values);

// The second format in the layout's version, without edges and records.
WeightsFile2 EmptyWeights(const NetworkLayout& layout);

}  // namespace kit
