#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/file/std_file.h"
#include "base/text/named_converter.h"

namespace jvx {

// A text file: UTF-8 when it starts with a byte-order mark, else code page 1252. Only CR LF ends a
// line. Bad bytes are read as '?' or U+FFFD; a failure of the file is thrown as CFileException.
class CStStdioFile {
 public:
  // A file that is created or emptied for writing gets the mark.
  void Open(std::u16string_view name, OpenFlags flags);

  // The next line, in which a LF stands for the line end, terminated in `buffer`. A line that does
  // not fit comes in pieces. Nothing at the end of the file.
  std::optional<std::u16string_view> ReadString(std::span<char16_t> buffer);
  // The next line, whole and without its end.
  std::optional<std::u16string> ReadString();
  // Writes each LF as CR LF.
  void WriteString(std::u16string_view text);

  // Bytes, as they are.
  uint32_t Read(std::span<uint8_t> buffer) { return file_.Read(buffer); }
  void Write(std::span<const uint8_t> bytes) { file_.Write(bytes); }

  // To the start of the text, which is behind the mark.
  void SeekToBegin();
  void SeekToEnd();
  void Flush() { file_.Flush(); }
  void Abort() { file_.Abort(); }
  void Close() { file_.Close(); }

 private:
  // What has been taken from the file but not handed out.
  struct Pending {
    std::optional<uint8_t> byte;  // broke off a UTF-8 sequence
    std::optional<char16_t> low_surrogate;
    std::optional<char16_t> unit;  // followed a CR that filled the buffer
  };

  bool StartsWithMark();
  std::optional<uint8_t> ReadByte();
  std::optional<char16_t> ReadUnit();

  CMyStdCachedFile file_;
  CStlocConv converter_;
  bool utf8_ = true;
  Pending pending_;
};

}  // namespace jvx
