#include "base/config/profile_file.h"

#include <array>

#include "base/file/text_file.h"
#include "base/text/case_mapping.h"
#include "base/text/tokens.h"
#include "base/utf16.h"

namespace jvx {
namespace {

// A longer line comes in pieces, and each piece counts as a line.
constexpr size_t kMaxLineUnits = 1022;

class CProfileFileParser {
 public:
  explicit CProfileFileParser(CProfileFile& target) : target_(target) {}

  void ParseLine(std::u16string_view line) {
    line = TrimLeft(line);
    if (line.starts_with(u';')) return;
    if (line.starts_with(u'[')) {
      const size_t end = line.find(u']');
      section_ = end == line.npos ? nullptr : &target_.AddSection(Trim(line.substr(1, end - 1)));
    } else if (const size_t equals = line.find(u'='); section_ && equals != line.npos) {
      section_->Add(TrimRight(line.substr(0, equals)), Trim(line.substr(equals + 1)));
    }
  }

 private:
  CProfileFile& target_;
  CProfileSection* section_ = nullptr;  // none before the first header and after a broken one
};

}  // namespace

void CProfileSection::Add(std::u16string_view key, std::u16string_view value) {
  key_names_.emplace_back(key);
  values_[ToUpperInvariant(key)] = value;
}

std::optional<std::u16string_view> CProfileSection::GetValue(std::u16string_view key) const {
  const auto found = values_.find(ToUpperInvariant(key));
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

std::vector<std::u16string> CProfileSection::GetSectionLines() const {
  std::vector<std::u16string> lines;
  for (const std::u16string& key : key_names_) lines.push_back((key + u'=').append(*GetValue(key)));
  return lines;
}

CProfileFile CProfileFile::Parse(std::u16string_view path) {
  CStStdioFile file;
  file.Open(path, kOpenForReading | OpenFlags::kText);
  CProfileFile content;
  CProfileFileParser parser(content);
  std::array<char16_t, kMaxLineUnits + 1> buffer;
  while (const auto line = file.ReadString(buffer)) parser.ParseLine(CutAtTerminator(*line));
  return content;
}

CProfileSection& CProfileFile::AddSection(std::u16string_view name) {
  section_names_.emplace_back(name);
  return sections_[ToUpperInvariant(name)] = {};
}

const CProfileSection* CProfileFile::FindSection(std::u16string_view name) const {
  const auto found = sections_.find(ToUpperInvariant(name));
  return found == sections_.end() ? nullptr : &found->second;
}

}  // namespace jvx
