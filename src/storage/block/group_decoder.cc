#include "storage/block/group_decoder.h"

#include <algorithm>
#include <utility>

#include "base/exception.h"
#include "storage/codec/dispatcher_factory.h"
#include "storage/header_info.h"

namespace jvx {
namespace {

bool HasUntypedShapeField(const CCfHeaderI& header) {
  for (uint32_t field = 0; field < header.GetFieldCount(); ++field) {
    if (header.IsShapeField(field) && !header.GetFieldShapeType(field)) return true;
  }
  return false;
}

}  // namespace

GroupDecoder::GroupDecoder(const CCfHeaderI& header, TableDataI& table, CCompStream& stream)
    : header_(header),
      table_(table),
      stream_(stream),
      dispatchers_(header.GetGroupCount()),
      spare_groups_(header.GetGroupCount()),
      can_decode_blocks_(header.GetGroupCount() > 0 &&
                         (header.GetFormatGeneration() == 2 || !HasUntypedShapeField(header))) {}

void GroupDecoder::DecodeValues(uint32_t block, uint32_t group, uint32_t record_count,
                                DecodedGroup& values) {
  std::unique_ptr<CDecompDispatcher>& dispatcher = dispatchers_[group];
  if (!dispatcher) dispatcher = MakeDispatcher(group);
  SeekGroup(block, group);
  dispatcher->SetStream(stream_);
  dispatcher->Init();
  // A block without room of its own takes the spare, whatever its size: DecodeGroup fits it to the
  // group.
  if (values.data.capacity() == 0 && values.offsets.capacity() == 0) {
    std::swap(values, spare_groups_[group]);
  }
  dispatcher->DecodeGroup(
      {record_count, header_.GetGroupRecordLength(group), header_.IsGroupVariable(group)}, values);
  ThrowArchiveBadIndexIfFalse(dispatcher->Done());
}

void GroupDecoder::GiveBack(uint32_t group, DecodedGroup&& values) {
  DecodedGroup& spare = spare_groups_[group];
  if (spare.data.capacity() > 0 || spare.offsets.capacity() > 0) return;
  spare = std::move(values);
}

std::unique_ptr<CBlockShape32I> GroupDecoder::LoadShapes(uint32_t block, uint32_t group,
                                                         uint32_t record_count, uint32_t position,
                                                         CUnkParentI* owner,
                                                         std::unique_ptr<CBlockShape32I> reused) {
  std::unique_ptr<CBlockShape32I> shapes =
      reused ? std::move(reused) : MakeShapeBlock(group, owner);
  shapes->ShareDecoders(shape_decoders_);
  SeekGroup(block, group);
  shapes->LoadFor(record_count, stream_, position);
  return shapes;
}

void GroupDecoder::SeekGroup(uint32_t block, uint32_t group) {
  const std::optional<uint32_t> address = table_.OpenBlockInfo().GetGroupPosition(block, group);
  ThrowNotSupportedIfFalse(address.has_value());
  if (block != buffered_block_ && !stream_.IsBuffered(*address)) BufferBlock(block, *address);
  stream_.SeekByte(*address);
}

// A block's groups are read in the order in which their fields are asked for, which need not be the
// order in which they lie in the file; a group that lies before the buffer would cost a read of the
// file of its own. So where one read can hold both, the buffer is filled from the block's first
// group. This is only a hint: whatever it cannot find out, the group asked for is read as it would
// be without it, and fails where it would. Only the addresses that the directory holds already
// are looked at: finding the others would read the directory, and could push out of its cache the
// addresses of groups that are in use, for groups that may never be asked for.
void GroupDecoder::BufferBlock(uint32_t block, uint32_t address) {
  buffered_block_ = block;
  try {
    const CSmBlockInfoI& directory = table_.OpenBlockInfo();
    uint32_t first = address;
    for (uint32_t group = 0; group < header_.GetGroupCount(); ++group) {
      const std::optional<uint32_t> other = directory.GetKnownGroupPosition(block, group);
      if (other) first = std::min(first, *other);
    }
    stream_.BufferFrom(first, address);
  } catch (const CException&) {
  }
}

std::unique_ptr<CDecompDispatcher> GroupDecoder::MakeDispatcher(uint32_t group) const {
  if (const auto kind = header_.GetGroupKind(group)) return CreateDispatcherByKind(*kind, stream_);
  return CreateDispatcherByGuid(*header_.GetGroupRuleId(group), stream_);
}

std::unique_ptr<CBlockShape32I> GroupDecoder::MakeShapeBlock(uint32_t group,
                                                             CUnkParentI* owner) const {
  const auto type = header_.GetFieldShapeType(*header_.GetGroupShapeField(group));
  if (!type) return std::make_unique<CBlockShape32Null>();
  if (const auto kind = header_.GetGroupKind(group)) return CreateShapeBlock(*kind, *type, owner);
  return CreateShapeBlock(*header_.GetGroupRuleId(group), *type, owner);
}

}  // namespace jvx
