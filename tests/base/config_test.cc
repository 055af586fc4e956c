/*
 * Runs the profile reader and its cache, the XML parser and the registry keys against real
 * temporary files and a registry that lasts as long as its test. The profile tests write a file,
 * read it back by path, then change it on disk to see whether the cached parse or a new one
 * answers. The XML tests go through one helper that writes the text, parses it and hands back the
 * root element. File spies count or fail the system calls underneath, which is how caching and
 * failed reads become visible.
 */
#include <chrono>
#include <filesystem>
#include <functional>

#include "base/config/profile.h"
#include "base/config/profile_cache.h"
#include "base/config/registry_key.h"
#include "base/config/xml.h"
#include "base/error_matchers.h"
#include "base/scoped_locale.h"
#include "kit/profile.h"
#include "kit/temp_folder.h"
#include "platform/file_spy.h"
#include "platform/scoped_registry.h"

namespace jvx {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class Profiles : public testing::Test {
 protected:
  std::u16string Make(const std::vector<std::string>& lines, const std::string& name = "a.ini") {
    return folder_.Write(name, kit::TextFile(lines));
  }

  kit::TempFolder folder_;
};

TEST_F(Profiles, FollowTheLineRules) {
  // Covers text after a closing bracket, blanks around names, keys and values, a comment, a line
  // with no equals sign, an empty key and a header that never closes. What stands before the first
  // header or after the broken one belongs to no section.
  const auto path = Make({"early=1", " [ Net ] rest", "  key  =  a = b  ", "; note=1",
                          "#note=\"1\"", "no equals sign", "k=1", "K=2", "=v", "[broken", "lost=1",
                          "[A]", "x=1", "[a]", "y=2\nz=3", "[]"});
  EXPECT_THAT(ReadProfileSectionNames(path, 99), ElementsAre(u"Net", u"A", u"a", u""));
  // Both spellings of the key are listed, but each shows the value that came last, since keys
  // match without regard to case.
  EXPECT_THAT(ReadProfileSection(path, u"NET", 99),
              ElementsAre(u"key=a = b", u"#note=\"1\"", u"k=2", u"K=2", u"=v"));
  // The later [a] replaces the earlier [A] although both names are listed, so x is gone below. The
  // bare line feed does not end a line and stays inside the value of y.
  EXPECT_THAT(ReadProfileSection(path, u"A", 99), ElementsAre(u"y=2\nz=3"));
  EXPECT_EQ(ReadProfileString(path, u"A", u"x", u"default"), u"default");
  EXPECT_EQ(ReadProfileString(path, u"B", u"y", u"default"), u"default");
}

TEST_F(Profiles, ALongLineIsParsedInPieces) {
  // "a=" and 1020 letters make 1022 units. What follows is parsed as a line of its own, so b turns
  // up as a key instead of ending the value of a.
  const auto path = Make({"[A]", "a=" + std::string(1020, 'x') + "b=2"});
  EXPECT_THAT(ReadProfileKeyNames(path, u"A", 99), ElementsAre(u"a", u"b"));
}

TEST_F(Profiles, ResultsAreCutToTheirBuffer) {
  const auto path = folder_.Write(
      "a.ini", kit::Profile({{"A", {"k=v😀"}}, {"BC", {}}}, kit::TextEncoding::kUtf8WithMark));
  // The value takes three units, as the emoji is a surrogate pair, and the terminator takes the
  // fourth. With room for 3 the pair would be split, so it is dropped whole.
  EXPECT_EQ(ReadProfileString(path, u"A", u"k", {}, 4), u"v😀");
  EXPECT_EQ(ReadProfileString(path, u"A", u"k", {}, 3), u"v");
  // A list needs a terminator after each name and one more at its end: A, 0, B, C, 0, 0 fills 6
  // units. With 5 the second name is cut to B, with 4 it is left out, and with 2 not even the
  // first name fits.
  EXPECT_THAT(ReadProfileSectionNames(path, 6), ElementsAre(u"A", u"BC"));
  EXPECT_THAT(ReadProfileSectionNames(path, 5), ElementsAre(u"A", u"B"));
  EXPECT_THAT(ReadProfileSectionNames(path, 4), ElementsAre(u"A"));
  EXPECT_THAT(ReadProfileSectionNames(path, 2), IsEmpty());
}

TEST_F(Profiles, KeysMatchWhateverTheLocale) {
  const auto path = Make({"[Index]", "file=é"});
  const ScopedThreadLocale turkish("tr", "TR");
  EXPECT_EQ(ReadProfileString(path, u"index", u"FILE"), u"é");
}

TEST_F(Profiles, AreParsedAgainOnlyWhenTheirTimeChanges) {
  const auto path = Make({"[A]", "k=old"});
  const auto time = std::filesystem::last_write_time(folder_ / "a.ini");
  const auto read = [&] { return ReadProfileString(path, u"A", u"k", u"gone"); };
  EXPECT_EQ(read(), u"old");
  Make({"[A]", "k=new"});
  // Putting the old time back hides the new content, which shows that the time alone decides
  // whether the cached parse still counts.
  std::filesystem::last_write_time(folder_ / "a.ini", time);
  EXPECT_EQ(read(), u"old");
  // An earlier time is a change as well: the test is for a different time, not a newer one.
  std::filesystem::last_write_time(folder_ / "a.ini", time - std::chrono::seconds(5));
  EXPECT_EQ(read(), u"new");
  std::filesystem::remove(folder_ / "a.ini");
  EXPECT_EQ(read(), u"gone");
}

// The spelling on disk is looked for again at each read: a file replaced under another spelling,
// or reached through a folder whose case changed, is the file that is read.
TEST_F(Profiles, AChangedFileIsFoundUnderWhateverSpellingItHasNow) {
  namespace fs = std::filesystem;
  const fs::path folder = folder_.path();
  // Newer content with a time other than the cached file's.
  const auto rewrite = [&](const fs::path& file) {
    // Read before the write, because the last case rewrites a.ini itself. It also means that
    // Sub/a.ini must still exist when this is called.
    const auto time = fs::last_write_time(folder / "Sub" / "a.ini");
    kit::WriteFile(file, kit::TextFile({"[A]", "k=new"}));
    fs::last_write_time(file, time - std::chrono::seconds(5));
  };
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"replaced by a rename",
       [&] {
         rewrite(folder / "Sub" / "b.ini");
         fs::rename(folder / "Sub" / "b.ini", folder / "Sub" / "a.ini");
       }},
      {"made again in upper case",
       [&] {
         // Needs a file system that tells case apart, where A.INI and a.ini are two files.
         // Otherwise the removal below would take away the file just written.
         rewrite(folder / "Sub" / "A.INI");
         fs::remove(folder / "Sub" / "a.ini");
       }},
      {"its folder renamed in upper case",
       [&] {
         rewrite(folder / "Sub" / "a.ini");
         fs::rename(folder / "Sub", folder / "SUB");
       }},
  };
  for (const auto& [change, apply] : cases) {
    // The path asked for stays the same before and after the change, so it matches the disk
    // exactly in some rounds and only without regard to case in others.
    for (const char* spelling : {"Sub/a.ini", "SUB/A.INI"}) {
      fs::remove_all(folder / "Sub");
      fs::remove_all(folder / "SUB");
      Make({"[A]", "k=old"}, "Sub/a.ini");
      const std::u16string path = kit::WindowsPath(folder / spelling);
      EXPECT_EQ(ReadProfileString(path, u"A", u"k"), u"old") << change << ' ' << spelling;
      apply();
      EXPECT_EQ(ReadProfileString(path, u"A", u"k"), u"new") << change << ' ' << spelling;
      fs::remove_all(folder / "Sub");
      fs::remove_all(folder / "SUB");
      EXPECT_EQ(ReadProfileString(path, u"A", u"k", u"gone"), u"gone") << change << ' ' << spelling;
    }
  }
}

