/*
 * Reads "WEI2" files. An interleaved block is decoded in full by its constructor; a sectioned one
 * decodes just block ids and directions there, notes where the other sections start, and leaves
 * each to DecodeColumn at the first read of its weight. A weight has the same index in the
 * attribute list, in the columns and in the file's `weights_`. A partner is not decoded alone: the
 * attribute before it fills both.
 */
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "network/files/coded_values.h"
#include "network/files/weights/attribute_decoder.h"
#include "network/files/weights/formats.h"

namespace jvx {
namespace {

// The pair (from, to) that `code` stands for, each below `count`. All sums wrap at 32 bits.
std::pair<uint32_t, uint32_t> SplitIndexedCode(uint32_t code, int32_t count) {
  // The remainder is `to`, and the quotient is how far `from` lies after it, modulo `count`; while
  // the quotient is below `count`, one subtraction brings their sum back into range. With count 4
  // the shift is 2 * 5 = 10. Code 0 becomes 10, so `to` is 2, the quotient is 2, the sum is 4 and
  // `from` is 0. Code 1 becomes 11 and gives from 1, to 3.
  const auto modulus = static_cast<uint32_t>(count);
  const int64_t shifted =
      static_cast<int32_t>(static_cast<uint32_t>(count / 2) * (modulus + 1) + code);
  const int64_t to = shifted % count;
  const auto from = static_cast<uint32_t>(shifted / count + to);
  return {static_cast<int32_t>(from) >= count ? from - modulus : from, static_cast<uint32_t>(to)};
}

class CWeightsBlock2 final : public CWeightsI {
 public:
  // The stream stands at the block.
  CWeightsBlock2(CStreamHolder stream, Counted<const CWeightsAttrIm> attributes,
                 uint32_t edge_count)
      : CWeightsI(edge_count, attributes->list.size()),
        stream_(std::move(stream)),
        attributes_(std::move(attributes)) {
    const auto count = static_cast<uint32_t>(columns_.size());
    for (uint32_t weight = 0; weight < count; ++weight) {
      const WeightAttribute& attribute = attributes_->list[weight];
      // A partner's own kind is not checked, since its values come from the decoder of the
      // attribute before it.
      ThrowNotSupportedIfFalse(attribute.is_partner || AttributeDecoder::Supports(attribute.kind));
      columns_[weight] = {.scale = attribute.scale,
                          .offset = attribute.offset,
                          .is_unsigned = attribute.kind == RuleKind::kPoint};
    }
    if (attributes_->layout == WeightsLayout::kInterleaved) {
      DecodeInterleaved(count);
    } else {
      stream_->SeekByte(ReadSectionAddresses());
      DecodeInterleaved(CWeightsAttrIm::kFirstDescribed);
    }
  }

 private:
  // Past the last weight the answer is false, so callers may ask about `weight + 1`.
  bool IsPartner(uint32_t weight) const {
    return weight < columns_.size() && attributes_->list[weight].is_partner;
  }

  // Returns the address of the section that "BlockID" and "Direction" share.
  uint32_t ReadSectionAddresses() {
    const uint32_t first = ReadUInt32FromStream(*stream_);
    section_addresses_.resize(columns_.size());
    for (uint32_t weight = CWeightsAttrIm::kFirstDescribed; weight < columns_.size(); ++weight) {
      // A partner's entry stays 0 and is not used, as DecodeColumn looks up the owner's address.
      if (!IsPartner(weight)) section_addresses_[weight] = ReadUInt32FromStream(*stream_);
    }
    return first;
  }

