#pragma once

#include <mutex>
#include <vector>

namespace jvx {

class CStSingleLock;

// A mutex that its owning thread may enter again, and may destroy while holding it: an object can
// end inside its own lock. Entered through CStSingleLock.
class CCriticalSection {
 public:
  CCriticalSection() = default;
  ~CCriticalSection();

 private:
  friend class CStSingleLock;

  std::recursive_mutex mutex_;
  std::vector<CStSingleLock*> holders_;  // guarded by mutex_, so all are of one thread
};

// Holds a critical section until it is unlocked, or either of the two ends.
class CStSingleLock {
 public:
  explicit CStSingleLock(CCriticalSection& section);
  CStSingleLock(const CStSingleLock&) = delete;
  CStSingleLock& operator=(const CStSingleLock&) = delete;
  ~CStSingleLock() { Unlock(); }

  bool IsLocked() const { return section_ != nullptr; }
  // Does nothing when not locked.
  void Unlock();

 private:
  CCriticalSection* section_;
};

}  // namespace jvx
