// Lets a workspace open one table that lies in a subfolder of its folder, for as long as the grant
// lives, as a network dataset opens the tables that its description names in its data folder. A
// name that a host passes names a table of the folder itself, and nothing else; the description
// is the network's own, and may name a table of any folder.

#pragma once

#include <string_view>

#include "host/core/file_system_path.h"

namespace jvx {

class JVXWorkspaceFactory;

// Made on the stack of the call that opens the table, and held by its thread alone: a workspace
// that another thread opens a table of meanwhile is granted nothing.
class [[nodiscard]] SubfolderTableGrant {
 public:
  // `name` is relative to `folder`.
  SubfolderTableGrant(const JVXWorkspaceFactory& factory, std::u16string_view folder,
                      std::u16string_view name);
  ~SubfolderTableGrant();
  SubfolderTableGrant(const SubfolderTableGrant&) = delete;
  SubfolderTableGrant& operator=(const SubfolderTableGrant&) = delete;

  // Whether a grant of this thread lets a workspace of `folder` made by `factory` open `name`.
  static bool Admits(const JVXWorkspaceFactory& factory, std::u16string_view folder,
                     std::u16string_view name);

 private:
  const JVXWorkspaceFactory& factory_;
  const FileSystemPath table_;
  const SubfolderTableGrant* const previous_;
};

}  // namespace jvx
