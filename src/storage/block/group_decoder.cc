#include "storage/block/group_decoder.h"

#include <algorithm>
#include <cassert>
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
      tickets_(header.GetGroupCount()),
      can_decode_blocks_(header.GetGroupCount() > 0 &&
                         (header.GetFormatGeneration() == 2 || !HasUntypedShapeField(header))) {}

void GroupDecoder::DecodeValues(uint32_t block, uint32_t group, uint32_t record_count,
                                uint32_t position, uint32_t end, PartialGroup& part) {
  assert(!part.Holds(position) && position < end && end <= record_count);
  const bool variable = header_.IsGroupVariable(group);
  const GroupLayout layout = {
      record_count, LongestRecord(header_.GetGroupRecordLength(group), variable), variable};

  std::unique_ptr<CDecompDispatcher>& dispatcher = dispatchers_[group];
  if (!dispatcher) dispatcher = MakeDispatcher(group);
  const bool fills_gap = part.ready > 0 && position < part.first;
  const bool goes_on =
      part.ready > 0 && !fills_gap && part.ticket != 0 && tickets_[group] == part.ticket;
  // Whatever happens below, no earlier decoding can go on.
  tickets_[group] = 0;
  part.ticket = 0;
  if (goes_on) {
    stream_.SeekByte(static_cast<uint32_t>(part.bit_address / 8));
    stream_.bits().Skip(part.bit_address % 8);
    dispatcher->SetStream(stream_);
    dispatcher->DecodeRecords(part.values, layout, part.ready, end);
    Finish(*dispatcher, record_count, end);
  } else {
    SeekGroup(block, group);
    dispatcher->SetStream(stream_);
    dispatcher->Init();
    if (part.ready == 0) {
      if (part.values.data.capacity() == 0) {
        // The room of another block's group, unless it is so much more than this one needs that
        // the block would keep it idle while it is cached.
        DecodedGroup& spare = spare_groups_[group];
        if (spare.data.capacity() <= 2 * uint64_t{record_count} * layout.record_length) {
          std::swap(part.values, spare);
        } else {
          spare = {};
        }
      }
      CDecompDispatcher::StartGroup(part.values, layout);
      part.first = position;
    } else if (fills_gap && layout.variable) {
      // The records before the held ones take room ahead of them: decode all into new room.
      DecodedGroup whole;
      CDecompDispatcher::StartGroup(whole, layout);
      end = std::max(end, part.ready);
      dispatcher->DecodeRecords(whole, layout, 0, end);
      Finish(*dispatcher, record_count, end);
      part.earlier_bytes = std::move(part.values.data);
      part.values = std::move(whole);
      part.first = 0;
      return Stop(group, record_count, end, part);
    } else if (layout.variable) {
      // Starting again writes the same bytes over those that are already there, in the same room.
      part.values.data.resize(0);
    }
    const uint32_t first = fills_gap ? 0 : part.first;
    end = std::max(end, part.ready);
    dispatcher->SkipRecords(first);
    dispatcher->DecodeRecords(part.values, layout, first, end);
    Finish(*dispatcher, record_count, end);
    part.first = first;
  }
  Stop(group, record_count, end, part);
}

void GroupDecoder::GiveBack(uint32_t group, DecodedGroup&& values) {
  DecodedGroup& spare = spare_groups_[group];
  if (spare.data.capacity() > 0) return;
  spare = std::move(values);
  // Emptied, so that sizing it for a fixed group zeroes it as a new buffer is zeroed: a value
  // shorter than its slot is followed by zeros.
  spare.data.clear();
  spare.offsets.clear();
}

void GroupDecoder::Finish(CDecompDispatcher& dispatcher, uint32_t record_count, uint32_t end) {
  if (end == record_count) ThrowArchiveBadIndexIfFalse(dispatcher.Done());
}

void GroupDecoder::Stop(uint32_t group, uint32_t record_count, uint32_t end, PartialGroup& part) {
  part.ready = end;
  if (end == record_count) return;
  part.bit_address = stream_.bits().GetBitAddress();
  part.ticket = tickets_[group] = next_ticket_++;
}

std::unique_ptr<CBlockShape32I> GroupDecoder::LoadShapes(uint32_t block, uint32_t group,
                                                         uint32_t record_count, uint32_t first,
                                                         uint32_t end, CUnkParentI* owner,
                                                         std::unique_ptr<CBlockShape32I> reused) {
  std::unique_ptr<CBlockShape32I> shapes =
      reused ? std::move(reused) : MakeShapeBlock(group, owner);
  shapes->ShareDecoders(shape_decoders_);
  SeekGroup(block, group);
  shapes->LoadPart(record_count, stream_, first, end);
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