// A relative path is found from the working folder at every read, and a full name of MAX_PATH
// units or more finds no file.
TEST_F(Profiles, ARelativePathFollowsTheWorkingFolder) {
  Make({"[A]", "k=here"});
  // Two folder names of 200 and 100 letters take the full name well past the 260 units of
  // MAX_PATH, while the relative name stays short.
  const std::filesystem::path deep = folder_ / std::string(200, 'd') / std::string(100, 'e');
  std::filesystem::create_directories(deep);
  std::filesystem::copy_file(folder_ / "a.ini", deep / "a.ini");
  // With the same name and time as the first file, the copy would be answered from the cache if
  // entries were kept under the relative path. The expected u"none" rules that out.
  std::filesystem::last_write_time(deep / "a.ini",
                                   std::filesystem::last_write_time(folder_ / "a.ini"));
  const std::filesystem::path working = std::filesystem::current_path();
  std::filesystem::current_path(folder_.path());
  EXPECT_EQ(ReadProfileString(u"a.ini", u"A", u"k", u"none"), u"here");
  std::filesystem::current_path(deep);
  EXPECT_EQ(ReadProfileString(u"a.ini", u"A", u"k", u"none"), u"none");
  // The working folder belongs to the whole process, so it is put back for the tests that follow.
  std::filesystem::current_path(working);
}

