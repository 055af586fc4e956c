// The registry: one tree for the process, held in memory and empty at the start. Any thread may use
// it. Names are compared without regard to case, and '\' separates the keys of a path.

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class RegistryRoot : uint32_t {
  kClassesRoot = 0x80000000,
  kCurrentUser = 0x80000001,
  kLocalMachine = 0x80000002,
  kUsers = 0x80000003,
  kCurrentConfig = 0x80000005,
};

// Setting and deleting a key's values needs kReadWrite.
enum class RegistryAccess : uint8_t { kRead, kReadWrite };

enum class RegistryType : uint32_t {
  kString = 1,
  kExpandString = 2,
  kBinary = 3,
  kDword = 4,
  kMultiString = 7,
};

struct RegistryValue {
  static RegistryValue String(std::u16string_view text);  // stored with a terminator
  static RegistryValue Dword(uint32_t number);

  // The units before the first zero, if there is one. Empty unless this is one of the three string
  // types and holds whole units.
  std::optional<std::u16string> AsString() const;
  std::optional<uint32_t> AsDword() const;

  RegistryType type = RegistryType::kBinary;
  std::vector<uint8_t> bytes;
};

// An open key. Once the key has been deleted it is empty and refuses every change.
class RegistryKey {
 public:
  explicit RegistryKey(RegistryRoot root);

  // An empty path is this key again.
  std::optional<RegistryKey> Open(std::u16string_view path,
                                  RegistryAccess access = RegistryAccess::kRead) const;
  // Opens the key, after making those on the path that are missing.
  std::optional<RegistryKey> Create(std::u16string_view path,
                                    RegistryAccess access = RegistryAccess::kReadWrite) const;
  // Refuses a key that has subkeys.
  bool DeleteKey(std::u16string_view path) const;
  bool DeleteTree(std::u16string_view path) const;

  // The empty name is the key's default value.
  std::optional<RegistryValue> QueryValue(std::u16string_view name) const;
  bool SetValue(std::u16string_view name, RegistryValue value) const;
  bool DeleteValue(std::u16string_view name) const;

  // Both are sorted, and spelled as they were first written.
  std::vector<std::u16string> SubKeyNames() const;
  std::vector<std::u16string> ValueNames() const;

  struct Node;

 private:
  RegistryKey(std::shared_ptr<Node> node, RegistryAccess access);

  std::shared_ptr<Node> node_;
  RegistryAccess access_;
};

// Empties all five roots.
void ClearRegistry();

// Several versions of the host can be installed side by side, each with its own key in place of
// SOFTWARE\WEXO. The host names the current one; until it does, that key stands for itself.
inline constexpr std::u16string_view kHostVendorKey = u"SOFTWARE\\WEXO";
void SetInstallationKey(std::u16string_view path);

struct MappedKeyPath {
  std::u16string path;  // cut to 255 units
  bool redirected = false;
};

// Redirects a path that begins with kHostVendorKey, after an optional '\', into the current
// installation's key.
MappedKeyPath MapRegistryRoot(std::u16string_view path);
