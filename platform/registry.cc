#include "platform/registry.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/path.h"

// Both maps go by CaselessName.
struct RegistryKey::Node {
  std::u16string name;
  std::map<std::u16string, std::shared_ptr<Node>> keys;
  std::map<std::u16string, std::pair<std::u16string, RegistryValue>> values;
  bool deleted = false;
};

namespace {

using Node = RegistryKey::Node;

constexpr size_t kMaxMappedPathUnits = 255;

struct Registry {
  std::mutex mutex;  // guards every node too
  std::map<RegistryRoot, std::shared_ptr<Node>> roots;
  std::u16string installation_key{kHostVendorKey};
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

std::unique_lock<std::mutex> Lock() { return std::unique_lock(TheRegistry().mutex); }

enum class IfMissing { kFail, kCreate };

std::shared_ptr<Node> Walk(std::shared_ptr<Node> node, std::u16string_view path,
                           IfMissing if_missing) {
  if (node->deleted) return nullptr;
  while (!path.empty()) {
    const std::u16string_view name = path.substr(0, path.find(u'\\'));
    path.remove_prefix(std::min(name.size() + 1, path.size()));
    if (name.empty()) continue;
    const std::u16string key = CaselessName(name);
    if (!node->keys.contains(key)) {
      if (if_missing == IfMissing::kFail) return nullptr;
      auto child = std::make_shared<Node>();
      child->name = name;
      node->keys.emplace(key, std::move(child));
    }
    node = node->keys.at(key);
  }
  return node;
}

void Empty(Node& node) {
  for (const auto& [key, child] : node.keys) {
    Empty(*child);
    child->deleted = true;
  }
  node.keys.clear();
  node.values.clear();
}

bool Delete(const std::shared_ptr<Node>& start, std::u16string_view path, bool with_subkeys) {
  const auto lock = Lock();
  path = path.substr(0, path.find_last_not_of(u'\\') + 1);
  const std::shared_ptr<Node> node = Walk(start, path, IfMissing::kFail);
  if (!node || node == start || (!with_subkeys && !node->keys.empty())) return false;
  Empty(*node);
  node->deleted = true;
  const std::u16string_view parent = path.substr(0, path.rfind(u'\\') + 1);
  Walk(start, parent, IfMissing::kFail)->keys.erase(CaselessName(node->name));
  return true;
}

}  // namespace

RegistryValue RegistryValue::String(std::u16string_view text) {
  std::vector<uint8_t> bytes;
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  bytes.resize(bytes.size() + sizeof(char16_t));
  return {RegistryType::kString, std::move(bytes)};
}

RegistryValue RegistryValue::Dword(uint32_t number) {
  std::vector<uint8_t> bytes(sizeof number);
  std::memcpy(bytes.data(), &number, sizeof number);
  return {RegistryType::kDword, std::move(bytes)};
}

std::optional<std::u16string> RegistryValue::AsString() const {
  const bool is_string = type == RegistryType::kString || type == RegistryType::kExpandString ||
                         type == RegistryType::kMultiString;
  if (!is_string || bytes.size() % 2 != 0) return std::nullopt;
  std::u16string text;
  for (size_t i = 0; i < bytes.size() && (bytes[i] || bytes[i + 1]); i += 2) {
    text += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
  }
  return text;
}

std::optional<uint32_t> RegistryValue::AsDword() const {
  uint32_t number;
  if (type != RegistryType::kDword || bytes.size() != sizeof number) return std::nullopt;
  std::memcpy(&number, bytes.data(), sizeof number);
  return number;
}

RegistryKey::RegistryKey(RegistryRoot root) : access_(RegistryAccess::kReadWrite) {
  const auto lock = Lock();
  std::shared_ptr<Node>& node = TheRegistry().roots[root];
  if (!node) node = std::make_shared<Node>();
  node_ = node;
}

RegistryKey::RegistryKey(std::shared_ptr<Node> node, RegistryAccess access)
    : node_(std::move(node)), access_(access) {}

std::optional<RegistryKey> RegistryKey::Open(std::u16string_view path,
                                             RegistryAccess access) const {
  const auto lock = Lock();
  if (auto node = Walk(node_, path, IfMissing::kFail)) return RegistryKey(std::move(node), access);
  return std::nullopt;
}

std::optional<RegistryKey> RegistryKey::Create(std::u16string_view path,
                                               RegistryAccess access) const {
  const auto lock = Lock();
  if (auto node = Walk(node_, path, IfMissing::kCreate)) {
    return RegistryKey(std::move(node), access);
  }
  return std::nullopt;
}

bool RegistryKey::DeleteKey(std::u16string_view path) const {
  return Delete(node_, path, /*with_subkeys=*/false);
}

bool RegistryKey::DeleteTree(std::u16string_view path) const {
  return Delete(node_, path, /*with_subkeys=*/true);
}

std::optional<RegistryValue> RegistryKey::QueryValue(std::u16string_view name) const {
  const auto lock = Lock();
  const auto found = node_->values.find(CaselessName(name));
  if (found == node_->values.end()) return std::nullopt;
  return found->second.second;
}

bool RegistryKey::SetValue(std::u16string_view name, RegistryValue value) const {
  const auto lock = Lock();
  if (access_ != RegistryAccess::kReadWrite || node_->deleted) return false;
  const auto entry = node_->values.try_emplace(CaselessName(name), name, RegistryValue()).first;
  entry->second.second = std::move(value);
  return true;
}

bool RegistryKey::DeleteValue(std::u16string_view name) const {
  const auto lock = Lock();
  return access_ == RegistryAccess::kReadWrite && node_->values.erase(CaselessName(name)) > 0;
}

std::vector<std::u16string> RegistryKey::SubKeyNames() const {
  const auto lock = Lock();
  std::vector<std::u16string> names;
  for (const auto& [key, child] : node_->keys) names.push_back(child->name);
  return names;
}

std::vector<std::u16string> RegistryKey::ValueNames() const {
  const auto lock = Lock();
  std::vector<std::u16string> names;
  for (const auto& [key, named_value] : node_->values) names.push_back(named_value.first);
  return names;
}

void ClearRegistry() {
  const auto lock = Lock();
  for (const auto& [root, node] : TheRegistry().roots) Empty(*node);
}

void SetInstallationKey(std::u16string_view path) {
  const auto lock = Lock();
  TheRegistry().installation_key = path;
}

MappedKeyPath MapRegistryRoot(std::u16string_view path) {
  std::u16string mapped(path);
  const std::u16string_view bare = path.substr(path.starts_with(u'\\') ? 1 : 0);
  if (CaselessName(bare.substr(0, kHostVendorKey.size())) == kHostVendorKey) {
    const auto lock = Lock();
    const std::u16string& installation = TheRegistry().installation_key;
    if (installation != kHostVendorKey) {
      mapped = std::u16string(installation).append(bare.substr(kHostVendorKey.size()));
    }
  }
  return {.path = mapped.substr(0, kMaxMappedPathUnits), .redirected = mapped != path};
}
