/*
 * Checks the text that DescriptionXmlFault gives for a description: empty where it blames nothing,
 * otherwise a phrase saying where the nesting of tags breaks or which root element stands in place
 * of net:Routing. The first test takes the samples' descriptions and awkward but well-formed
 * texts, the second one broken text for each kind of fault.
 */
#include "tools/jvxhost/description_xml.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "kit/samples.h"
#include "kit/temp_folder.h"

namespace jvxhost {
namespace {

namespace fs = std::filesystem;

// A description that opens is never blamed, whatever of XML it uses.
TEST(DescriptionXml, FindsNoFaultInADescriptionThatIsWellFormed) {
  int descriptions = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kit::SamplesFolder())) {
    if (entry.path().extension() != ".rs") continue;
    ++descriptions;
    EXPECT_EQ(DescriptionXmlFault(kit::ReadFile(entry.path())), u"") << entry.path();
  }
  // Without this, a samples folder with no descriptions would pass unchecked.
  EXPECT_GT(descriptions, 0);
  // Tags within comments, quoted values, CDATA and processing instructions must not count: the
  // </net:Routing> in the CDATA would otherwise close the root early.
  for (const char* text : {
           "<?xml version=\"1.0\"?>\n<!-- <a> -->\n<net:Routing a='>' b=\"</x>\"><x/>"
           "<![CDATA[</net:Routing>]]><?pi </y>?></net:Routing>\n",
           "<net:Routing\n><x\ty='1'></x ></net:Routing>",
       }) {
    EXPECT_EQ(DescriptionXmlFault(text), u"") << text;
  }
}

TEST(DescriptionXml, SaysWhereTheTagsStopNesting) {
  const std::pair<const char*, const char16_t*> kCases[] = {
      {"<net:Routing>\n<a>\n</b></net:Routing>",
       u"is not well-formed XML: at line 3, </b> closes <a>"},
      {"<net:Routing/>\n</net:Routing>",
       u"is not well-formed XML: at line 2, </net:Routing> closes no element"},
      {"<net:Routing/><net:Routing/>", u"is not well-formed XML: at line 1, a second root element"},
      {"<net:Routing>\n<a b='>", u"is not well-formed XML: at line 2, it ends within markup"},
      {"<net:Routing><!-- \n", u"is not well-formed XML: at line 2, it ends within markup"},
      {"<other/>", u"describes no network: its root element is other, not net:Routing"},
      // A type definition is not read.
      {"<!DOCTYPE x [<!ENTITY a 'b'>]><x>", u""},
  };
  for (const auto& [text, fault] : kCases) EXPECT_EQ(DescriptionXmlFault(text), fault) << text;
}

}  // namespace
}  // namespace jvxhost
