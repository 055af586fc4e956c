/*
 * Gathers what belongs to one level: the topology file at the level path, the optional files named
 * after it, and the table. Each name is looked for at its own path and then in the alternative
 * folder. The constructor does all the work; a missing topology or edge weights file stops it,
 * while another missing file leaves its member empty. The edge count of the topology sizes the
 * table records, so the topology has to be open first.
 */
#include "network/files/data_provider.h"

#include <algorithm>
#include <string>

#include "base/file/path.h"
#include "platform/file_system.h"

namespace jvx {
namespace {

using FoundPath = std::optional<std::u16string>;

// The path itself wins. Only its file name is carried over to the alternative folder, so folders
// within the path play no part there.
FoundPath Find(const DataProviderParams& params, std::u16string_view path) {
  if (PathFileExistsW(path)) return std::u16string(path);
  if (params.alternative_folder.empty()) return std::nullopt;
  std::u16string alternative = CombinePath(params.alternative_folder, PathFindFileNameW(path));
  if (PathFileExistsW(alternative)) return alternative;
  return std::nullopt;
}

// The file whose name has `suffix` in place of the extension of the level path.
FoundPath FindSibling(const DataProviderParams& params, const std::u16string& suffix) {
  std::u16string_view base = params.level_path;
  base.remove_suffix(FindPathExtension(base).size());
  const std::u16string path = std::u16string(base) + suffix;
  // Tested before the file system is asked, so a long name is an error here and not a file that
  // seems to be missing.
  ThrowIMExceptionIfFalse(params.level_path.size() < MAX_PATH && path.size() < MAX_PATH);
  return Find(params, path);
}

std::u16string FindTopology(const DataProviderParams& params) {
  const FoundPath path = Find(params, params.level_path);
  if (!path) ThrowIMException(ErrorCode::kNotFound, params.level_path);
  return *path;
}

std::unique_ptr<CWeightsDataI> OpenWeights(const DataProviderParams& params,
                                           const std::u16string& title_suffix) {
  // The ".wtc" file counts only when ".wt2" is in neither folder, so a ".wt2" in the alternative
  // folder beats a ".wtc" beside the topology.
  FoundPath path = FindSibling(params, title_suffix + u".wt2");
  if (!path) path = FindSibling(params, title_suffix + u".wtc");
  return path ? OpenWeightsFile(*path) : nullptr;
}

bool HasRestriction(const CWeightsDataI& file) {
  return std::any_of(file.weights().begin(), file.weights().end(),
                     [](const auto& weight) { return weight.usage == WeightUsage::kRestriction; });
}

}  // namespace

CDataProvider::CDataProvider(const DataProviderParams& params)
    : topology_(FindTopology(params)),
      edge_weights_(OpenWeights(params, u"")),
      records_(params.table, topology_.GetEdgeCount()),
      working_road_groups_(params.working_road_groups),
      has_turn_restriction_(topology_.HasTurnRestriction()) {
  if (!edge_weights_) ThrowIMException(ErrorCode::kNotFound);

  if (params.turns_file == TurnsFileKind::kLegacy) {
    turn_weights_ = OpenWeights(params, u"tn");
  } else if (params.turns_file == TurnsFileKind::kCurrent) {
    turn_weights_ = OpenWeights(params, u"_tn");
    // Replaces the answer that the initializer took from the topology, so that restrictions are
    // not reported from both sources.
    if (turn_weights_ && HasRestriction(*turn_weights_)) has_turn_restriction_ = false;
  }

  if (params.exits_enabled) {
    if (const FoundPath path = FindSibling(params, u".xts")) exits_.emplace(*path);
    if (const FoundPath path = FindSibling(params, u".imc")) inter_level_map_.emplace(*path);
  }
  // Unlike the two files above, this one does not depend on exits_enabled.
  if (const FoundPath path = FindSibling(params, u".ulc")) maps_ = OpenLevelMapFile(*path);
}

}  // namespace jvx
