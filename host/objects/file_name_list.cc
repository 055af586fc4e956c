/*
 * Walks a list of folder entries read once at construction, and lets the caller remove the entry
 * it was just given, so that Names returns the remainder.
 */
#include "host/objects/file_name_list.h"

#include "platform/com/calls.h"

namespace host {

// A folder that cannot be listed gives an empty list.
FileNameList::FileNameList(std::u16string_view folder)
    : entries_(ListFolder(folder).value_or(std::vector<FileInfo>())) {}

std::vector<std::u16string> FileNameList::Names() const {
  std::vector<std::u16string> names;
  for (const FileInfo& entry : entries_) names.push_back(entry.name);
  return names;
}

HRESULT FileNameList::Reset() {
  next_ = 0;
  has_current_ = false;
  return S_OK;
}

HRESULT FileNameList::Next(BSTR* out) {
  // A null `out` does not move the position.
  has_current_ = out && next_ < entries_.size();
  return has_current_ ? HandOut(out, entries_[next_++].name) : HandOutNull(out, S_FALSE);
}

HRESULT FileNameList::IsDirectory(VARIANT_BOOL* out) {
  return has_current_ ? HandOut(out, entries_[next_ - 1].is_folder()) : E_UNEXPECTED;
}

HRESULT FileNameList::Remove() {
  // Clearing the flag makes a second Remove fail until Next gives another entry.
  if (!std::exchange(has_current_, false)) return E_UNEXPECTED;
  // With a, b, c and b just given, `next_` goes from 2 to 1, so c follows.
  entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(--next_));
  return S_OK;
}

}  // namespace host
