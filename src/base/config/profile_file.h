#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace jvx {

// One section of a profile file. Keys are found without regard to case.
class CProfileSection {
 public:
  // A key that is added again is listed again, and has the later value.
  void Add(std::u16string_view key, std::u16string_view value);

  const std::vector<std::u16string>& GetKeyNames() const { return key_names_; }
  std::optional<std::u16string_view> GetValue(std::u16string_view key) const;
  // "key=value" for each of the key names.
  std::vector<std::u16string> GetSectionLines() const;

 private:
  std::vector<std::u16string> key_names_;
  std::unordered_map<std::u16string, std::u16string> values_;  // by upper-case key
};

// The content of a profile file. Sections are found without regard to case.
class CProfileFile {
 public:
  // Passes over malformed lines. Throws CFileException when the file cannot be read.
  static CProfileFile Parse(std::u16string_view path);

  // Starts a section, in place of an earlier one of that name. The name is listed again.
  CProfileSection& AddSection(std::u16string_view name);

  const std::vector<std::u16string>& GetSectionNames() const { return section_names_; }
  const CProfileSection* FindSection(std::u16string_view name) const;

 private:
  std::vector<std::u16string> section_names_;
  std::unordered_map<std::u16string, CProfileSection> sections_;  // by upper-case name
};

}  // namespace jvx
