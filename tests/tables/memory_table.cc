/*
 * Serves rows held in memory as blocks of records, for tests that need a source table without a
 * file. GetBlock puts counted references to the requested values into new records, so a block
 * already given out keeps its values when a row later gets others in their place.
 */
#include "tables/memory_table.h"

#include <algorithm>
#include <utility>

namespace jvx {
namespace {

class MemoryBlock : public CCommonDatabaseBlockI {
 public:
  uint32_t GetRecordCount() const override { return static_cast<uint32_t>(records.size()); }
  Counted<IM::CSTRecordI> GetRecord(uint32_t position) override {
    return position < records.size() ? records[position] : nullptr;
  }
  // The reference that GetRecord returns ends here, but the block's own keeps the record alive, so
  // the pointer holds for as long as the block does. Past the last record it is null.
  IM::CSTRecordI* BorrowRecord(uint32_t position) override { return GetRecord(position).get(); }
  std::optional<FieldExtent> GetExtent(uint32_t) override { return std::nullopt; }

  std::vector<Counted<FakeRecord>> records;
};

}  // namespace

MemoryField Int32Field(std::u16string_view name) {
  return {std::u16string(name), CINT32FFact{}.CreateField()};
}

MemoryField Float64Field(std::u16string_view name) {
  return {std::u16string(name), CFLOAT64FFact{}.CreateField()};
}

MemoryField TextField(std::u16string_view name) {
  return {std::u16string(name), CStringFFact{}.CreateField()};
}

MemoryField LineField(std::u16string_view name) {
  return {std::u16string(name), CShpF64FFact{.shape_type = ShapeType::kLine}.CreateField()};
}

MemoryTable::MemoryTable(Fields fields, Rows rows, uint32_t block_size)
    : rows(std::move(rows)), fields_(std::move(fields)), block_size_(block_size) {}

// Makes a new field object at each call, so compare names or ids and not addresses.
Counted<CAttFieldI> MemoryTable::GetField(uint32_t field) {
  if (field >= fields_.size()) return nullptr;
  return MakeCounted<CAttFieldImpl>(fields_[field].name, field, fields_[field].type);
}

Counted<CCommonDatabaseBlockI> MemoryTable::GetBlock(uint32_t block,
                                                     std::span<const uint32_t> fields) {
  const auto is_unknown = [this](uint32_t field) { return field >= fields_.size(); };
  // Refusals come before the count, so block_reads tells only of blocks that were built.
  if (!IsBlockPresent(block) || std::ranges::any_of(fields, is_unknown)) return nullptr;
  ++block_reads;

  auto result = MakeCounted<MemoryBlock>();
  // The last block may be short: with 5 rows in blocks of 2, block 2 runs from row 4 to min(5, 6)
  // = 5.
  const uint32_t end = std::min(GetRecordCount(), (block + 1) * block_size_);
  for (uint32_t row = block * block_size_; row < end; ++row) {
    auto record = MakeCounted<FakeRecord>();
    // Values follow the order of the request, and a field asked for twice is there twice.
    for (const uint32_t field : fields) record->values.push_back(rows[row].at(field));
    result->records.push_back(std::move(record));
  }
  return result;
}

}  // namespace jvx
