#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tables/dbase/file.h"
#include "tables/table.h"

namespace jvx {

// A dBASE file as a CommonDB table. A record's id is its number in the file, and deleted records
// count like any other. Of the queries it offers Query and GetAllRecords. Make it with MakeCounted.
class CxBaseCommonDatabase final : public CountedObject,
                                   public CCommonDatabaseI,
                                   public CCommonDBIDCrackerI,
                                   public CCommonDBDirectAccessI,
                                   public CCommonQueryProcessorI {
 public:
  static constexpr uint32_t kMaxBlockSize = 1000;

  // Throws what CxBaseDatabase and CxBaseFieldFact throw, and kCheckFailed for a file without
  // records.
  explicit CxBaseCommonDatabase(std::u16string_view path);

  void Connect(ConnectLink<CCmnDBMsgI>& link) override { messages_.Connect(link); }
  uint32_t GetFieldCount() const override { return static_cast<uint32_t>(fields_.size()); }
  Counted<CAttFieldI> GetField(uint32_t field) override;
  uint32_t GetBlockCount() override { return (GetRecordCount() - 1) / block_size_ + 1; }
  bool AreAllBlocksPresent() override { return true; }
  bool IsBlockPresent(uint32_t block) override { return block < GetBlockCount(); }
  Counted<CCommonDatabaseBlockI> GetBlock(uint32_t block,
                                          std::span<const uint32_t> fields) override;
  std::optional<FieldExtent> GetExtent(uint32_t) override { return std::nullopt; }
  void ClearCache() override {}
  CCommonDBIDCrackerI& GetIDCracker() override { return *this; }
  CCommonDBDirectAccessI& GetDirectAccess() override { return *this; }
  CCommonQueryProcessorI& GetQueryProcessor() override { return *this; }

  std::optional<uint32_t> MakeID(RecordPosition record) override;
  std::optional<RecordPosition> SplitID(uint32_t id) override {
    return RecordPosition{id / block_size_, id % block_size_};
  }

  uint32_t GetRecordCount() override { return file_.record_count(); }
  std::optional<uint32_t> GetIDAtPosition(uint32_t position) override { return position; }
  std::optional<uint32_t> GetPositionOfID(uint32_t id) override { return id; }

  // Reads the whole table at once. Texts compare without regard to letter case, except under
  // like. Throws kCheckFailed for every failure, and for a where clause that names no field.
  Records Query(std::u16string_view where) override;
  Records GetAllRecords() override;

 private:
  std::vector<uint32_t> FindMatchingRecords(std::u16string_view where);

  CxBaseDatabase file_;
  uint32_t block_size_;
  std::vector<Counted<CAttFieldI>> fields_;
  CCmnDBMsgSrcIm messages_;
};

}  // namespace jvx
