#include "platform/thread_storage.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

using Instances = std::vector<std::shared_ptr<void>>;  // of one thread, by slot

// Only its own thread resizes a list of instances, and under the mutex. So that thread may read the
// list without the mutex, and others may empty a slot with it.
struct ThreadVarRegistry {
  std::mutex mutex;
  std::vector<Instances*> threads;
  size_t slot_count = 0;
};

// Shared, because a thread may outlast the statics.
const std::shared_ptr<ThreadVarRegistry>& GetThreadVarRegistry() {
  static const auto registry = std::make_shared<ThreadVarRegistry>();
  return registry;
}

struct ThreadRecord {
  ThreadRecord() {
    const std::lock_guard lock(registry->mutex);
    registry->threads.push_back(&instances);
  }
  ~ThreadRecord() {
    const std::lock_guard lock(registry->mutex);
    std::erase(registry->threads, &instances);
  }

  std::shared_ptr<ThreadVarRegistry> registry = GetThreadVarRegistry();
  Instances instances;
};

Instances& ThreadInstances() {
  thread_local ThreadRecord record;
  return record.instances;
}

}  // namespace

CThreadVarLink::CThreadVarLink() {
  ThreadVarRegistry& registry = *GetThreadVarRegistry();
  const std::lock_guard lock(registry.mutex);
  slot_ = registry.slot_count++;
}

CThreadVarLink::~CThreadVarLink() {
  Instances ending;  // destroyed after the lock is released
  ThreadVarRegistry& registry = *GetThreadVarRegistry();
  const std::lock_guard lock(registry.mutex);
  for (Instances* instances : registry.threads) {
    if (slot_ < instances->size()) ending.push_back(std::move((*instances)[slot_]));
  }
}

void* CThreadVarLink::Find() const {
  const Instances& instances = ThreadInstances();
  return slot_ < instances.size() ? instances[slot_].get() : nullptr;
}

void* CThreadVarLink::Store(std::shared_ptr<void> instance) const {
  Instances& instances = ThreadInstances();
  const std::lock_guard lock(GetThreadVarRegistry()->mutex);
  if (slot_ >= instances.size()) instances.resize(slot_ + 1);
  instances[slot_] = std::move(instance);
  return instances[slot_].get();
}
