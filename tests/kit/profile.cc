#include "kit/profile.h"

#include <unicode/ucnv.h>

#include <stdexcept>

namespace kit {

std::string TextFile(const std::vector<std::string>& lines, TextEncoding encoding) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  if (encoding == TextEncoding::kUtf8WithMark) return "\xEF\xBB\xBF" + text;

  std::string bytes(text.size(), '\0');
  const auto size = static_cast<int32_t>(text.size());
  UErrorCode status = U_ZERO_ERROR;
  bytes.resize(ucnv_convert("cp1252", "utf-8", bytes.data(), size, text.data(), size, &status));
  if (U_FAILURE(status)) throw std::runtime_error(u_errorName(status));
  return bytes;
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
