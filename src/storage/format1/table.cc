/*
 * Opens a table stored in format 1 and serves its header, blocks and record numbering from one
 * stream. Construction reads the block count, the header and the block directory in that order.
 * Open then refuses what is not supported and runs the base class's setup, so a table is handed
 * out only after Open has returned. The base class reaches the parts kept here through the private
 * overrides.
 */
#include "storage/format1/table.h"

#include <utility>

#include "storage/format1/block_directory.h"
#include "storage/format1/header_info.h"
#include "storage/format1/record_ids.h"

namespace jvx {
namespace {

// Behind the signature and the version.
constexpr uint32_t kHeaderPointerAddress = 8;
constexpr uint32_t kCachedBlocks = 10;

// The block count stands right before the header.
uint32_t ReadBlockCount(CCompStream& stream) {
  // The number at byte 8 is the address of the count, hence two seeks. The stream is left right
  // behind the count, where the header starts.
  stream.SeekByte(kHeaderPointerAddress);
  stream.SeekByte(ReadUInt32FromStream(stream));
  return ReadUInt32FromStream(stream);
}

class CSMLLDatabaseImpl final : public TableBase {
 public:
  explicit CSMLLDatabaseImpl(TableSetup table_setup)
      : TableBase(std::move(table_setup)),
        block_count_(ReadBlockCount(stream())),
        header_(stream(), setup().unit_factor, setup().oid_field_name),
        directory_(stream(), block_count_, header_.GetGroupCount()) {}
  ~CSMLLDatabaseImpl() override { CloseServices(); }

  void Open() {
    ThrowNotSupportedIfFalse(header_.GetFieldCount() > 0);
    if (header_.HasShapeField() && !setup().spatial_index) {
      // Named, so that a reader can tell this from damage of the table's own file.
      throw CIMExceptionEx(ErrorCode::kNotSupported, setup().spatial_index_path);
    }
    InitTable();
    OpenSpatialIndex();
  }

  FileVersion GetFileVersion() const override { return FileVersion::kFormat1; }
  const CCfHeaderI& GetHeader() const override { return header_; }
  Counted<CSMDataIDI> GetDataID() override { return nullptr; }
  Counted<const CDataEncXI> GetDataEnc() override { return nullptr; }

  IdRange GetIdRange() override { return {block_count_, *cracker_.Join({block_count_, 0})}; }
  Counted<CSMDirectAccessI> CreateDirectAccess() override {
    return MakeChild<CSMDirectAccessImpl>(this, static_cast<TableDataI&>(*this));
  }
  Counted<CSMBlockSetI> CreateBlockSet(uint32_t) override {
    // The number passed in is ignored: a set is made with kCachedBlocks, 10, whatever was asked
    // for.
    return MakeBlockSet(kCachedBlocks, ErrorCode::kBadValue);
  }

 private:
  CSMDirectAccessI& direct_access() override { return direct_access_; }
  CSMIDCrackerI& id_cracker() override { return cracker_; }
  const CSMDataIDI* data_id() const override { return nullptr; }
  BlockGuids block_guids() const override { return {}; }
  void OpenData() override {}

  CSmBlockInfoI& OpenBlockInfo() override { return directory_; }
  const CLLDirectAccess& OpenDirectAccess() override {
    // The record counts are read on the first call; later calls return the same numbering, which
    // lives as long as the table.
    if (!numbering_) numbering_.emplace(directory_.ReadRecordCounts());
    return *numbering_;
  }

  // Members are initialized in the order declared here, whatever the constructor's list says:
  // header_ must exist before directory_ is given its group count.
  uint32_t block_count_;
  CCfHeaderInfo header_;
  CSmBlockInfoIm directory_;
  std::optional<CLLDirectAccess> numbering_;
  CSMDirectAccessImpl direct_access_{*this};
  CIdCracker cracker_;
};

}  // namespace

Counted<CSMLLDatabaseI> OpenFormat1Table(TableSetup setup) {
  auto table = MakeCounted<CSMLLDatabaseImpl>(std::move(setup));
  table->Open();
  return table;
}

}  // namespace jvx
