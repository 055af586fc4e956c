/*
 * Gives a table its shape information, indexes, stored queries and query processor. One
 * TableServices object owns them and hands them out through the table's owner. A spatial file is
 * opened in two steps, OpenSpatialIndex and then FinishSpatialIndex; without one, the spatial
 * index of a field is null.
 */
#include "query/table_factory.h"

#include <utility>

#include "query/index/index_collection.h"
#include "query/index/stored_queries.h"
#include "query/spatial/spatial_file.h"
#include "query/where/query_processor.h"
#include "storage/header_info.h"
#include "storage/stream/comp_stream.h"

namespace jvx {
namespace {

class TableServices final : public TableServicesI {
 public:
  explicit TableServices(TableContextI& table)
      : table_(table), stored_queries_(table.owner()), processor_(table) {}

  std::span<const uint8_t> OpenSpatialIndex(std::unique_ptr<CCompFileStream> stream) override {
    spatial_file_ = OpenSpatialFile(table_, std::move(stream));
    // The span is good only until FinishSpatialIndex or DropSpatialIndex.
    return spatial_file_->entry_ids();
  }
  void FinishSpatialIndex(uint32_t matched) override {
    try {
      // Needs a file from OpenSpatialIndex, as the pointer is not tested.
      spatial_file_->MatchBlocks(matched);
    } catch (...) {
      // A file that failed halfway is dropped, so that GetSpatialIndex later finds none.
      spatial_file_.reset();
      throw;
    }
  }
  void DropSpatialIndex() override { spatial_file_.reset(); }
  Counted<CSMShapeInfoI> GetShapeInfo(uint32_t field) override;

  bool OpenIndexes() override {
    indexes_ = OpenIndexCollection(table_, stored_queries_);
    return indexes_ != nullptr;
  }
  Counted<CSMIndexesI> GetIndexes() override { return table_.owner().Share(indexes_.get()); }
  Counted<CSMStoredQueriesI> GetStoredQueries() override {
    return table_.owner().Share(&stored_queries_);
  }
  Counted<CSMQueryProcessorI> GetQueryProcessor() override {
    return table_.owner().Share(&processor_);
  }

  const CCfHeaderI& header() const { return table_.table().GetHeader(); }
  Counted<CSMSpIndexI> GetSpatialIndex(uint32_t field) {
    // Must come before the look at spatial_file_: a format-2 file is completed only once the data
    // is open, and a failure there clears the pointer.
    table_.OpenData();
    CSMSpIndexI* index = spatial_file_ ? spatial_file_->GetSpatialIndex(field) : nullptr;
    return index ? table_.owner().Share(index) : nullptr;
  }

 private:
  TableContextI& table_;
  std::unique_ptr<CSMShapeInfoExI> spatial_file_;
  CSMStoredQueriesImpl stored_queries_;
  // Declared after stored_queries_, which it is opened with, so that it is destroyed first.
  std::unique_ptr<CSMIndexesI> indexes_;
  CSMQueryProcessorImpl processor_;
};

// A child of the table, for one of its shape fields.
class CSMShapeInfoWrap : public CSMShapeInfoI {
 public:
  CSMShapeInfoWrap(TableServices& table, uint32_t field) : table_(table), field_(field) {}

  Counted<CSMSpIndexI> GetSpatialIndex() override { return table_.GetSpatialIndex(field_); }
  // The field must be a shape field, since this and the next two dereference what the header
  // returns. Unlike GetSpatialIndex, they do not call OpenData.
  double GetCoordinateScale() const override { return *table_.header().GetShapeScale(field_); }
  PointF64 GetCoordinateOrigin() const override { return *table_.header().GetShapeOrigin(field_); }
  Extent32 GetExtent() const override { return *table_.header().GetShapeExtent(field_); }

 private:
  TableServices& table_;
  uint32_t field_;
};

// Stands below the wrapper because it needs that class complete.
Counted<CSMShapeInfoI> TableServices::GetShapeInfo(uint32_t field) {
  return MakeChild<CSMShapeInfoWrap>(&table_.owner(), *this, field);
}

}  // namespace

Counted<CSMFactoryI> CreateTableFactory() { return CreateStorageFactory(CreateTableServices); }

std::unique_ptr<TableServicesI> CreateTableServices(TableContextI& table) {
  return std::make_unique<TableServices>(table);
}

}  // namespace jvx
