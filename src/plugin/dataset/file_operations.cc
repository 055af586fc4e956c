// The dataset's files: their size, and copying, renaming and deleting them.

#include <vector>

#include "base/text/compare.h"
#include "com/host_objects.h"
#include "host/api/errors.h"
#include "host/api/workspace.h"
#include "host/core/files.h"
#include "host/core/services.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "plugin/dataset/dataset_helper.h"
#include "plugin/dataset/file_set.h"
#include "plugin/file_names.h"
#include "plugin/workspace/recognition.h"

namespace jvx {
namespace {

// The files whose sizes make the dataset's.
constexpr std::u16string_view kSizedExtensions[] = {
    kTableExtension,     kSpatialIndexExtension,
    kTableDataExtension, kIndexDescriptionExtension,
    kNetworkExtension,   kProjectionContainerExtension,
    kProjectionExtension};

[[noreturn]] void ThrowFileAccess() { ThrowChainedError(kErrorFileAccess, IDataset::kIid); }

bool IsThere(const FileSystemPath& path) { return AttributesOfPresent(path).has_value(); }

// The dataset's files are named by what precedes ".jvx" in the table's path.
struct FileSet {
  std::u16string base;  // "Z:\data\roads"

  FileSystemPath With(std::u16string_view extension) const {
    return FileSystemPath(base + std::u16string(extension));
  }
  FileSystemPath Table() const { return With(kTableExtension); }
  FileSystemPath Metadata() const {
    return With(std::u16string(kTableExtension) + std::u16string(kMetadataExtension));
  }
  FileSystemPath TableProjection() const {
    return With(std::u16string(kTableExtension) + std::u16string(kProjectionExtension));
  }
};

FileSet FileSetOf(const FileSystemPath& table) {
  const std::u16string& text = table.text();
  return {text.substr(0, text.size() - kTableExtension.size())};
}

// `name` without a ".jvx" that ends it.
std::u16string_view BaseNameOf(std::u16string_view name) {
  if (HasExtension(name, kTableExtension)) name.remove_suffix(kTableExtension.size());
  if (name.empty()) ThrowComError(E_INVALIDARG);
  return name;
}

// Renames files and undoes the renames unless told that all went well.
class RenameSteps {
 public:
  RenameSteps() = default;
  RenameSteps(const RenameSteps&) = delete;
  RenameSteps& operator=(const RenameSteps&) = delete;
  ~RenameSteps() {
    for (auto step = done_.rbegin(); step != done_.rend(); ++step) {
      MoveFileW(step->second.text(), step->first.text());
    }
  }

  bool Rename(const FileSystemPath& from, const FileSystemPath& to) {
    if (!MoveFileW(from.text(), to.text())) return false;
    done_.emplace_back(from, to);
    return true;
  }
  void Keep() { done_.clear(); }

 private:
  std::vector<std::pair<FileSystemPath, FileSystemPath>> done_;
};

// Deletes the files copied so far, which were new, unless told that all went well.
class CopySteps {
 public:
  CopySteps() = default;
  CopySteps(const CopySteps&) = delete;
  CopySteps& operator=(const CopySteps&) = delete;
  ~CopySteps() {
    for (const FileSystemPath& file : done_) DeleteFileW(file.text());
  }

  bool Copy(const FileSystemPath& from, const FileSystemPath& to) {
    if (!File::Copy(from, to)) return false;
    done_.push_back(to);
    return true;
  }
  void Keep() { done_.clear(); }

