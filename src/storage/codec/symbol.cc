/*
 * Decodes byte strings piece by piece from prefix codes. Init reads the rule, the code tree and,
 * unless codes stand for bytes directly, a table of strings, then builds a lookup of the short
 * pieces. Next tries the lookup first and walks the tree for the rest, and text_ keeps the last
 * value for a repeat bit to return.
 */
#include "storage/codec/symbol.h"

#include <cstring>

#include "storage/codec/text_rules.h"

namespace jvx {

void CSymbolDecompressor::Init(CCompStream& stream, RuleGeneration generation) {
  // A repeat bit on the first value then gives an empty string, not a value from an earlier Init.
  text_.Clear();
  if (generation == RuleGeneration::k1) {
    const auto rule = ReadRule<SSymCompRule>(stream);
    tree_.Read(stream, generation);
    if (!rule.direct) table_.ReadAnyLayout(stream);
    repeat_ = rule.repeat;
    direct_ = rule.direct;
    max_length_ = CheckedValueLength(rule.max_length);
  } else {
    const auto rule = ReadRule<SSymCompRule2>(stream);
    tree_.Read(stream, generation);
    const uint32_t unit_size = table_.ReadUnitStrings(stream);
    repeat_ = rule.repeat;
    direct_ = false;
    max_length_ = CheckedValueLength(rule.max_units, unit_size);
    run_limit_ = uint64_t{rule.max_units} * rule.unit_size + 1;
  }
  lookup_.Build(tree_, [this](uint32_t symbol, uint8_t length) {
    const std::optional<Piece> piece = ToPiece(symbol);
    // Entry holds four bytes, so a piece of five goes by the tree. Its size of 0 here looks like
    // the terminator's; only the kNotInLookup length, which must exceed the bits available in
    // Next, keeps it from ending the value.
    if (!piece || piece->size > sizeof(Entry::bytes)) return Entry{0, 0, kNotInLookup};
    return Entry{static_cast<uint32_t>(piece->bytes), piece->size, length};
  });
}

ByteString CSymbolDecompressor::Next(BitReader& home) {
  LocalBitReader bits(home);
  if (repeat_ && bits.ReadBit()) return text_.items();

  text_.Clear();
  // The spare bytes let every piece be stored at its full width.
  uint8_t* const text = text_.MakeRoom(max_length_ + sizeof(Piece::bytes));
  size_t length = 0;
  while (true) {
    const Entry& entry = lookup_.Find(bits.Fill());
    Piece piece = {entry.bytes, entry.size};
    if (entry.length <= bits.available()) [[likely]] {
      bits.Drop(entry.length);
    } else {
      piece = bits.OutOfLine([this](BitReader& copy) { return ReadPieceByTree(copy); });
    }
    if (piece.size == 0) break;
    // Copies eight bytes whatever the size. With length 3 and size 2, bytes 3 to 10 are written
    // and the next piece starts at 5, over the surplus.
    std::memcpy(text + length, &piece.bytes, sizeof piece.bytes);
    length += piece.size;
    // The rule's maximum sizes the value's buffer; a longer value is damage, not a want of memory.
    ThrowArchiveBadIndexIfFalse(length <= max_length_);
  }
  text_.Commit(length);
  return text_.items();
}

auto CSymbolDecompressor::ToPiece(uint32_t symbol) const -> std::optional<Piece> {
  // Symbol 0 gets size 0 and so ends the value; other symbols are one byte each.
  if (direct_) return Piece{static_cast<uint8_t>(symbol), symbol != 0};
  if (symbol >= table_.Count()) return std::nullopt;
  const ByteString entry = table_.Get(symbol);
  const std::optional<uint64_t> bytes = ToNumber<uint64_t>(entry);
  if (!bytes) return std::nullopt;
  return Piece{*bytes, static_cast<uint8_t>(IsTerminator(entry) ? 0 : entry.size())};
}

auto CSymbolDecompressor::ReadPieceByTree(BitReader& bits) const -> Piece {
  const std::optional<Piece> piece = ToPiece(tree_.Decode(bits));
  if (!piece) ThrowArchiveException();
  return *piece;
}

}  // namespace jvx
