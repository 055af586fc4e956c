#include "platform/com/dispatch.h"

#include <algorithm>
#include <vector>

#include "platform/com/calls.h"
#include "platform/com/object.h"
#include "platform/locale.h"

namespace {

bool SameLetter(char16_t a, char16_t b) { return AsciiLower(a) == AsciiLower(b); }

class TypeInfo final : public Implements<ComObject, ITypeInfo> {
 public:
  TypeInfo(const GUID& guid, std::span<const DispatchMember> members)
      : guid_(guid), members_(members) {}

  HRESULT GetGuid(GUID* out) override { return HandOut(out, guid_); }

  HRESULT GetIDsOfNames(const LPCOLESTR* names, uint32_t count, DISPID* ids) override {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    std::fill_n(ids, count, DISPID_UNKNOWN);
    const auto found = std::ranges::find_if(members_, [&](const DispatchMember& member) {
      return std::ranges::equal(member.name, TextOf(names[0]), SameLetter);
    });
    if (found == members_.end()) return DISP_E_UNKNOWNNAME;
    ids[0] = static_cast<DISPID>(found - members_.begin()) + 1;
    return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
  }

  HRESULT Invoke(void* instance, DISPID id, uint16_t flags, DISPPARAMS* parameters, VARIANT* result,
                 EXCEPINFO* exception, uint32_t* bad_argument) override {
    if (!instance || !parameters) return E_INVALIDARG;
    if (id < 1 || id > std::ssize(members_) ||
        !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET))) {
      return DISP_E_MEMBERNOTFOUND;
    }
    const DispatchMember& member = members_[id - 1];
    if (parameters->cArgs != member.argument_types.size()) return DISP_E_BADPARAMCOUNT;

    return CatchComErrors([&] {
      const std::vector<Variant> arguments = Convert(member, *parameters, bad_argument);
      const HRESULT outcome = CatchComErrors([&] {
        const Variant value = member.call(instance, arguments);
        return result ? HandOut(result, value) : S_OK;
      });
      if (SUCCEEDED(outcome)) return outcome;
      if (exception) exception->scode = outcome;
      return DISP_E_EXCEPTION;
    });
  }

 private:
  static std::vector<Variant> Convert(const DispatchMember& member, const DISPPARAMS& parameters,
                                      uint32_t* bad_argument) {
    std::vector<Variant> arguments;
    uint32_t position = parameters.cArgs;
    for (const VARTYPE type : member.argument_types) {
      const VARIANT& given = parameters.rgvarg[--position];
      const HRESULT result =
          VariantChangeType(&arguments.emplace_back(), &given, type == VT_EMPTY ? given.vt : type);
      if (FAILED(result) && bad_argument) *bad_argument = position;
      ThrowIfFailed(result);
    }
    return arguments;
  }

  GUID guid_;
  std::span<const DispatchMember> members_;
};

}  // namespace

ComPtr<ITypeInfo> MakeTypeInfo(const GUID& guid, std::span<const DispatchMember> members) {
  return MakeCom<TypeInfo>(guid, members);
}
