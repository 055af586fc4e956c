#include "storage/format2/table.h"

#include <utility>

#include "storage/format2/block_directory.h"
#include "storage/format2/header_info.h"
#include "storage/format2/record_ids.h"

namespace jvx {
namespace {

class CSMDataIDIm final : public CSMDataIDI {
 public:
  CSMDataIDIm(std::optional<GUID> table_id, const CCfHeaderI& header)
      : table_id_(table_id), header_(header) {}

  std::optional<GUID> GetFirstId() const override { return table_id_; }
  // Table files have no place for it.
  std::optional<GUID> GetSecondId() const override { return std::nullopt; }
  std::optional<GUID> GetFieldId(uint32_t field) const override {
    return header_.GetFieldId(field);
  }
  std::optional<uint32_t> GetFieldIndexById(const GUID& id) const override {
    return header_.FindFieldById(id);
  }

 private:
  std::optional<GUID> table_id_;
  const CCfHeaderI& header_;
};

class CSMLLDatabaseImpl2 final : public TableBase {
 public:
  explicit CSMLLDatabaseImpl2(TableSetup table_setup)
      : TableBase(std::move(table_setup)),
        file_(ReadFileHeader(stream())),
        header_(stream(), file_, setup().oid_field_name) {}
  ~CSMLLDatabaseImpl2() override { CloseServices(); }

  using TableBase::InitTable;

  FileVersion GetFileVersion() const override { return FileVersion::kFormat2; }
  const CCfHeaderI& GetHeader() const override { return header_; }
  Counted<CSMDataIDI> GetDataID() override {
    OpenData();
    return Share(&data_id_);
  }
  Counted<const CDataEncXI> GetDataEnc() override {
    OpenData();
    return Share(&header_);
  }

  IdRange GetIdRange() override {
    const CLLDirectAccess& numbering = OpenDirectAccess();
    return {numbering.block_count(), numbering.record_count()};
  }
  Counted<CSMDirectAccessI> CreateDirectAccess() override {
    return MakeChild<CSMDirectAccessImpl2>(this, static_cast<TableDataI&>(*this));
  }
  Counted<CSMBlockSetI> CreateBlockSet(uint32_t cache_limit) override {
    return MakeBlockSet(cache_limit, ErrorCode::kNotSupported);
  }

 private:
  CSMDirectAccessI& direct_access() override { return direct_access_; }
  CSMIDCrackerI& id_cracker() override { return cracker_; }
  const CSMDataIDI* data_id() const override { return &data_id_; }
  BlockGuids block_guids() const override {
    return directory_ ? directory_->block_guids() : BlockGuids();
  }
  void OpenData() override {
    if (!numbering_) ReadData();
  }

  CSmBlockInfoI& OpenBlockInfo() override {
    OpenData();
    return *directory_;
  }
  const CLLDirectAccess& OpenDirectAccess() override {
    OpenData();
    return *numbering_;
  }

  void ReadData() {
    if (std::exchange(data_attempted_, true)) ThrowIMException(ErrorCode::kUnspecified);
    // The spatial index hands over the ids of its entries before the directory is walked, so that
    // the walk holds the blocks' ids against them as it passes and keeps only those that differ;
    // it fails only after the walk, as it would if it were opened then. Nothing else needs the
    // block ids, so a table without one keeps none.
    try {
      const std::optional<std::span<const uint8_t>> entry_ids = OpenSpatialIndex();
      directory_.emplace(stream(), file_.tags, header_.GetGroupCount(), setup().position_cache_mode,
                         entry_ids);
      numbering_.emplace(
          directory_->GetBlockCount() > 0
              ? CLLDirectAccess::FromZeroAndCounts(directory_->TakeZeroAndRecordCounts())
              : CLLDirectAccess(std::span<const uint32_t>()));
    } catch (...) {
      DropSpatialIndex();
      if (directory_) directory_->DropBlockGuids();
      throw;
    }
    try {
      FinishSpatialIndex(directory_->matched_blocks());
    } catch (...) {
      directory_->DropBlockGuids();
      numbering_.reset();
      throw;
    }
    directory_->DropBlockGuids();
  }

  FileHeader2 file_;
  CCfHeaderInfo2 header_;
  CSMDataIDIm data_id_{file_.id, header_};
  bool data_attempted_ = false;
  std::optional<CSmBlockInfoIm2> directory_;
  std::optional<CLLDirectAccess> numbering_;  // there while the data is open
  CSMDirectAccessImpl2 direct_access_{*this};
  CIdCracker2 cracker_{*this};
};

}  // namespace

Counted<CSMLLDatabaseI> OpenFormat2Table(TableSetup setup) {
  auto table = MakeCounted<CSMLLDatabaseImpl2>(std::move(setup));
  table->InitTable();
  return table;
}

}  // namespace jvx
