/*
 * Shares one type information among counted users; a throw while making it would leave the count
 * unchanged.
 */
#include "com/dispatch.h"

namespace jvx {

ITypeInfo* ClassInfoRecord::Acquire(const GUID& iid) {
  const std::lock_guard lock(mutex_);
  if (!type_info_) type_info_ = MakeTypeInfo(iid, members_);
  ++users_;
  return type_info_.get();
}

void ClassInfoRecord::Relinquish() {
  const std::lock_guard lock(mutex_);
  if (--users_ == 0) type_info_ = nullptr;
}

}  // namespace jvx