TEST_F(Profiles, AFailedParseIsNotKept) {
  const auto path = Make({"[A]", "k=" + std::string(300, 'x'), "last=1"});
  FileSpy reads(FileOperation::kRead);
  // The long value makes the parse take several reads, and the third one fails after [A] has
  // already been seen. The half-built result must be neither returned nor cached: the next call
  // parses afresh and reaches the last key.
  reads.FailNth(3);
  EXPECT_THAT(ReadProfileSectionNames(path, 99), IsEmpty());
  EXPECT_EQ(ReadProfileString(path, u"A", u"last"), u"1");
}

// p0 is looked up twice and the other files once, so when the 101st file comes in, p1 is the
// oldest of those with the fewest uses and has to go.
TEST_F(Profiles, TheOldestOfTheLeastUsedIsEvicted) {
  std::vector<std::u16string> paths;
  for (int i = 0; i <= 100; ++i) paths.push_back(Make({}, "p" + std::to_string(i)));
  CProfileFileCache cache;
  const FileSpy opens(FileOperation::kOpen);
  cache.LookupProfileFile(paths[0]);
  for (const auto& path : paths) cache.LookupProfileFile(path);
  // Found under another spelling without a new open, as is p2 after it. The 101 opens are
  // therefore one for each file, and asking for p1 adds the 102nd.
  cache.LookupProfileFile(kit::WindowsPath(folder_ / "P0"));
  cache.LookupProfileFile(paths[2]);
  EXPECT_EQ(opens.count(), 101);
  cache.LookupProfileFile(paths[1]);
  EXPECT_EQ(opens.count(), 102);
}

class Xml : public testing::Test {
 protected:
  // The root is returned by reference and used after this call, so the parsed document has to live
  // on with the fixture's parser.
  const XmlNode& Root(std::string_view text) {
    return *XmlFirstChildElement(parser_->ParseFile(folder_.Write("a.xml", text)));
  }

  kit::TempFolder folder_;
  std::unique_ptr<QXML::CRawDomXmlParserI> parser_ = CreateDomXmlParser();
};

TEST_F(Xml, WalksElementsAndReadsAttributes) {
  // The instruction, the comment and the text are passed over when child elements are gathered,
  // which leaves A and B. A holds a blank and so has no child element.
  const XmlNode& root = Root("<?pi?><n:Root e='' v='é&amp;'> <!-- c --><A> </A>text<B/></n:Root>");
  EXPECT_TRUE(XmlNodeNameEquals(root, u"n:Root"));
  EXPECT_FALSE(XmlNodeNameEquals(root, u"n:root"));
  // An attribute that is present but empty answers with an empty string, while a missing one, such
  // as V in the wrong case, answers with no value.
  EXPECT_EQ(XmlGetAttribute(root, u"e"), u"");
  EXPECT_EQ(XmlGetAttribute(root, u"v"), u"é&");
  EXPECT_FALSE(XmlGetAttribute(root, u"V"));
  const auto children = XmlChildElements(root);
  ASSERT_EQ(children.size(), 2);
  EXPECT_FALSE(XmlFirstChildElement(*children[0]));
  EXPECT_TRUE(XmlNodeNameEquals(*children[1], u"B"));
}

TEST_F(Xml, AReaderIsHandedTheDocumentOfAFileThatExists) {
  struct Reader : QXML::CDomXmlParse {
    void OnDocument(const XmlNode& document) override {
      value = XmlGetAttribute(*XmlFirstChildElement(document), u"v");
    }
    std::optional<std::u16string> value;
  } reader;
  EXPECT_THAT([&] { reader.Parse(u"http://localhost/a.xml"); }, FailsWith(ErrorCode::kNotFound));
  // The %20 is part of the file's real name and must not be decoded to a blank. The declared
  // encoding is honoured too: byte 0x80 is the euro sign in windows-1252.
  reader.Parse(
      folder_.Write("a%20b.xml", "<?xml version='1.0' encoding='windows-1252'?><a v='\x80'/>"));
  EXPECT_EQ(reader.value, u"€");
}

