// Windows paths over a POSIX file system.
//
// Drive Z: is "/", and there is no other drive or share. Both '\' and '/' separate components. A
// component that does not exist as it is spelled stands for one that differs only in case.
//
// Every POSIX name has a Windows spelling that leads back to it: a byte that is no UTF-8 becomes a
// lone surrogate from U+DC80 up, and a backslash becomes U+F05C.

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

inline constexpr size_t MAX_PATH = 260;

// "/tmp/a" is "Z:\tmp\a". A relative path is taken from the working folder.
std::u16string ToWindowsPath(std::string_view posix_path);
// The absolute POSIX path that the file calls use for `path`, whether or not it exists. Empty,
// with the last error set, for an empty path or one that is not on drive Z:.
std::optional<std::string> ToPosixPath(std::u16string_view path);
// The POSIX spelling of a path from the root of drive Z: without "." or ".." steps, which is its
// own full name, as it is spelled and without looking at the disk; empty for any other path.
// Where that spelling exists, ToPosixPath answers with it.
std::optional<std::string> PlainPosixPath(std::u16string_view path);

// One name within a folder, in its other spelling.
std::u16string ToWindowsName(std::string_view posix_name);
std::string ToPosixName(std::u16string_view name);

// The absolute form, with '\' throughout and without "." and ".." steps. Works on the text alone.
// Empty for an empty path.
std::optional<std::u16string> GetFullPathNameW(std::u16string_view path);

// The end of `path` from its last component on. A trailing separator belongs to that component.
std::u16string_view PathFindFileNameW(std::u16string_view path);

// The form in which file and registry names are compared and sorted: upper case, unit for unit.
std::u16string CaselessName(std::u16string_view name);

// The file of the program or shared library that contains `address`; for null, of the program.
std::optional<std::u16string> GetModuleFileNameW(const void* address = nullptr);
