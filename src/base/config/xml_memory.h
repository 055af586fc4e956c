// The memory of one XML parser and its document. Whatever the parser has not given back when the
// manager goes is freed then: a parser that runs out of memory gives up the blocks that it holds
// without freeing them.

#pragma once

#include <cstddef>
#include <xercesc/framework/MemoryManager.hpp>

namespace jvx {

// Must outlive the parser that uses it, and the document that the parser hands out.
class XmlMemory final : public xercesc::MemoryManager {
 public:
  XmlMemory() = default;
  XmlMemory(const XmlMemory&) = delete;
  XmlMemory& operator=(const XmlMemory&) = delete;
  ~XmlMemory() override;

  xercesc::MemoryManager* getExceptionMemoryManager() override;
  // Throws xercesc::OutOfMemoryException, as the parser expects.
  void* allocate(XMLSize_t size) override;
  void deallocate(void* block) override;

 private:
  // Each block is preceded by its link in the list of the blocks that are out.
  struct alignas(alignof(std::max_align_t)) Link {
    Link* previous;
    Link* next;
  };

  Link blocks_ = {&blocks_, &blocks_};
};

}  // namespace jvx
