// How a network dataset names the tables of its description to the host, whose workspaces open a
// table of a folder by a name of the form "file:base".

#pragma once

#include <string>
#include <string_view>

namespace jvx {

struct SourceTableName {
  std::u16string folder;
  std::u16string table;  // relative to `folder`; may name a subfolder
  std::u16string base;   // the file name without folder and extension
};

// An href inside the description's folder is named relative to it, also in a subfolder of it; any
// other, and one that passes through a parent step, by its own folder.
// A ".tpc" level file stands for its ".rdc" table.
SourceTableName SplitSourcePath(std::u16string_view href, std::u16string_view description_folder);

// `href` without the leading `folder` and its separator, when it starts with them (case ignored);
// else all of it.
std::u16string_view PathBelowFolder(std::u16string_view href, std::u16string_view folder);

}  // namespace jvx
