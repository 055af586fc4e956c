#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "network/description/definitions.h"
#include "tables/formula_fields/scope.h"

namespace jvx {

struct LevelDefinition {
  std::u16string href;  // the topology file, after which the level's other files are named
  int32_t order = 0;    // the level's index plus 1
  std::vector<DescriptionParam> params = {};
  std::vector<FieldDefinition> attributes = {};  // at least one
};

// The "net:Network" block of an XML description (".rs"). It is loaded once and then only read; what
// it hands out lives as long as it does.
class CNetworkDataDescriptor : public LevelAttributesI {
 public:
  // Throws kXml with "path <tag>" for a wrong structure, and kNotFound with the path of the
  // description, or of a file that it names, when that is missing.
  void Load(std::u16string_view path);

  // As it was given to Load.
  const std::u16string& GetPath() const { return path_; }

  // The tables of the network's features. Null when there is none.
  const TableDefinition* GetFirstSource() const;
  // Of the first source with that id, without regard to case: "streets", "junctions" or "turns".
  std::optional<std::u16string_view> FindSourceHref(std::u16string_view id) const;
  // All of them, in the order of the description.
  std::span<const TableDefinition> GetSources() const { return sources_; }
  // The tables that formulas look values up in.
  std::span<const TableDefinition> GetTables() const { return tables_; }

  // The finest first. A description that has loaded has at least one.
  std::span<const LevelDefinition> GetLevels() const { return levels_; }
  uint32_t GetLevelCount() const override { return static_cast<uint32_t>(levels_.size()); }
  // Both are empty for an index out of range.
  std::optional<std::u16string_view> GetLevelHref(uint32_t level) const;
  std::optional<LevelAttribute> GetLevelAttribute(uint32_t level, uint32_t index) const override;

  std::span<const TimeDomain> GetTimeDomains() const { return time_domains_; }
  std::span<const FieldDefinition> GetJunctionAttributes() const { return junction_attributes_; }

 private:
  std::u16string path_;
  std::vector<TableDefinition> sources_;
  std::vector<TableDefinition> tables_;
  std::vector<LevelDefinition> levels_;
  std::vector<TimeDomain> time_domains_;
  std::vector<FieldDefinition> junction_attributes_;
};

}  // namespace jvx
