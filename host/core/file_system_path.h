#pragma once

#include <string>
#include <string_view>

// A Windows path, with either separator. The views it gives last until it changes.
class FileSystemPath {
 public:
  FileSystemPath() = default;
  explicit FileSystemPath(std::u16string_view path) : path_(path) {}
  FileSystemPath(std::u16string_view folder, std::u16string_view file) : path_(folder) {
    AppendFile(file);
  }

  const std::u16string& text() const { return path_; }

  // Of "Z:\data\a.b.jvx": "Z:\data", "a.b.jvx", "a.b" and ".jvx". A root keeps its separator.
  std::u16string_view GetPath() const;
  std::u16string_view GetFile() const;
  std::u16string_view GetBaseName() const;
  std::u16string_view GetExtension() const;

  // Adds one component.
  FileSystemPath& AppendFile(std::u16string_view file);
  // Replaces what GetExtension gives; `extension` has its full stop.
  FileSystemPath& SetExtension(std::u16string_view extension);

  // Whether both spell one absolute path, without regard to case.
  bool IsEqual(const FileSystemPath& other) const;

  bool Exists() const;
  bool IsFile() const;
  bool IsDirectory() const;

 private:
  std::u16string path_;
};
