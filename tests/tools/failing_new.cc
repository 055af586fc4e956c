// Loaded into a program with LD_PRELOAD, makes one of its allocations fail: the program's and its
// libraries' calls of operator new are counted from the start of main, and the one that
// JVX_FAIL_ALLOCATION names (from 1) throws std::bad_alloc, or gives null where it may. When
// JVX_ALLOCATION_COUNT names a file, the count is written there as the program ends. The static
// constructors of the program and of the libraries that it links, which run before main and which
// no program can answer for, are not counted; those of a library that main loads are. The
// allocations of C code (malloc) are not counted.
//
// A program built with a sanitizer brings its own operator new, which this one cannot replace.

#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

using Main = int (*)(int, char**, char**);
using StartMain = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*);

std::atomic<bool> counting = false;
std::atomic<uint64_t> allocations = 0;
uint64_t failing = 0;  // 0 for none
Main program_main = nullptr;

uint64_t FailingAllocation() {
  const char* text = std::getenv("JVX_FAIL_ALLOCATION");
  return text ? std::strtoull(text, nullptr, 10) : 0;
}

int CountingMain(int argc, char** argv, char** environment) {
  failing = FailingAllocation();
  counting = true;
  return program_main(argc, argv, environment);
}

// Where a debugger can stop on the failure.
extern "C" __attribute__((noinline)) void jvx_allocation_fails() { asm volatile(""); }

// True for the allocation that is to fail.
bool Fails() {
  if (!counting.load(std::memory_order_relaxed)) return false;
  if (allocations.fetch_add(1, std::memory_order_relaxed) + 1 != failing) return false;
  jvx_allocation_fails();
  return true;
}

void* Allocate(std::size_t size) {
  if (Fails()) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (Fails()) return nullptr;
  const auto align = static_cast<std::size_t>(alignment);
  return std::aligned_alloc(align, (size + align - 1) / align * align);
}

__attribute__((destructor)) void WriteCount() {
  const char* path = std::getenv("JVX_ALLOCATION_COUNT");
  if (!path || !counting) return;
  if (FILE* file = std::fopen(path, "w")) {
    std::fprintf(file, "%llu\n", static_cast<unsigned long long>(allocations.load()));
    std::fclose(file);
  }
}

}  // namespace

// The C library calls this with the program's main; the real one is called with a main that starts
// the count first.
extern "C" int __libc_start_main(Main main, int argc, char** argv, void (*init)(), void (*fini)(),
                                 void (*rtld_fini)(), void* stack_end) {
  program_main = main;
  const auto real = reinterpret_cast<StartMain>(dlsym(RTLD_NEXT, "__libc_start_main"));
  return real(CountingMain, argc, argv, init, fini, rtld_fini, stack_end);
}

void* operator new(std::size_t size) {
  if (void* memory = Allocate(size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  if (void* memory = AllocateAligned(size, alignment)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return operator new(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(memory);
}
