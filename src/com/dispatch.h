// The base of the objects that the host may also drive by late binding.

#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>

#include "com/unknown.h"
#include "platform/com/dispatch.h"
#include "platform/com/error_info.h"

namespace jvx {

// One for each class, shared by its objects on all threads. It keeps the class's type information
// for as long as one of them uses it.
class ClassInfoRecord {
 public:
  // `members` describes the class's dual interface. Only a class with a `coclass` offers
  // IProvideClassInfo.
  explicit ClassInfoRecord(std::span<const DispatchMember> members,
                           std::optional<GUID> coclass = std::nullopt)
      : members_(members), coclass_(coclass) {}

  const std::optional<GUID>& coclass() const { return coclass_; }

  // Each Acquire is undone by one Relinquish, until which the result stays valid.
  ITypeInfo* Acquire(const GUID& iid);
  void Relinquish();

 private:
  std::span<const DispatchMember> members_;
  std::optional<GUID> coclass_;

  std::mutex mutex_;
  ComPtr<ITypeInfo> type_info_;
  uint32_t users_ = 0;
};

// `Dual` extends IDispatch; its operations are those of the record's name table.
template <typename Dual, typename... Others>
class Dispatch : public Implements<Unknown, Dual, Others..., IProvideClassInfo> {
  using Base = Implements<Unknown, Dual, Others..., IProvideClassInfo>;

 public:
  Dispatch(const ClassIdentity& identity, ClassInfoRecord& record)
      : Base(identity), record_(record) {}

  HRESULT GetTypeInfoCount(uint32_t* out) final { return HandOut(out, 1); }

  HRESULT GetTypeInfo(uint32_t index, uint32_t /*locale*/, ITypeInfo** out) final {
    if (index != 0) return DISP_E_BADINDEX;
    return this->Answer(out, [&] { return ComPtr(type_info()); });
  }

  HRESULT GetIDsOfNames(const GUID& reserved, const LPCOLESTR* names, uint32_t count,
                        uint32_t /*locale*/, DISPID* ids) final {
    if (reserved != GUID_NULL) return E_INVALIDARG;
    return this->Guard([&] { return type_info()->GetIDsOfNames(names, count, ids); });
  }

  HRESULT Invoke(DISPID member, const GUID& reserved, uint32_t /*locale*/, uint16_t flags,
                 DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                 uint32_t* bad_argument) final {
    if (reserved != GUID_NULL) return E_INVALIDARG;
    SetErrorInfo(nullptr);
    return this->Guard([&] {
      return type_info()->Invoke(static_cast<Dual*>(this), member, flags, parameters, result,
                                 exception, bad_argument);
    });
  }

  HRESULT GetClassInfo(ITypeInfo** out) final {
    return this->Answer(out, [&] { return MakeTypeInfo(record_.coclass().value(), {}); });
  }

 protected:
  ~Dispatch() override {
    if (type_info_) record_.Relinquish();
  }

  HRESULT QueryOwnInterface(const GUID& iid, void** out) override {
    if (iid == IProvideClassInfo::kIid && !record_.coclass()) return E_NOINTERFACE;
    return Base::QueryOwnInterface(iid, out);
  }

 private:
  ITypeInfo* type_info() {
    if (!type_info_) type_info_ = record_.Acquire(Dual::kIid);
    return type_info_;
  }

  ClassInfoRecord& record_;
  ITypeInfo* type_info_ = nullptr;
};

}  // namespace jvx
