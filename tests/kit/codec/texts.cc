/*
 * Turns a list of texts into prefix-coded symbols, with a header that holds the tree and, where
 * needed, the entries. A constructor fills a table of entries and calls Code(), which spells the
 * values as entry numbers, counts them and builds the tree from the counts, so nothing may be
 * entered or counted after that. Then WriteHeader() writes the tree and the table, and
 * WriteValue() replays the symbols of one value. The number of an entry ties it all together: it
 * indexes entries_ and counts_ and is the symbol in the tree.
 */
#include "kit/codec/texts.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace kit {
namespace {

// What the three codecs share: a value is a repeat bit or a run of entries of one table.
class TextEncoder : public Encoder {
 protected:
  TextEncoder(Format format, const Texts& values, const TextRule& rule)
      : Encoder(values.size()),
        format_(format),
        rule_(rule),
        max_length_(DeclaredLength(values, rule)) {
    Require(format == Format::k2 || rule.unit == 1, "format 1 has one byte for a character");
  }

  // The number of an entry, which is added when it is new.
  uint32_t Entry(std::string_view bytes) {
    // A new entry gets the table's size before the insertion, so numbers run from 0 without gaps.
    // A known text keeps the number it has.
    const auto [at, added] =
        numbers_.try_emplace(std::string(bytes), static_cast<uint32_t>(entries_.size()));
    if (added) {
      entries_.emplace_back(bytes);
      counts_.push_back(0);
    }
    return at->second;
  }

  bool HasEntry(std::string_view bytes) const { return numbers_.contains(std::string(bytes)); }
  void Count(uint32_t entry) { ++counts_[entry]; }

  void Emit(uint32_t entry) {
    Count(entry);
    symbols_.push_back(entry);
  }

  // Emits a text in pieces of `size` bytes.
  void EmitPieces(std::string_view text, size_t size) {
    // The last piece may be shorter: 16 bytes in pieces of 6 give 6, 6 and 4. An empty text emits
    // nothing here, and the terminator that the callers add is all that stands for it.
    for (size_t at = 0; at < text.size(); at += size) {
      const std::string_view piece = text.substr(at, size);
      // A piece is refused when its first four bytes, or all bytes of a shorter one, are zeros.
      Require(piece.substr(0, 4).find_first_not_of('\0') != piece.npos, "a zero would end a text");
      Emit(Entry(piece));
    }
  }

  // Has `spell` emit each value that is no repeat, and then builds the tree.
  void Code(const Texts& values, const std::function<void(std::string_view)>& spell) {
    // A repeat adds no symbol, so its range in starts_ is empty. The spellers emit at least one
    // symbol even for an empty text, so an empty range can mean nothing else. The values a, a, b
    // with one symbol each make starts_ 0, 1, 1, 2.
    for (size_t i = 0; i < values.size(); ++i) {
      if (!rule_.repeat || i == 0 || values[i] != values[i - 1]) spell(values[i]);
      starts_.push_back(symbols_.size());
    }
    tree_ = PrefixTree(counts_, rule_.tree);
  }

  void WriteRule2(BitWriter& out) const {
    out.Bit(rule_.repeat).Varint(5, rule_.unit).Varint(5, max_length_);
    WriteOptional(out, rule_.option);
  }

  void WriteTable(BitWriter& out) const {
    format_ == Format::k1 ? WriteDataTable(out, entries_, rule_.leaves)
                          : WriteUnitTable(out, entries_, rule_.unit);
  }

  const Format format_;
  const TextRule rule_;
  const uint32_t max_length_;
  Texts entries_;
  PrefixTree tree_;

 private:
  void WriteValue(BitWriter& out, size_t index) override {
    // The bit is 1 for an empty range, and then the loop writes nothing.
    if (rule_.repeat) out.Bit(starts_[index] == starts_[index + 1]);
    for (size_t i = starts_[index]; i < starts_[index + 1]; ++i) {
      tree_.WriteSymbol(out, symbols_[i]);
    }
  }