 private:
  std::vector<FileSystemPath> done_;
};

}  // namespace

void JVXDatasetHelper::CheckFileOperation() {
  // Such a dataset shares its name with a table, whose files these would be.
  if (HasExtension(path_.text(), kTimedDataExtension)) ThrowFileAccess();
  OpenSchema();
}

HRESULT JVXDatasetHelper::GetFilePath(BSTR* out) { return HandOut(out, path_.text()); }

HRESULT JVXDatasetHelper::GetFileSize(uint32_t* out) {
  return Answer(out, [&] {
    // A file counts as far as it can be read: one that cannot be opened for shared reading, as
    // one that another handle holds alone, counts nothing.
    uint32_t total = 0;
    for (const std::u16string_view extension : kSizedExtensions) {
      const FileHandle file =
          CreateFileW(FileSystemPath(path_).SetExtension(extension).text(),
                      {.access = FileAccess::kRead, .share = FileAccess::kRead});
      if (!file) continue;
      const std::optional<uint64_t> size = SetFilePointer(file, 0, SeekOrigin::kEnd);
      if (size) total += static_cast<uint32_t>(*size);
    }
    return total;
  });
}

HRESULT JVXDatasetHelper::CanCopy(VARIANT_BOOL* out) { return HandOut(out, true); }

HRESULT JVXDatasetHelper::CanDelete(VARIANT_BOOL* out) {
  return Answer(out, [&] { return !File::IsReadOnly(path_); });
}

HRESULT JVXDatasetHelper::CanRename(VARIANT_BOOL* out) { return CanDelete(out); }

HRESULT JVXDatasetHelper::Copy(LPCOLESTR new_name, IWorkspace* target) {
  if (TextOf(new_name).empty() || !target) return E_POINTER;
  return Guard([&] {
    const std::u16string_view name = BaseNameOf(CheckNewName(new_name));
    WorkspaceType type = WorkspaceType::kLocalDatabase;
    Bstr folder;
    if (FAILED(target->GetWorkspaceType(&type)) || type != WorkspaceType::kFileSystem ||
        FAILED(target->GetPath(folder.Put())) || folder.view().empty()) {
      ThrowChainedError(kErrorWrongWorkspaceType, IDataset::kIid);
    }
    CheckFileOperation();

    const FileSet source = FileSetOf(path_);
    const FileSet copy = {FileSystemPath(folder.view(), name).text()};

    // Files of that name are the dataset's own or another's: refuse before anything is written.
    for (const std::u16string_view extension : kTableFileExtensions) {
      if (IsThere(copy.With(extension))) ThrowFileAccess();
    }
    if (IsThere(copy.With(kIndexFolderExtension))) ThrowFileAccess();

    CopySteps steps;
    for (const std::u16string_view extension : kTableFileExtensions) {
      const FileSystemPath from = source.With(extension);
      if (!IsThere(from)) continue;
      // Only the table itself must be there; the companions serve it.
      if (!steps.Copy(from, copy.With(extension)) && extension == kTableExtension) {
        ThrowFileAccess();
      }
    }
    TransferCompanion(source.Table(), copy.Table(), kIndexFolderExtension,
                      kIndexDescriptionExtension, Transfer::kCopy);
    steps.Keep();

    if (source.Metadata().Exists()) File::Copy(source.Metadata(), copy.Metadata());
    if (source.TableProjection().Exists()) {
      File::Copy(source.TableProjection(), copy.TableProjection());
    } else if (const FileSystemPath plain = source.With(kProjectionExtension); plain.Exists()) {
      File::Copy(plain, copy.TableProjection());
    }
    return S_OK;
  });
}

HRESULT JVXDatasetHelper::Delete() {
  return Guard([&] {
    CheckFileOperation();
    const FileSet files = FileSetOf(path_);
    CloseDatasetEngine();
    // A table that is still in use, as by a cursor, cannot be deleted.
    if (IsThere(files.Table()) && !DeleteFileW(files.Table().text())) {
      EnsureDatasetOpen();
      ThrowFileAccess();
    }
    deleted_ = true;
    for (const std::u16string_view extension : kTableFileExtensions) {
      if (extension != kTableExtension) DeleteFileW(files.With(extension).text());
    }
    if (const FileSystemPath index = files.With(kIndexFolderExtension); index.IsDirectory()) {
      File::DeleteDirectory(index);
    }
    DeleteFileW(files.Metadata().text());
    DeleteFileW(files.TableProjection().text());
    return S_OK;
  });
}

HRESULT JVXDatasetHelper::Rename(LPCOLESTR new_name, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (TextOf(new_name).empty()) return E_POINTER;
  return Guard([&] {
    const std::u16string name(BaseNameOf(CheckNewName(new_name)));
    CheckFileOperation();

    const FileSet source = FileSetOf(path_);
    const FileSet target = {FileSystemPath(FileSystemPath(source.base).GetPath(), name).text()};
    const std::u16string old_file(source.Table().GetFile());
    const std::u16string new_file(target.Table().GetFile());
    // A name that differs in case alone names the same files.
    const bool same_files = target.Table().IsEqual(source.Table());

    // What would be overwritten is another dataset's: refuse before anything moves.
    std::vector<std::u16string_view> present;
    for (const std::u16string_view extension : kTableFileExtensions) {
      if (!IsThere(source.With(extension))) continue;
      if (!same_files && IsThere(target.With(extension))) ThrowFileAccess();
      present.push_back(extension);
    }

    CloseDatasetEngine();
    // The steps are undone, when one fails, before the table opens again.
    const bool renamed = [&] {
      RenameSteps steps;
      for (const std::u16string_view extension : present) {
        if (!steps.Rename(source.With(extension), target.With(extension))) return false;
      }
      try {
        TransferCompanion(source.Table(), target.Table(), kIndexFolderExtension,
                          kIndexDescriptionExtension, Transfer::kRename);
      } catch (const ComError&) {
        return false;
      }
      steps.Keep();
      return true;
    }();
    if (!renamed) {
      EnsureDatasetOpen();
      ThrowFileAccess();
    }

    // Network descriptions beside the table name its file.
    const std::u16string folder(FileSystemPath(source.base).GetPath());
    for (const std::u16string& description : ListByExtension(folder, kNetworkExtension)) {
      try {
        RewriteDescriptionFile(FileSystemPath(folder, description), old_file, new_file);
      } catch (const ComError&) {
        // Another dataset's description; the renamed table does not depend on it.
      }
    }
    MoveFileW(source.Metadata().text(), target.Metadata().text());
    MoveFileW(source.TableProjection().text(), target.TableProjection().text());

    name_ = new_file;
    path_ = target.Table();
    EnsureDatasetOpen();
    return HandOut(out, new_file);
  });
}

}  // namespace jvx