  // Of the first `weight_count` weights.
  void DecodeInterleaved(uint32_t weight_count) {
    struct Described {
      std::unique_ptr<AttributeDecoder> decoder;
      uint32_t weight;
      bool has_partner;
    };

    NumberRuns block_ids;
    WordRuns directions;
    StartDecoding(*stream_, block_ids, directions);
    std::vector<Described> described;
    for (uint32_t weight = CWeightsAttrIm::kFirstDescribed; weight < weight_count; ++weight) {
      if (IsPartner(weight)) continue;
      // Each start reads from the stream, so all of them run, in list order, before the first
      // edge's values.
      described.push_back({AttributeDecoder::Start(attributes_->list[weight].kind, *stream_),
                           weight, IsPartner(weight + 1)});
    }

    MakeRoom(0, weight_count);
    // The stream's own reader, and not a local one as in the decoders, because they take bits from
    // the same stream between the reads made here.
    BitReader& bits = stream_->bits();
    for (uint32_t i = 0; i < edge_count_; ++i) {
      uint32_t* const values = ValueAt(i, 0);
      values[CWeightsAttrIm::kBlockId] = block_ids.Next(bits);
      uint32_t direction = static_cast<uint8_t>(NumberOf(directions.Next(bits)));
      if (bits.ReadBit()) direction |= DirectionFlags::kEvenInStoredOrder;
      values[CWeightsAttrIm::kDirection] = direction;
      for (const auto& [decoder, weight, has_partner] : described) {
        decoder->Decode({values + weight, 1}, has_partner ? values + weight + 1 : nullptr);
      }
    }
    for (uint32_t weight = 0; weight < weight_count; ++weight) columns_[weight].decoded = true;
  }

  void DecodeColumn(uint32_t weight) override {
    const uint32_t owner = IsPartner(weight) ? weight - 1 : weight;
    const WeightAttribute& attribute = attributes_->list[owner];
    const bool has_partner = IsPartner(owner + 1);
    // Decoded into separate vectors, so damaged data that throws leaves the block's columns as
    // they were.
    std::vector<uint32_t> values(edge_count_);
    std::vector<uint32_t> partners(has_partner ? edge_count_ : 0);

    stream_->SeekByte(section_addresses_[owner]);
    AttributeDecoder::Start(attribute.kind, *stream_)->Decode(values, partners.data());
    // An indexed attribute has one code per edge, which its decoder puts in `values`. The split
    // fills `partners`, which has room because AppendAttributes gives such an attribute a partner.
    if (attribute.index_count != 0) {
      for (uint32_t i = 0; i < edge_count_; ++i) {
        std::tie(values[i], partners[i]) = SplitIndexedCode(values[i], attribute.index_count);
      }
    }
    // Both places are asked for in one call, so the partner lies right behind its owner, as
    // `stored[1]` needs.
    if (columns_[owner].slot == kNoSlot) MakeRoom(owner, has_partner ? 2 : 1);
    for (uint32_t i = 0; i < edge_count_; ++i) {
      uint32_t* const stored = ValueAt(i, owner);
      stored[0] = values[i];
      if (has_partner) stored[1] = partners[i];
    }
    columns_[owner].decoded = true;
    if (has_partner) columns_[owner + 1].decoded = true;
  }

  // Kept for the columns that are decoded later. The stream may stand elsewhere by then, which is
  // why DecodeColumn seeks first.
  CStreamHolder stream_;
  Counted<const CWeightsAttrIm> attributes_;
  std::vector<uint32_t> section_addresses_;
};

}  // namespace

CWeightsDataIm2::CWeightsDataIm2(CStreamHolder stream) : CWeightsDataI(std::move(stream)) {
  const auto layout = static_cast<WeightsLayout>(ReadUInt32FromStream(*stream_));
  ThrowArchiveBadIndexIfFalse(layout == WeightsLayout::kInterleaved ||
                              layout == WeightsLayout::kSectioned);
  edge_count_ = ReadUInt32FromStream(*stream_);
  const CBlockCracker cracker(ReadUInt32FromStream(*stream_));
  const uint32_t table_address = ReadUInt32FromStream(*stream_);
  const uint32_t record_count = ReadUInt32FromStream(*stream_);

  attributes_ = MakeCounted<CWeightsAttrIm>(*stream_, record_count, layout);
  for (const WeightAttribute& attribute : attributes_->list) {
    weights_.push_back(attribute.description);
  }
  stream_->SeekByte(table_address);
  ReadBlockTable(edge_count_, cracker);
}

Counted<CWeightsI> CWeightsDataIm2::GetBlock(uint32_t block) const {
  blocks_.SeekTo(block, *stream_);
  return MakeCounted<CWeightsBlock2>(stream_, attributes_, blocks_.SizeOf(block));
}

}  // namespace jvx
