/*
 * Checks the host's core helpers through what a caller can observe: split and compared paths, real
 * folders on disk, the error information left on the thread, and objects saved to streams in
 * memory. The file tests build a temporary folder and hand it over as a Windows path. The error
 * tests depend on order, because the information is state of the thread that reading it takes
 * away. The persistence test saves a property set and then loads it from the same bytes, cut short
 * and whole.
 */
#include <gmock/gmock.h>

#include "host/api/collections.h"
#include "host/api/errors.h"
#include "host/core/files.h"
#include "host/core/persistence.h"
#include "host/core/services.h"
#include "host/objects/classes.h"
#include "kit/temp_folder.h"
#include "platform/com/error_info.h"

namespace {

using ::testing::ElementsAre;

TEST(FileSystemPath, SplitsIntoFolderBaseNameAndExtension) {
  // Only the last dot of the last component starts the extension, so `a.b.jvx` gives `a.b` and
  // `.jvx`, while the dot in the folder `a.x` counts for nothing. The root `Z:\` keeps its
  // backslash.
  const std::array<std::u16string_view, 4> kCases[] = {
      {u"Z:\\data\\a.b.jvx", u"Z:\\data", u"a.b", u".jvx"},
      {u"Z:\\a.x/roads", u"Z:\\a.x", u"roads", u""},
      {u"Z:\\a.rs", u"Z:\\", u"a", u".rs"},
      {u"a.rs", u"", u"a", u".rs"},
  };
  for (const auto& [text, folder, base, extension] : kCases) {
    const FileSystemPath path(text);
    EXPECT_EQ(path.GetPath(), folder);
    EXPECT_EQ(path.GetBaseName(), base);
    EXPECT_EQ(path.GetExtension(), extension);
  }
  // The name `a.b` already has the extension `.b`, which is replaced and not added to. The slash
  // at the folder's end is not doubled.
  EXPECT_EQ(FileSystemPath(u"Z:/d/", u"a.b").SetExtension(u".rs").text(), u"Z:/d/a.rs");
  // Equality resolves `..` and ignores case as well as the kind of slash.
  EXPECT_TRUE(FileSystemPath(u"Z:/d/x/../A.rs").IsEqual(FileSystemPath(u"z:\\D", u"a.RS")));
}

TEST(DirectoryCursor, MatchesAndSortsWithoutRegardToCase) {
  const kit::TempFolder folder;
  // The names are written out of order. `a.jvx.xml` contains the pattern's text but does not end
  // with it, so it must not match.
  for (const char* name : {"b.JVX", "C.jvx", "a.jvx", "a.jvx.xml"}) folder.Write(name, "");
  EXPECT_THAT(DirectoryCursor(kit::WindowsPath(folder.path()), u"*.jvx"),
              ElementsAre(u"a.jvx", u"b.JVX", u"C.jvx"));
  EXPECT_TRUE(DirectoryCursor(kit::WindowsPath(folder / "missing"), u"*").empty());
}

TEST(File, DeletesAFolderTreeWithoutFollowingLinks) {
  const kit::TempFolder folder;
  folder.Write("doomed/inner/file", "");
  folder.Write("kept/file", "");
  // The link lies inside the doomed tree and leads to `kept`. A deletion that went through it
  // would take `kept/file` along.
  std::filesystem::create_directory_symlink(folder / "kept", folder / "doomed/link");

  EXPECT_TRUE(File::DeleteDirectory(FileSystemPath(kit::WindowsPath(folder / "doomed"))));
  EXPECT_FALSE(exists(folder / "doomed"));
  EXPECT_TRUE(exists(folder / "kept/file"));
}

TEST(ChainError, WordsTheHostsCodesAndKeepsTheCauseOfOthers) {
  EXPECT_EQ(HolCoreUtil::ChainError(kErrorBadWhereClause, GUID_NULL), kErrorBadWhereClause);
  // A code without a wording of its own must leave the description of the call before in place;
  // the next line still finds it, and taking it empties it.
  EXPECT_EQ(HolCoreUtil::ChainError(E_FAIL, GUID_NULL), E_FAIL);
  EXPECT_EQ(TakeErrorDescription(), u"The where clause is not valid.");
  EXPECT_EQ(TakeErrorDescription(), u"");
}

// Whatever the code, the error information names the interface of the operation that failed.
TEST(ChainError, NamesTheCallersInterfaceForEveryCode) {
  constexpr GUID kCaller = MakeGuid("5299F003-FCA2-453D-AB8E-28B9AC6648B5");
  const auto chained = [&](HRESULT result) {
    EXPECT_EQ(HolCoreUtil::ChainError(result, kCaller), result);
    ComPtr<IErrorInfo> info;
    EXPECT_EQ(GetErrorInfo(info.Put()), S_OK);
    return info;
  };
  for (const HRESULT result : {E_INVALIDARG, E_FAIL, kErrorIndexOutOfRange}) {
    SCOPED_TRACE(result);
    // Clears what the previous round left, so that only this call to ChainError can supply the
    // information.
    SetErrorInfo(nullptr);
    const auto info = chained(result);
    ASSERT_TRUE(info);
    EXPECT_EQ(Ask(info, &IErrorInfo::GetGUID), kCaller);
  }
  // With a cause already published, only the interface changes; its description and source must
  // come through.
  PublishErrorInfo({.iid = GUID_NULL, .source = u"inner", .description = u"The cause."});
  const auto info = chained(E_INVALIDARG);
  ASSERT_TRUE(info);
  EXPECT_EQ(Ask(info, &IErrorInfo::GetGUID), kCaller);
  EXPECT_EQ(Ask(info, &IErrorInfo::GetDescription), u"The cause.");
  EXPECT_EQ(Ask(info, &IErrorInfo::GetSource), u"inner");
}

TEST(Persistence, AnObjectComesBackEqualAndEveryCutIsRefused) {
  host::RegisterHostClasses();
  const auto make_set = [] {
    ComPtr<IPropertySet> set;
    QmCreateInstance(kPropertySetClass, nullptr, CLSCTX_ALL, IPropertySet::kIid, set.PutVoid());
    return set;
  };
  const auto saved = make_set();
  saved->SetProperty(u"text", Variant(u"caf\u00e9"));
  saved->SetProperty(u"date", Variant::Date(2.5));
  saved->SetProperty(u"flag", Variant(true));
  // A null object is a value of its own kind and has to survive the round trip too.
  saved->SetProperty(u"none", Variant(static_cast<IUnknown*>(nullptr)));
  const auto stream = MakeCom<DocumentStream>();
  ASSERT_EQ(SaveObject(saved.get(), stream.get(), true), S_OK);

  ComPtr<IClone> loaded;
  const std::span<const uint8_t> bytes = stream->bytes();
  // Tries each proper prefix, from no bytes to all but the last. The full length is left out
  // because it must load, as it does below.
  for (size_t size = 0; size < bytes.size(); ++size) {
    const auto cut = MakeCom<MemoryStream>(std::vector(bytes.begin(), bytes.begin() + size));
    EXPECT_EQ(LoadObject(loaded.PutVoid(), IClone::kIid, cut.get()), STG_E_READFAULT) << size;
  }
  // Saving left the position at the end of the stream.
  stream->Rewind();
  ASSERT_EQ(LoadObject(loaded.PutVoid(), IClone::kIid, stream.get()), S_OK);
  EXPECT_TRUE(Ask(loaded, &IClone::IsEqual, saved.As<IClone>().get()));
  // Writes 2.5 as a plain number under a name that differs from `date` only in case. Whether that
  // changes the type or adds a property, the sets are no longer equal.
  saved->SetProperty(u"DATE", Variant(2.5));
  EXPECT_FALSE(Ask(loaded, &IClone::IsEqual, saved.As<IClone>().get()));
}

TEST(Persistence, TheDocumentVersionChoosesTheLayout) {
  constexpr int16_t kLayouts[] = {kNoSaveVersion, 1, 2};
  // Each pair is a document version and the layout expected for it. Version 5 is beyond the newest
  // layout and gets that one, 2; versions -1 and 0 both give -1.
  for (const auto& [document, layout] : {std::pair(-1, -1), {0, -1}, {1, 1}, {5, 2}}) {
    const auto version = QmStreamGetDocumentVersion(MakeCom<DocumentStream>(document).get());
    EXPECT_EQ(QmStreamGetSaveVersion(version, kLayouts), layout);
  }
}

}  // namespace
