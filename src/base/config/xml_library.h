// The XML library's lifetime in the process. The library is one for the whole process, shared with
// whatever else in it reads XML, and it keeps the memory manager and the panic handler of the start
// that found it stopped until its last user ends it. This module starts it with its own, so that
// memory running out fails a call rather than the process; so while the library runs on them, the
// module must stay in the process.

#pragma once

#include <xercesc/util/PanicHandler.hpp>

namespace jvx {

// What the library reports as a panic, thrown through the call that set it off.
struct XmlPanic {
  xercesc::PanicHandler::PanicReasons reason;
};

// Keeps the library started while it lives. Lives on one thread.
class XmlLibraryUse {
 public:
  // Starts the library unless it runs. Throws std::bad_alloc when memory runs out before the start
  // begins, and the next use starts it again, and ErrorCode::kXml when the library has no text
  // service. Once a start has failed halfway, which it does where memory runs out for one of the
  // few blocks that the library takes past the memory that it is given, every use fails as that
  // start did.
  XmlLibraryUse();
  XmlLibraryUse(const XmlLibraryUse&) = delete;
  XmlLibraryUse& operator=(const XmlLibraryUse&) = delete;
  ~XmlLibraryUse();
};

// The module's own hold: starts the library as the module loads, so that no parser pays for the
// start, and ends it as the module unloads.
class XmlLibrary {
 public:
  // When the start fails, a parser made later starts it again or reports why not.
  XmlLibrary() noexcept;
  XmlLibrary(const XmlLibrary&) = delete;
  XmlLibrary& operator=(const XmlLibrary&) = delete;
  ~XmlLibrary() { EndForUnload(); }

  // Ends the module's start of the library unless a parser uses it; a later use starts it again.
  // False while the module cannot leave the process: a parser uses the library, or the library
  // runs on the module's memory manager and panic handler still, for another user or after a start
  // that failed halfway.
  bool EndForUnload() const noexcept;
};

}  // namespace jvx
