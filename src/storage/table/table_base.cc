/*
 * Builds the fields, group decoder and optional services of a table, and answers requests for
 * them. InitTable must run before the rest, since it fills what the other methods use. Without
 * services, the shape, index and query getters return null. The spatial index passes to the
 * services once, and is then either finished or dropped.
 */
#include "storage/table/table_base.h"

#include <utility>

#include "storage/block/block_set.h"
#include "storage/browser/bitmap_browser.h"
#include "storage/header_info.h"

namespace jvx {

void TableBase::InitTable() {
  constexpr uint32_t kHiddenFieldId = 0xFFFFFFFF;
  const CCfHeaderI& header = GetHeader();
  for (uint32_t entry = 0; entry < header.GetEntryCount(); ++entry) {
    // Entries that records do not have get the hidden id. GetAllField hands out pointers into
    // fields_, so the vector must not grow after this loop.
    fields_.emplace_back(header.GetFieldName(entry), MapFieldIndex(entry).value_or(kHiddenFieldId),
                         header.GetFieldType(entry));
  }
  decoder_.emplace(header, static_cast<TableDataI&>(*this), stream());
  if (setup_.services) services_ = setup_.services(*this);
  // From here on, a stream that is still set implies services, which is why OpenSpatialIndex tests
  // only the stream.
  if (!services_ || !header.HasShapeField()) setup_.spatial_index.reset();
}

std::optional<std::span<const uint8_t>> TableBase::OpenSpatialIndex() {
  if (!setup_.spatial_index) return std::nullopt;
  // Set before the call, so that DropSpatialIndex still reaches the services if opening throws.
  spatial_index_open_ = true;
  return services_->OpenSpatialIndex(std::move(setup_.spatial_index));
}

void TableBase::FinishSpatialIndex(uint32_t matched) {
  // The flag is cleared before the call, so a finish that throws is not followed by a drop.
  if (std::exchange(spatial_index_open_, false)) services_->FinishSpatialIndex(matched);
}

void TableBase::DropSpatialIndex() {
  if (std::exchange(spatial_index_open_, false)) services_->DropSpatialIndex();
}

uint32_t TableBase::GetFieldCount() const { return GetHeader().GetFieldCount(); }

Counted<CAttFieldI> TableBase::GetField(uint32_t field) {
  return field < GetFieldCount() ? GetAllField(field) : nullptr;
}

std::optional<uint32_t> TableBase::GetOidField() const { return GetHeader().GetOidField(); }

bool TableBase::IsPlainTextField(uint32_t field) {
  OpenData();
  return GetHeader().IsPlainTextField(field);
}

Counted<CAttFieldI> TableBase::GetAllField(uint32_t entry) {
  return entry < fields_.size() ? Share(&fields_[entry]) : nullptr;
}

std::optional<uint32_t> TableBase::MapFieldIndex(uint32_t entry) const {
  // Entry and field numbers agree, with hidden entries at the end: of 5 entries and 4 fields,
  // entry 4 maps to nothing.
  return entry < GetFieldCount() ? std::optional(entry) : std::nullopt;
}

Counted<CSMBlockIDBrowserI> TableBase::CreateBlockIdBrowser() {
  auto browser = MakeCounted<CSMBlockIDBrowserIm>(this);
  browser->Reset(OpenBlockInfo().GetBlockCount());
  browser->SelectAll();
  return browser;
}

Counted<CSMBlockSetI> TableBase::MakeBlockSet(uint32_t cache_limit, ErrorCode bad_block) {
  return MakeCounted<CSMBlockSetImpl>(this, *decoder_, id_cracker(), cache_limit, bad_block);
}

Counted<CSMShapeInfoI> TableBase::GetShapeInfo(uint32_t field) {
  return services_ && GetHeader().IsShapeField(field) ? services_->GetShapeInfo(field) : nullptr;
}

Counted<CSMIndexesI> TableBase::GetIndexes() {
  // A true answer from OpenIndexes implies that services_ is set.
  return OpenIndexes() ? services_->GetIndexes() : nullptr;
}

Counted<CSMStoredQueriesI> TableBase::GetStoredQueries() {
  return OpenIndexes() ? services_->GetStoredQueries() : nullptr;
}

Counted<CSMQueryProcessorI> TableBase::GetQueryProcessor() {
  // OpenIndexes runs first in either format; format 1 then needs only the services, even when no
  // indexes were opened.
  const bool available = OpenIndexes() || (services_ && GetFileVersion() == FileVersion::kFormat1);
  return available ? services_->GetQueryProcessor() : nullptr;
}

bool TableBase::OpenIndexes() {
  OpenData();
  if (!has_indexes_) {
    // If opening throws, the first caller gets the exception and later ones are told there are no
    // indexes.
    has_indexes_ = false;  // also when the attempt throws
    has_indexes_ = services_ && services_->OpenIndexes();
  }
  return *has_indexes_;
}

}  // namespace jvx
