#pragma once

#include <string>
#include <vector>

namespace kit {

enum class TextEncoding { kCodePage1252, kUtf8WithMark };

// The bytes of a text file with these lines, given in UTF-8, each ended by CR LF.
std::string TextFile(const std::vector<std::string>& lines,
                     TextEncoding encoding = TextEncoding::kCodePage1252);

struct ProfileSection {
  std::string name;
  std::vector<std::string> lines;  // "key=value"
};

// Profile({{"General", {"Levels=2"}}, {"Level0", {"File=a.rt"}}})
std::string Profile(const std::vector<ProfileSection>& sections,
                    TextEncoding encoding = TextEncoding::kCodePage1252);

}  // namespace kit
