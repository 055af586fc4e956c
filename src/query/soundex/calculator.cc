#include "query/soundex/calculator.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/text/case_mapping.h"
#include "storage/stream/bit_reader.h"

namespace jvx::St_Sndx {
namespace {

// Writes from the most significant bit down, and drops what the buffer has no room for.
class CBitContainer {
 public:
  explicit CBitContainer(std::span<uint8_t> buffer) : buffer_(buffer) {
    std::ranges::fill(buffer_, 0);
  }

  void Write(uint32_t code, uint32_t bits) {
    for (; bits > 0 && used_ < buffer_.size() * 8; ++used_) {
      buffer_[used_ / 8] |= (code >> --bits & 1) << (7 - used_ % 8);
    }
  }
  size_t byte_count() const { return BytesForBits(used_); }

 private:
  std::span<uint8_t> buffer_;
  size_t used_ = 0;
};

// Texts are matched unit by unit: each half of a surrogate pair is a character of its own, as in
// the keys that index files hold.
struct Match {
  uint32_t code;
  size_t units;
};

std::optional<Match> LongestMatch(const QAutomata::CGramTreeNode& root, std::u16string_view text) {
  std::optional<Match> match;
  if (const auto code = root.GetCode()) match = {*code, 1};
  const QAutomata::CGramTreeNode* node = &root;
  for (size_t at = 0; at < text.size() && (node = node->FindChild(text[at]));) {
    ++at;
    if (const auto code = node->GetCode()) match = {*code, at};
  }
  return match;
}

// The units of the run of the unit that starts `text`.
size_t RunOfFirstUnit(std::u16string_view text) {
  return std::min(text.find_first_not_of(text.front()), text.size());
}

// Takes what the rule reads off the front of `rest`.
bool Apply(const CSndxRule& rule, std::u16string_view& rest, CBitContainer& output) {
  constexpr int64_t kNoCode = -1;
  int64_t last_code = kNoCode;
  for (uint32_t written = 0, matches = 0; written < rule.count && !rest.empty(); ++matches) {
    if (const auto separator =
            rule.separators ? LongestMatch(*rule.separators, rest) : std::nullopt) {
      rest.remove_prefix(separator->units);
      last_code = kNoCode;
      continue;
    }
    const std::optional<Match> match = LongestMatch(rule.codes, rest);
    if (!match) return false;
    if (rule.advance) {
      const bool collapses = rule.collapse && match->units == 1;
      rest.remove_prefix(collapses ? RunOfFirstUnit(rest) : match->units);
    }
    if (matches >= rule.skip && !(rule.suppress_repeats && match->code == last_code)) {
      output.Write(match->code, rule.bits);
      ++written;
    }
    last_code = match->code;
  }
  return true;
}

}  // namespace

CSndxVLCalcEx::CSndxVLCalcEx() : desc_(GetSndxDescCache().Find(u"CENSUS-32")) {}

std::optional<size_t> CSndxVLCalcEx::Calc(std::u16string_view text,
                                          std::span<uint8_t> buffer) const {
  CBitContainer output(buffer);
  for (const CSndxRule& rule : desc_->rules) {
    if (!Apply(rule, text, output)) return std::nullopt;
  }
  return output.byte_count();
}

std::optional<uint32_t> CSndxVLCalcEx::CalcKey(std::u16string_view text) const {
  std::array<uint8_t, 4> code;
  if (!Calc(text, code)) return std::nullopt;
  uint32_t key = 0;
  for (const uint8_t byte : code) key = key << 8 | byte;
  return GetWidthCode() == WidthCode::k16Bits ? key >> 16 : key;
}

std::optional<size_t> CSndxVLCalc::Calc(std::u16string_view text, std::span<uint8_t> buffer) const {
  constexpr size_t kMaxUnits = 1023;
  const std::u16string upper = ToUpper(text);
  return CSndxVLCalcEx::Calc(std::u16string_view(upper).substr(0, kMaxUnits), buffer);
}

}  // namespace jvx::St_Sndx
