/*
 * Flattens profile sections into header and key lines, ends each with CR LF and encodes the whole
 * text at once: UTF-8 gets a byte order mark in front, while code page 1252 throws if it lacks a
 * character.
 */
#include "kit/profile.h"

#include "kit/table/code_page.h"

namespace kit {

std::string TextFile(const std::vector<std::string>& lines, TextEncoding encoding) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  if (encoding == TextEncoding::kUtf8WithMark) return "\xEF\xBB\xBF" + text;
  return InCodePage(text, CodePage::kWindows1252);
}

std::string Profile(const std::vector<ProfileSection>& sections, TextEncoding encoding) {
  std::vector<std::string> lines;
  for (const ProfileSection& section : sections) {
    lines.push_back("[" + section.name + "]");
    lines.insert(lines.end(), section.lines.begin(), section.lines.end());
  }
  return TextFile(lines, encoding);
}

}  // namespace kit
