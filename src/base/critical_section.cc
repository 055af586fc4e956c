/*
 * Each lock lists itself in the section it enters, so whichever ends first, the mutex is released
 * once and no pointer is left dangling.
 */
#include "base/critical_section.h"

namespace jvx {

CCriticalSection::~CCriticalSection() {
  while (!holders_.empty()) holders_.back()->Unlock();
}

CStSingleLock::CStSingleLock(CCriticalSection& section) : section_(&section) {
  // Unlocks again if push_back throws; after release(), Unlock has that duty.
  std::unique_lock entered(section.mutex_);
  section.holders_.push_back(this);
  entered.release();
}

void CStSingleLock::Unlock() {
  if (!section_) return;
  std::erase(section_->holders_, this);
  section_->mutex_.unlock();
  section_ = nullptr;
}

}  // namespace jvx
