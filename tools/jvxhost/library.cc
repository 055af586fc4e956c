/*
 * Builds the library's path from the running program's module name, converted from Windows to
 * POSIX form.
 */
#include "tools/jvxhost/library.h"

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "platform/path.h"

namespace jvxhost {

std::string LibraryBesideProgram() {
  const std::optional<std::u16string> program = GetModuleFileNameW();
  const std::optional<std::string> path = program ? ToPosixPath(*program) : std::nullopt;
  // Empty if either the name lookup or its conversion gave none.
  if (!path) throw std::runtime_error("cannot find the program's own folder");
  return (std::filesystem::path(*path).parent_path() / "libjvx.so").string();
}

}  // namespace jvxhost
