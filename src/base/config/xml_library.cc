#include "base/config/xml_library.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "base/exception.h"

namespace jvx {
namespace {

// What the library does, as far as this module knows. A start that fails halfway leaves it
// starting for good: the library counts itself started with half of its parts, and its end would
// trip over those that it never made.
enum class Phase { kStopped, kStarting, kRunning, kEnding };

class ThrowingPanicHandler final : public xercesc::PanicHandler {
 public:
  [[noreturn]] void panic(PanicReasons reason) override { throw XmlPanic{reason}; }
};

// The library's own memory. What the start takes through it (some 0.7 MB in some 3,800 blocks,
// nearly all of the start's) comes from one block taken before, so running out of memory stops the
// start before it begins; as the library ends, what is left of that block stands in for memory
// that runs out, since some of the library's destructors take memory and end the process when they
// get none. Other users of the library allocate through it too, on their own threads.
class LibraryMemory final : public xercesc::MemoryManager {
 public:
  explicit LibraryMemory(const std::atomic<Phase>& phase) : phase_(phase) {}
  LibraryMemory(const LibraryMemory&) = delete;
  LibraryMemory& operator=(const LibraryMemory&) = delete;
  ~LibraryMemory() override = default;

  // Throws std::bad_alloc. Keeps a reserve that the library still holds blocks of.
  void Reserve() {
    if (reserve_) return;
    reserve_.reset(new std::byte[kReserve]);
    reserve_used_ = 0;
  }
  // Only once the library holds nothing of it: it has ended, or never started on this memory.
  void ReleaseReserve() { reserve_.reset(); }

  xercesc::MemoryManager* getExceptionMemoryManager() override { return this; }

  void* allocate(XMLSize_t size) override {
    const Phase phase = phase_.load();
    if (phase == Phase::kStarting && FitsReserve(size)) return TakeFromReserve(size);
    if (void* memory = ::operator new(size, std::nothrow)) return memory;
    if (phase == Phase::kEnding && FitsReserve(size)) return TakeFromReserve(size);
    throw xercesc::OutOfMemoryException();
  }

  void deallocate(void* block) override {
    const auto* byte = static_cast<const std::byte*>(block);
    if (reserve_ && byte >= reserve_.get() && byte < reserve_.get() + kReserve) return;
    ::operator delete(block);
  }

 private:
  static constexpr size_t kReserve = size_t{1} << 20;

  // The library takes from the reserve only while it starts and ends, which it does on one thread.
  bool FitsReserve(size_t size) const { return reserve_ && size <= kReserve - reserve_used_; }

  void* TakeFromReserve(size_t size) {
    constexpr size_t kAlignment = alignof(std::max_align_t);
    void* block = reserve_.get() + reserve_used_;
    reserve_used_ +=
        std::min(kReserve - reserve_used_, (size + kAlignment - 1) & ~(kAlignment - 1));
    return block;
  }

  const std::atomic<Phase>& phase_;
  std::unique_ptr<std::byte[]> reserve_;  // null while the library holds nothing of it
  size_t reserve_used_ = 0;
};

class Lifetime {
 public:
  // Made on first use, as the module's statics start the library before this file's.
  static Lifetime& Get() {
    static Lifetime lifetime;
    return lifetime;
  }

  void BeginUse() {
    const std::lock_guard lock(mutex_);
    Start();
    ++uses_;
  }
  void EndUse() {
    const std::lock_guard lock(mutex_);
    --uses_;
  }

  void StartForModule() {
    const std::lock_guard lock(mutex_);
    Start();
  }

  bool EndForUnload() {
    const std::lock_guard lock(mutex_);
    if (uses_ > 0) return false;
    if (phase_ == Phase::kRunning) End();
    return !RunsOnThisModule();
  }

 private:
  Lifetime() = default;
  // A program that holds no XmlLibrary ends the library as it exits.
  ~Lifetime() {
    if (phase_ == Phase::kRunning && uses_ == 0) End();
  }

  void Start() {
    switch (phase_.load()) {
      case Phase::kRunning:
        return;
      case Phase::kStarting:
        ThrowAsTheStartFailed();
      case Phase::kStopped:
      case Phase::kEnding:
        break;
    }
    memory_.Reserve();
    phase_ = Phase::kStarting;
    try {
      xercesc::XMLPlatformUtils::Initialize(xercesc::XMLUni::fgXercescDefaultLocale, nullptr,
                                            &panic_handler_, &memory_);
    } catch (const XmlPanic& panic) {
      // Short of a text service that cannot be had, only memory running out makes the library
      // panic as it starts: one block of it is not the library's own.
      without_text_service_ = panic.reason == xercesc::PanicHandler::Panic_NoTransService;
      ThrowAsTheStartFailed();
    } catch (...) {
      ThrowAsTheStartFailed();
    }
    phase_ = Phase::kRunning;
    // Another user started it first, with its own memory.
    ReleaseUnusedReserve();
  }

  [[noreturn]] void ThrowAsTheStartFailed() const {
    if (without_text_service_) ThrowIMException(ErrorCode::kXml);
    throw std::bad_alloc();
  }

  void End() {
    phase_ = Phase::kEnding;
    try {
      xercesc::XMLPlatformUtils::Terminate();
    } catch (...) {  // the end takes memory too; what it has not freed stays, the reserve with it
    }
    phase_ = Phase::kStopped;
    ReleaseUnusedReserve();
  }

  // Until its last user ends it, the library keeps the memory and the handler that its first start
  // gave it, and it forgets them once it has ended whole.
  bool RunsOnThisModule() const {
    return xercesc::XMLPlatformUtils::fgMemoryManager == &memory_ ||
           xercesc::XMLPlatformUtils::fgUserPanicHandler == &panic_handler_;
  }

  void ReleaseUnusedReserve() {
    if (!RunsOnThisModule()) memory_.ReleaseReserve();
  }

  std::mutex mutex_;
  std::atomic<Phase> phase_ = Phase::kStopped;  // written under mutex_, read by memory_ too
  bool without_text_service_ = false;           // guarded by mutex_
  int uses_ = 0;                                // guarded by mutex_
  LibraryMemory memory_{phase_};
  ThrowingPanicHandler panic_handler_;
};

}  // namespace

XmlLibraryUse::XmlLibraryUse() { Lifetime::Get().BeginUse(); }

XmlLibraryUse::~XmlLibraryUse() { Lifetime::Get().EndUse(); }

XmlLibrary::XmlLibrary() noexcept {
  try {
    Lifetime::Get().StartForModule();
  } catch (...) {  // a parser made later reports it
  }
}

bool XmlLibrary::EndForUnload() const noexcept { return Lifetime::Get().EndForUnload(); }

}  // namespace jvx
