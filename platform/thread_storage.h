// Per-thread storage for libraries that can be unloaded. A thread_local with a destructor would
// keep its library loaded until the thread ends.

#pragma once

#include <cstddef>
#include <memory>

// The part of a thread variable that does not depend on its type.
class CThreadVarLink {
 public:
  CThreadVarLink(const CThreadVarLink&) = delete;
  CThreadVarLink& operator=(const CThreadVarLink&) = delete;

 protected:
  CThreadVarLink();
  ~CThreadVarLink();

  // The calling thread's instance, or null.
  void* Find() const;
  void* Store(std::shared_ptr<void> instance) const;

 private:
  size_t slot_;
};