  std::unordered_map<std::string, uint32_t> numbers_;
  std::vector<uint64_t> counts_;
  std::vector<uint32_t> symbols_;
  std::vector<size_t> starts_ = {0};  // into symbols_, for each value and then the end
};

class SymbolEncoder : public TextEncoder {
 public:
  SymbolEncoder(Format format, const Texts& values, const TextRule& rule)
      : TextEncoder(format, values, rule),
        direct_(format == Format::k1 && rule.leaves == Leaves::kDirect) {
    const bool numbers = format == Format::k1 && rule.leaves == Leaves::kNumberTable;
    // Entered first, the terminator gets number 0, which in the direct case is also its byte.
    const uint32_t terminator = Entry(std::string(numbers ? 4 : rule.unit, '\0'));
    // Without a table, the number of an entry has to be its byte.
    for (uint64_t byte = 1; direct_ && byte < 256; ++byte) Entry(LittleEndian(byte, 1));
    // Numbers take 4 bytes whatever symbol_length says. Otherwise a unit of 2 and a symbol_length
    // of 3 give pieces of 6 bytes.
    const size_t piece = direct_ ? 1 : numbers ? 4 : rule.unit * rule.symbol_length;
    Code(values, [&](std::string_view value) {
      EmitPieces(value, piece);
      Emit(terminator);
    });
  }

  void WriteHeader(BitWriter& out) const override {
    if (format_ == Format::k1) {
      out.Bit(rule_.repeat).Bit(direct_).Varint(5, max_length_);
    } else {
      WriteRule2(out);
    }
    tree_.Write(out, format_);
    // A direct symbol is its own byte, so there is no table to store.
    if (!direct_) WriteTable(out);
  }

 private:
  bool direct_;
};

class WordEncoder : public TextEncoder {
 public:
  WordEncoder(Format format, const Texts& values, const TextRule& rule)
      : TextEncoder(format, values, rule) {
    // Without values nothing would be entered; one unused entry keeps the tree and the table from
    // being empty.
    if (values.empty()) Entry(std::string(rule.leaves == Leaves::kNumberTable ? 4 : 0, '\0'));
    Code(values, [&](std::string_view value) { Emit(Entry(value)); });
  }

