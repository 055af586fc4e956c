#pragma once

#include <memory>

#include "platform/thread_storage.h"

namespace jvx {

// A global of which each thread has its own T, made on the thread's first access. An instance ends
// with its thread or, unlike a thread_local, with the variable when the library is unloaded.
template <typename T>
class CThreadVariable : private CThreadVarLink {
 public:
  CThreadVariable() = default;

  // Only the first access of a thread locks, and only it can throw.
  T& GetInstance() const {
    void* instance = Find();
    return *static_cast<T*>(instance ? instance : Store(std::make_shared<T>()));
  }
};

}  // namespace jvx
