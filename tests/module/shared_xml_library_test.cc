// A host that reads XML itself shares the XML library with libjvx.so, which may be loaded and
// unloaded around the host's own use of it.

#include <gmock/gmock.h>

#include <cstdlib>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "host/objects/data_source.h"
#include "kit/temp_folder.h"
#include "platform/com/activation.h"
#include "platform/library.h"

namespace {

struct HostCase {
  const char* name;
  bool host_starts_first;  // else after libjvx.so has started the library
  bool host_ends_first;    // else only once libjvx.so is unloaded
  bool unloads;            // libjvx.so leaves the process when the host frees it
};

enum Status { kParsed, kNotParsed, kLoadedOrNot, kStaysLoaded };

bool HostParses() {
  static constexpr XMLByte kDocument[] = "<a><b/></a>";
  xercesc::XercesDOMParser parser;
  parser.parse(xercesc::MemBufInputSource(kDocument, sizeof kDocument - 1, u""));
  return parser.getDocument() && parser.getDocument()->getDocumentElement();
}

// Runs in a process of its own, which stands for the host.
[[noreturn]] void RunHost(const HostCase& test) {
  if (test.host_starts_first) xercesc::XMLPlatformUtils::Initialize();
  {
    const auto factory = host::LoadDataSource(JVX_LIBRARY);
    if (!test.host_starts_first) xercesc::XMLPlatformUtils::Initialize();
  }
  if (test.host_ends_first) xercesc::XMLPlatformUtils::Terminate();
  CoFreeUnusedLibraries();
  if (test.host_ends_first) xercesc::XMLPlatformUtils::Initialize();
  const bool parsed = HostParses();
  xercesc::XMLPlatformUtils::Terminate();
  if (!parsed) std::exit(kNotParsed);
  const std::u16string library = kit::WindowsPath(JVX_LIBRARY);
  if (Library::IsLoaded(library) == test.unloads) std::exit(kLoadedOrNot);
  // Once the host has ended the library too, nothing keeps libjvx.so.
  CoFreeUnusedLibraries();
  std::exit(Library::IsLoaded(library) ? kStaysLoaded : kParsed);
}

TEST(SharedXmlLibrary, StaysWholeForTheHostWhicheverOrderTheyStartAndEndIn) {
  // Each host starts from a fresh process, with no XML library started by this one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const HostCase cases[] = {
      // The library then runs on what libjvx.so gave it as it started.
      {"starts after, ends after", false, false, false},
      {"starts after, ends before", false, true, true},
      {"starts before, ends after", true, false, true},
      {"starts before, ends before", true, true, true},
  };
  for (const HostCase& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EXIT(RunHost(test), testing::ExitedWithCode(kParsed), "");
  }
}

}  // namespace
