#include "netdataset/source_tables.h"

#include "base/text/compare.h"
#include "host/core/file_system_path.h"
#include "plugin/file_names.h"

namespace jvx {

std::u16string_view PathBelowFolder(std::u16string_view href, std::u16string_view folder) {
  while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) {
    folder.remove_suffix(1);
  }
  if (folder.empty() || href.size() <= folder.size() + 1) return href;
  const char16_t separator = href[folder.size()];
  if (separator != u'\\' && separator != u'/') return href;
  if (!EqualsNoCase(href.substr(0, folder.size()), folder)) return href;
  return href.substr(folder.size() + 1);
}

SourceTableName SplitSourcePath(std::u16string_view href, std::u16string_view description_folder) {
  FileSystemPath path(href);
  if (EqualsNoCase(path.GetExtension(), u".tpc")) path.SetExtension(u".rdc");
  SourceTableName name;
  name.base = path.GetBaseName();
  const std::u16string_view below = PathBelowFolder(path.text(), description_folder);
  // A way round through a parent step is no name of the folder that a workspace takes, and its
  // table is named by its own folder, as one elsewhere is.
  if (below.size() != path.text().size() && IsNameWithinFolder(below)) {
    name.folder = description_folder;
    name.table = below;
  } else {
    name.folder = path.GetPath();
    name.table = path.GetFile();
  }
  return name;
}

}  // namespace jvx
