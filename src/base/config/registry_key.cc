#include "base/config/registry_key.h"

#include <utility>

#include "base/exception.h"
#include "base/text/compare.h"

namespace jvx {
namespace {

std::optional<RegistryRoot> RootNamed(std::u16string_view name) {
  static constexpr std::pair<std::u16string_view, RegistryRoot> kRoots[] = {
      {u"HKEY_CLASSES_ROOT", RegistryRoot::kClassesRoot},
      {u"HKEY_CURRENT_CONFIG", RegistryRoot::kCurrentConfig},
      {u"HKEY_CURRENT_USER", RegistryRoot::kCurrentUser},
      {u"HKEY_LOCAL_MACHINE", RegistryRoot::kLocalMachine},
      {u"HKEY_USERS", RegistryRoot::kUsers},
  };
  for (const auto& [root_name, root] : kRoots) {
    if (EqualsNoCase(name, root_name)) return root;
  }
  return std::nullopt;
}

Counted<CVdRegKeyI> Wrap(std::optional<RegistryKey> key) {
  if (!key) return nullptr;
  return MakeCounted<CVdRegKeyIm>(std::move(*key));
}

bool Enumerate(const std::vector<std::u16string>& names, const CVdRegKeyI::NameSink& sink) {
  try {
    for (const std::u16string& name : names) sink(name);
    return true;
  } catch (const CException&) {
    return false;
  }
}

}  // namespace

bool CVdRegKeyIm::OpenKeyPath(std::u16string_view path) {
  key_.reset();
  const size_t separator = path.find(u'\\');
  const std::optional<RegistryRoot> root = RootNamed(path.substr(0, separator));
  if (separator == path.npos || !root) return false;

  const MappedKeyPath mapped = MapRegistryRoot(path.substr(separator + 1));
  key_ = RegistryKey(*root).Open(mapped.path);
  if (!key_ && mapped.redirected && root == RegistryRoot::kLocalMachine) {
    key_ = RegistryKey(RegistryRoot::kCurrentUser).Open(mapped.path);
  }
  return key_.has_value();
}

bool CVdRegKeyIm::SetBinaryValue(std::u16string_view name, std::span<const uint8_t> bytes) {
  return key_ && key_->SetValue(name, {RegistryType::kBinary, {bytes.begin(), bytes.end()}});
}

bool CVdRegKeyIm::SetStringValue(std::u16string_view name, std::u16string_view text) {
  return key_ && key_->SetValue(name, RegistryValue::String(text));
}

bool CVdRegKeyIm::SetDWORDValue(std::u16string_view name, uint32_t number) {
  return key_ && key_->SetValue(name, RegistryValue::Dword(number));
}

std::optional<std::vector<uint8_t>> CVdRegKeyIm::QueryBinaryValue(std::u16string_view name) const {
  std::optional<RegistryValue> value = Query(name);
  if (!value || value->type != RegistryType::kBinary) return std::nullopt;
  return std::move(value->bytes);
}

std::optional<std::u16string> CVdRegKeyIm::QueryStringValue(std::u16string_view name,
                                                            size_t size) const {
  const std::optional<RegistryValue> value = Query(name);
  if (!value || value->bytes.size() / sizeof(char16_t) > size) return std::nullopt;
  return value->AsString();
}

std::optional<uint32_t> CVdRegKeyIm::QueryDWORDValue(std::u16string_view name) const {
  const std::optional<RegistryValue> value = Query(name);
  return value ? value->AsDword() : std::nullopt;
}

bool CVdRegKeyIm::EnumSubKeyNames(const NameSink& sink) const {
  return key_ && Enumerate(key_->SubKeyNames(), sink);
}

bool CVdRegKeyIm::EnumValueNames(const NameSink& sink) const {
  return key_ && Enumerate(key_->ValueNames(), sink);
}

Counted<CVdRegKeyI> CVdRegKeyIm::CreateSubKey(std::u16string_view name, RegistryAccess access) {
  return Wrap(key_ ? key_->Create(MapRegistryRoot(name).path, access) : std::nullopt);
}

Counted<CVdRegKeyI> CVdRegKeyIm::OpenSubKey(std::u16string_view name, RegistryAccess access) const {
  return Wrap(key_ ? key_->Open(MapRegistryRoot(name).path, access) : std::nullopt);
}

bool CVdRegKeyIm::DeleteSubKey(std::u16string_view name) { return key_ && key_->DeleteKey(name); }

bool CVdRegKeyIm::DeleteSubKeyTree(std::u16string_view name) {
  return key_ && key_->DeleteTree(name);
}

bool CVdRegKeyIm::DeleteValue(std::u16string_view name) { return key_ && key_->DeleteValue(name); }

std::optional<RegistryValue> CVdRegKeyIm::Query(std::u16string_view name) const {
  return key_ ? key_->QueryValue(name) : std::nullopt;
}

}  // namespace jvx
