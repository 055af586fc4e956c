#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/counted.h"
#include "storage/block/group_decoder.h"
#include "storage/factory.h"
#include "storage/stream/comp_stream.h"
#include "storage/table.h"
#include "storage/table/table_data.h"
#include "storage/table_services.h"
#include "values/named_field.h"

namespace jvx {

// What the opener hands to a new table.
struct TableSetup {
  std::unique_ptr<CCompFileStream> stream;
  std::unique_ptr<CCompFileStream> spatial_index;  // null without a ".jvi" file
  std::u16string spatial_index_path;               // where it was looked for
  std::u16string index_descriptor_path;
  std::u16string oid_field_name;
  double unit_factor = 1;
  PositionCacheMode position_cache_mode = PositionCacheMode::kPaged;
  TableServicesFactory services = nullptr;
};

// What the tables of both formats have in common: their files, fields and services.
class TableBase : public CSMLLDatabaseI,
                  public CountedObject,
                  protected TableContextI,
                  protected TableDataI {
 public:
  uint32_t GetFieldCount() const final;
  Counted<CAttFieldI> GetField(uint32_t field) final;
  std::optional<uint32_t> GetOidField() const final;
  bool IsPlainTextField(uint32_t field) final;

  uint32_t GetAllFieldCount() const final { return static_cast<uint32_t>(fields_.size()); }
  Counted<CAttFieldI> GetAllField(uint32_t entry) final;
  std::optional<uint32_t> MapFieldIndex(uint32_t entry) const final;

  Counted<CSMIDCrackerI> GetIdCracker() final { return Share(&id_cracker()); }
  Counted<CSMBlockIDBrowserI> CreateBlockIdBrowser() final;

  Counted<CSMShapeInfoI> GetShapeInfo(uint32_t field) final;
  Counted<CSMIndexesI> GetIndexes() final;
  Counted<CSMStoredQueriesI> GetStoredQueries() final;
  Counted<CSMQueryProcessorI> GetQueryProcessor() final;
  void SetQueryOption(bool case_sensitive) final { case_sensitive_ = case_sensitive; }

 protected:
  explicit TableBase(TableSetup setup) : setup_(std::move(setup)) {}

  const TableSetup& setup() const { return setup_; }
  CCompStream& stream() const { return *setup_.stream; }

  // Makes the fields and the services, once the header is read and the table is counted.
  void InitTable();
  // Hands the ".jvi" file to the services, if the table has it and has shapes, and answers what
  // they answer (nothing without the file); in format 2 the rest follows as TableServicesI says.
  std::optional<std::span<const uint8_t>> OpenSpatialIndex();
  void FinishSpatialIndex(uint32_t matched);
  void DropSpatialIndex();
  // For the destructor of the derived class, because the services may refer to its members.
  void CloseServices() { services_.reset(); }

  // `bad_block` is what the set throws for a block beyond the table.
  Counted<CSMBlockSetI> MakeBlockSet(uint32_t cache_limit, ErrorCode bad_block);

 private:
  CSMLLDatabaseI& table() final { return *this; }
  CountedObject& owner() final { return *this; }
  std::u16string_view index_descriptor_path() const final { return setup_.index_descriptor_path; }
  bool case_sensitive() const final { return case_sensitive_; }

  // Whether the table has indexes. Only the first call tries to open them.
  bool OpenIndexes();

  TableSetup setup_;
  std::vector<CAttFieldImpl> fields_;
  std::optional<GroupDecoder> decoder_;
  std::unique_ptr<TableServicesI> services_;
  std::optional<bool> has_indexes_;
  bool spatial_index_open_ = false;
  bool case_sensitive_ = true;
};

}  // namespace jvx