TEST_F(Xml, RefusesAFileCutAtAnyLength) {
  // These texts place > inside an attribute, a comment, a CDATA section and an instruction, so a
  // cut just after one of them looks like the end of a finished tag. The cuts start at length 0,
  // so an empty file must be refused as well.
  for (const std::string text :
       {"<?xml version='1.0'?><!DOCTYPE a [<!ENTITY e 'x'>]><a v='>'><!-- > --><b v='&e;'/>"
        "<a><![CDATA[>]]></a><?p >?></a>",
        "<a v='>' w='1'/>"}) {
    EXPECT_NO_THROW(Root(text));
    for (size_t size = 0; size < text.size(); ++size) {
      EXPECT_THAT([&] { Root(text.substr(0, size)); }, FailsWith(ErrorCode::kXml))
          << text.substr(0, size);
    }
  }
  EXPECT_THAT([&] { Root("junk"); }, FailsWith(ErrorCode::kXml));
}

TEST_F(Xml, PassesOverOtherSyntaxErrors) {
  // Unlike a cut file, these are read in spite of the error: a bare ampersand, attributes run
  // together or repeated, an end tag in another case, and a stray byte after the root. The child b
  // has to survive in each.
  for (const char* text : {"<a>this & that<b/></a>", "<a><b x='1'y='2'/></a>", "<a><b/></A>\r\n",
                           "<a><b/></a>\x1A", "<a><b x='1' x='2'/></a>"}) {
    EXPECT_EQ(XmlChildElements(Root(text)).size(), 1) << text;
  }
}

TEST_F(Xml, ReadsNoOtherFile) {
  folder_.Write("secret", "<leak/>");
  folder_.Write("a.dtd", "<!ATTLIST a leak CDATA 'yes'>");
  const std::string url = "'file://" + folder_.path().string();
  // The DTD is offered twice, as the external subset and through the parameter entity p. Had
  // either been loaded, the root would have a default leak attribute, and an expanded &e; would
  // add a leak element.
  const XmlNode& root =
      Root("<!DOCTYPE a SYSTEM " + url + "/a.dtd' [<!ENTITY e SYSTEM " + url + "/secret'>" +
           "<!ENTITY % p SYSTEM " + url + "/a.dtd'> %p;]><a>&e;</a>");
  EXPECT_FALSE(XmlFirstChildElement(root));
  EXPECT_FALSE(XmlGetAttribute(root, u"leak"));
}