  void WriteHeader(BitWriter& out) const override {
    if (format_ == Format::k1) {
      out.Bit(rule_.repeat).Varint(5, max_length_);
    } else {
      WriteRule2(out);
    }
    tree_.Write(out, format_);
    WriteTable(out);
  }
};

class FrequentWordEncoder : public TextEncoder {
 public:
  FrequentWordEncoder(Format format, const Texts& values, const TextRule& rule)
      : TextEncoder(format, values, rule), separator_(LittleEndian(rule.separator, rule.unit)) {
    Require(format == Format::k2 || !(rule.repeat || rule.empty_terminator || separator_ != " "),
            "format-1 frequent words have no such switch");
    const uint32_t terminator = Entry(std::string(rule.empty_terminator ? 0 : rule.unit, '\0'));
    // This has to come before Code(): HasEntry() below goes by the finished list, and the symbols
    // that spell the list must be counted before the tree is built.
    MakeList(values);
    Code(values, [&](std::string_view value) {
      // With a blank as separator, "a b" becomes a, blank, b, terminator when separators are
      // spelled out, and a, terminator, b, terminator, terminator when joined. An empty text is a
      // lone terminator either way.
      const std::vector<std::string_view> words = Split(value);
      for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0 && !rule.joined) Emit(Entry(separator_));
        // A word in the list is one symbol; any other is spelled character by character.
        EmitPieces(words[i], HasEntry(words[i]) ? words[i].size() : rule.unit);
        if (rule.joined) Emit(terminator);
      }
      Emit(terminator);
    });
  }

  void WriteHeader(BitWriter& out) const override {
    if (format_ == Format::k1) {
      out.Varint(5, max_length_).Varint(5, rule_.option.value_or(0)).Bit(rule_.joined);
    } else {
      WriteRule2(out);
      out.Bit(rule_.joined);
      // Spelled-out separators are ordinary entries of the list, so the separator is stored apart
      // just when it is implied.
      if (rule_.joined) out.Varint(5, rule_.separator);
    }
    // The tree goes first because the words of the list are coded with it.
    tree_.Write(out, format_);
    WriteList(out);
  }

 private:
  // No word is empty: a separator that would leave one stays part of its neighbour.
  std::vector<std::string_view> Split(std::string_view text) const {
    std::vector<std::string_view> words;
    size_t start = 0;
    // The strict bound keeps a separator at the very end in the last word, so "a " stays whole. "a
    // b" with two blanks splits into "a" and " b", as the second blank stands at the start of a
    // word.
    for (size_t at = 0; at + rule_.unit < text.size(); at += rule_.unit) {
      if (at == start || text.substr(at, rule_.unit) != separator_) continue;
      words.push_back(text.substr(start, at - start));
      start = at + rule_.unit;
    }
    if (!text.empty()) words.push_back(text.substr(start));
    return words;
  }

  // The list is stored in order of length: all characters, and then the words spelled with them.
  void MakeList(const Texts& values) {
    std::unordered_map<std::string_view, int> uses;
    std::vector<std::string_view> frequent;
    Entry(separator_);
    for (size_t i = 0; i < values.size(); ++i) {
      // Code() skips repeats as well, so uses in them must not earn a word its entry.
      if (rule_.repeat && i > 0 && values[i] == values[i - 1]) continue;
      for (const std::string_view word : Split(values[i])) {
        const int count = ++uses[word];
        if (count == 1) Characters(word);
        // Testing for exactly 2 lists a recurring word once. A word of one character already has
        // its entry from its first use.
        if (count == 2 && word.size() > rule_.unit) frequent.push_back(word);
      }
    }
    // WriteList() can raise the current length but not lower it, so shorter words must come first.
    // Ties go by their bytes, which fixes the order.
    std::sort(frequent.begin(), frequent.end(), [](std::string_view a, std::string_view b) {
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const std::string_view word : frequent) Entry(word);
    // No entry is added here, which would upset the loop over entries_: the characters of a listed
    // word were entered at its first use. Entries that are not a single character are written with
    // the tree, so their characters count as uses too.
    for (const std::string& entry : entries_) {
      spellings_.push_back(Characters(entry));
      if (spellings_.back().size() == 1) continue;
      for (const uint32_t character : spellings_.back()) Count(character);
    }
  }

  std::vector<uint32_t> Characters(std::string_view word) {
    Require(word.size() % rule_.unit == 0, "a text must be a whole number of units");
    std::vector<uint32_t> characters;
    for (size_t at = 0; at < word.size(); at += rule_.unit) {
      characters.push_back(Entry(word.substr(at, rule_.unit)));
    }
    return characters;
  }

  void WriteList(BitWriter& out) const {
    out.Varint(5, entries_.size());
    if (format_ == Format::k2) {
      size_t total = 0;
      for (const auto& spelling : spellings_) total += spelling.size();
      out.Varint(5, rule_.unit).Varint(5, total);
    }
    // The length carries over from entry to entry, and a 1 raises it by one until a 0 ends the
    // step. In format 2, lengths of 1, 1 and 3 are written as 10, 0 and 110. In format 1 the
    // single characters write no length, so a first word of 3 characters gets 1110 after its
    // leading 1.
    size_t length = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
      const bool literal = spellings_[i].size() == 1;
      if (format_ == Format::k1) out.Bit(!literal);
      if (format_ == Format::k2 || !literal) {
        for (; length < spellings_[i].size(); ++length) out.Bit(true);
        out.Bit(false);
      }
      if (literal) {
        out.Bytes(entries_[i]);
      } else {
        for (const uint32_t character : spellings_[i]) tree_.WriteSymbol(out, character);
      }
    }
  }

  std::string separator_;
  std::vector<std::vector<uint32_t>> spellings_;  // of each entry
};

}  // namespace

std::unique_ptr<Encoder> MakeTextEncoder(Format format, TextCodec codec, const Texts& values,
                                         const TextRule& rule) {
  if (codec == TextCodec::kSymbol) return std::make_unique<SymbolEncoder>(format, values, rule);
  if (codec == TextCodec::kWord) return std::make_unique<WordEncoder>(format, values, rule);
  return std::make_unique<FrequentWordEncoder>(format, values, rule);
}

uint32_t DeclaredLength(const Texts& values, const TextRule& rule) {
  size_t longest = 1;
  // Whole units count: 5 bytes with a unit of 2 are 2. A max_length in the rule wins even when it
  // is shorter than the longest value.
  for (const std::string& value : values) longest = std::max(longest, value.size() / rule.unit);
  return rule.max_length.value_or(static_cast<uint32_t>(longest));
}

}  // namespace kit
