// Profile files: "[section]" headers and "key=value" lines that end in CR LF. Section names and
// keys are found without regard to case.
//
// Any thread may read. A file is parsed once and kept in a cache of the process until its
// last-write time changes. Nothing is reported: a file that cannot be read has no sections.
//
// Results are cut to what a buffer of `size` units would hold: a text with its terminator, or a
// list with a terminator after each text and one more at the end.

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace jvx {

inline constexpr size_t kProfileValueSize = 260;

std::u16string ReadProfileString(std::u16string_view path, std::u16string_view section,
                                 std::u16string_view key, std::u16string_view default_text = {},
                                 size_t size = kProfileValueSize);

// "key=value" for each key line of the section, in file order.
std::vector<std::u16string> ReadProfileSection(std::u16string_view path,
                                               std::u16string_view section, size_t size);

// In file order, as they are spelled there, and as often as they occur.
std::vector<std::u16string> ReadProfileSectionNames(std::u16string_view path, size_t size);
std::vector<std::u16string> ReadProfileKeyNames(std::u16string_view path,
                                                std::u16string_view section, size_t size);

}  // namespace jvx