TEST_F(Xml, LimitsEntityExpansion) {
  // Each level repeats the one below ten times, so &e9; stands for 10^9 letters in a document of a
  // few hundred bytes.
  std::string nested = "<!DOCTYPE a [<!ENTITY e0 'x'>";
  for (int level = 1; level <= 9; ++level) {
    nested += "<!ENTITY e" + std::to_string(level) + " '";
    for (int i = 0; i < 10; ++i) nested += "&e" + std::to_string(level - 1) + ";";
    nested += "'>";
  }
  // No nesting here: 100,000 references to a text of 100,000 letters make 10^10, which a limit on
  // depth alone would let through.
  std::string repeated = "<!DOCTYPE a [<!ENTITY e '" + std::string(100'000, 'x') + "'>]><a v='";
  for (int i = 0; i < 100'000; ++i) repeated += "&e;";

  // The last text expands the entity in an attribute default inside the DTD, so the limit must
  // hold there too, before the root element is reached.
  for (const std::string& text :
       {nested + "]><a>&e9;</a>", repeated + "'/>", nested + "<!ATTLIST a v CDATA '&e9;'>]><a/>"}) {
    EXPECT_THAT([&] { Root(text); }, FailsWith(ErrorCode::kXml));
  }
}

TEST(RegistryKeys, OpenByFullRootNameAndForReadingOnly) {
  const ScopedRegistry registry;
  registry.Set(u"SOFTWARE\\x", u"v", u"1");
  CVdRegKeyIm key;
  // Refused for a shortened root name, for a root without a subkey, and for a key that this root
  // does not have.
  for (const auto* path : {u"HKLM\\SOFTWARE\\x", u"HKEY_LOCAL_MACHINE", u"HKEY_USERS\\SOFTWARE"}) {
    // Opened again in each round, so that the failed open below has something to close: afterwards
    // the value can no longer be read.
    ASSERT_TRUE(key.OpenKeyPath(u"hkey_local_machine\\SOFTWARE\\x"));
    EXPECT_FALSE(key.SetStringValue(u"v", u"2"));
    EXPECT_EQ(key.QueryStringValue(u"v", 2), u"1");
    EXPECT_FALSE(key.OpenKeyPath(path));
    EXPECT_FALSE(key.QueryStringValue(u"v", 2));
  }
}

TEST(RegistryKeys, OnlyARedirectedPathFallsBackOnTheUser) {
  const ScopedRegistry registry;
  SetInstallationKey(u"SOFTWARE\\WEXO\\Desktop");
  registry.Set(u"SOFTWARE\\WEXO\\Desktop\\Maps", u"", u"", RegistryRoot::kCurrentUser);
  // Redirected below the installation key, where Maps exists only for the current user. The plain
  // path after it is not redirected, so it gets no such second chance.
  EXPECT_TRUE(CVdRegKeyIm().OpenKeyPath(u"HKEY_LOCAL_MACHINE\\Software\\Wexo\\Maps"));
  EXPECT_FALSE(CVdRegKeyIm().OpenKeyPath(u"HKEY_LOCAL_MACHINE\\Software"));
}

TEST(RegistryKeys, ValuesAreReadOnlyAsTheirOwnType) {
  const ScopedRegistry registry;
  registry.Set(u"k", u"multi", {RegistryType::kMultiString, {'a', 0, 0, 0, 'b', 0, 0, 0}});
  registry.Set(u"k", u"open", {RegistryType::kExpandString, {'%', 0, 'a', 0}});
  registry.Set(u"k", u"odd", {RegistryType::kString, {'a', 0, 0}});
  CVdRegKeyIm root{RegistryKey(RegistryRoot::kLocalMachine)};
  const auto key = root.OpenSubKey(u"k", RegistryAccess::kReadWrite);
  const std::vector<uint8_t> bytes = {1, 2, 3, 4};
  ASSERT_TRUE(key->SetLongValue(u"number", -2) && key->SetBinaryValue(u"bytes", bytes));

  EXPECT_EQ(key->QueryStringValue(u"multi", 4), u"a");
  // The room is measured against the whole stored value, here four units, and not against the one
  // letter that is returned.
  EXPECT_FALSE(key->QueryStringValue(u"multi", 3));
  // Stored without a terminator and returned as it stands, with nothing expanded.
  EXPECT_EQ(key->QueryStringValue(u"open", 9), u"%a");
  // Three bytes are one and a half UTF-16 units, so this is no valid string.
  EXPECT_FALSE(key->QueryStringValue(u"odd", 9));
  EXPECT_FALSE(key->QueryStringValue(u"number", 9));
  EXPECT_EQ(key->QueryLongValue(u"number"), -2);
  // Four bytes long, just like a DWORD, but stored as binary: the type decides, not the size.
  EXPECT_FALSE(key->QueryDWORDValue(u"bytes"));
  EXPECT_EQ(key->QueryBinaryValue(u"bytes"), bytes);
  EXPECT_FALSE(key->QueryBinaryValue(u"number"));
}

TEST(RegistryKeys, ListAndDeleteWhatTheyHold) {
  const ScopedRegistry registry;
  CVdRegKeyIm key{RegistryKey(RegistryRoot::kUsers)};
  ASSERT_TRUE(key.CreateSubKey(u"a\\b", RegistryAccess::kRead) && key.SetDWORDValue(u"v", 1));
  std::vector<std::u16string> names;
  const auto collect = [&](std::u16string_view name) { names.emplace_back(name); };
  EXPECT_TRUE(key.EnumSubKeyNames(collect) && key.EnumValueNames(collect));
  // An exception thrown by the callback does not get out, but makes the enumeration answer false.
  EXPECT_FALSE(key.EnumValueNames([](std::u16string_view) { ThrowException(); }));

  // Refused because a still holds b, the key created along with it. Only the tree form removes
  // both.
  EXPECT_FALSE(key.DeleteSubKey(u"a"));
  EXPECT_TRUE(key.DeleteSubKeyTree(u"a") && key.DeleteValue(u"v"));
  EXPECT_TRUE(key.EnumSubKeyNames(collect) && key.EnumValueNames(collect));
  // Holds what the first listing found, so the second, after the deletions, added nothing. The key
  // b is absent because just direct subkeys are listed.
  EXPECT_THAT(names, ElementsAre(u"a", u"v"));
}

}  // namespace
}  // namespace jvx
