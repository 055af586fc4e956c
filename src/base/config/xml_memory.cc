#include "base/config/xml_memory.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

namespace jvx {

XmlMemory::~XmlMemory() {
  while (blocks_.next != &blocks_) deallocate(blocks_.next + 1);
}

xercesc::MemoryManager* XmlMemory::getExceptionMemoryManager() {
  // Exceptions may outlive the parser.
  return xercesc::XMLPlatformUtils::fgMemoryManager;
}

void* XmlMemory::allocate(XMLSize_t size) {
  void* memory =
      size <= SIZE_MAX - sizeof(Link) ? ::operator new(sizeof(Link) + size, std::nothrow) : nullptr;
  if (!memory) throw xercesc::OutOfMemoryException();
  Link* link = new (memory) Link{&blocks_, blocks_.next};
  blocks_.next->previous = link;
  blocks_.next = link;
  return link + 1;
}

void XmlMemory::deallocate(void* block) {
  if (!block) return;
  Link* link = static_cast<Link*>(block) - 1;
  link->previous->next = link->next;
  link->next->previous = link->previous;
  ::operator delete(link);
}

}  // namespace jvx
