#include "platform/com/categories.h"

#include <algorithm>
#include <charconv>
#include <span>

#include "platform/com/activation.h"
#include "platform/registry.h"

namespace {

std::u16string CategoryPath(const GUID& category) {
  return u"Component Categories\\" + FormatGuid(category);
}

std::u16string ImplementedPath(const GUID& clsid, const GUID& category) {
  return u"CLSID\\" + FormatGuid(clsid) + u"\\Implemented Categories\\" + FormatGuid(category);
}

template <typename Item, typename Change>
HRESULT ChangeEach(const Item* items, uint32_t count, Change change) {
  if (!items) return E_POINTER;
  return CatchComErrors(
      [&] { return std::ranges::all_of(std::span(items, count), change) ? S_OK : E_FAIL; });
}

class CategoriesManager final : public Implements<ComObject, ICatRegister> {
 public:
  HRESULT RegisterCategories(uint32_t count, const CATEGORYINFO* categories) override {
    return ChangeEach(categories, count, [&](const CATEGORYINFO& category) {
      // The description is kept under its locale id in hexadecimal.
      std::array<char, 8> digits = {};
      char* end = std::to_chars(digits.begin(), digits.end(), category.lcid, 16).ptr;
      const auto& text = category.szDescription;
      const auto key = root_.Create(CategoryPath(category.catid));
      return key &&
             key->SetValue(std::u16string(digits.data(), end),
                           RegistryValue::String({text.begin(), std::ranges::find(text, 0)}));
    });
  }

  HRESULT UnRegisterCategories(uint32_t count, const GUID* categories) override {
    return ChangeEach(categories, count,
                      [&](const GUID& category) { return Remove(CategoryPath(category)); });
  }

  HRESULT RegisterClassImplCategories(const GUID& clsid, uint32_t count,
                                      const GUID* categories) override {
    return ChangeEach(categories, count, [&](const GUID& category) {
      return root_.Create(ImplementedPath(clsid, category)).has_value();
    });
  }

  HRESULT UnRegisterClassImplCategories(const GUID& clsid, uint32_t count,
                                        const GUID* categories) override {
    return ChangeEach(categories, count, [&](const GUID& category) {
      return Remove(ImplementedPath(clsid, category));
    });
  }

 private:
  bool Remove(std::u16string_view path) const {
    return !root_.Open(path) || root_.DeleteTree(path);
  }

  RegistryKey root_{RegistryRoot::kClassesRoot};
};

}  // namespace

HRESULT CreateCategoriesManager(IUnknown* outer, const GUID& iid, void** out) {
  return CreateComObject<CategoriesManager>(outer, iid, out);
}
