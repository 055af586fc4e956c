/*
 * Checks Windows-style file, path and registry functions that run over a POSIX disk, where the
 * root is drive Z: and names match without regard to case. The file tests mostly set up a
 * temporary folder directly on the disk and then look at it through the platform functions, so
 * that the two views are compared. Failures are read from the last error, which has to be fetched
 * before another platform call replaces it. The registry tests each hold a ScopedRegistry while
 * they run.
 */
#include "platform/file.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "kit/temp_folder.h"
#include "platform/file_spy.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/scoped_registry.h"

namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;

// Takes what converts to bool: a flag, an optional or a handle. The last error is read only after
// a failure, since a success leaves an older one standing. A handle passed as a temporary lives
// until the end of the statement, so it no longer holds its file on the next line.
template <typename Result>
uint32_t ErrorOfCall(const Result& result) {
  return result ? ERROR_SUCCESS : GetLastError();
}

class PlatformFiles : public testing::Test {
 protected:
  // Without a name this is the folder with a separator at its end, since appending an empty path
  // adds one. The test of spellings relies on that when it joins and cuts paths.
  std::u16string Path(const char* name = "") const { return kit::WindowsPath(folder_ / name); }
  // Reads the disk directly, so the name has to be in its exact case.
  std::string Content(const char* name) const { return kit::ReadFile(folder_ / name); }
  // Keeps the order of the listing, which the tests compare too, and throws if the folder can't be
  // listed.
  std::vector<std::u16string> Names() const {
    const std::vector<FileInfo> entries = ListFolder(Path()).value();
    std::vector<std::u16string> names;
    for (const FileInfo& entry : entries) names.push_back(entry.name);
    return names;
  }

  kit::TempFolder folder_;
};

TEST(PlatformPaths, FullPathsFollowTheText) {
  // Dots are resolved in the text alone. A ".." stops at the drive's root or at the share, a
  // separator at the end is kept, and a path from the POSIX root gets drive Z:.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"C:/a//b/./c/../d", u"C:\\a\\b\\d"},
      {u"C:\\..\\..\\a\\", u"C:\\a\\"},
      {u"/tmp/..", u"Z:\\"},
      {u"\\\\srv\\share\\..\\a", u"\\\\srv\\share\\a"},
      {u"a", kit::WindowsPath(std::filesystem::current_path() / "a")},
  };
  for (const auto& [path, full] : cases) EXPECT_EQ(GetFullPathNameW(path), full);
  EXPECT_FALSE(GetFullPathNameW(u""));
}

TEST(PlatformPaths, EveryPosixNameLeadsBackToItself) {
  EXPECT_EQ(ToWindowsPath("/no/such/Straße/😀"), u"Z:\\no\\such\\Straße\\😀");
  EXPECT_EQ(ToWindowsPath("/no/such/../."), u"Z:\\no");
  EXPECT_EQ(ToWindowsPath("/"), u"Z:\\");
  // The byte escape ends where a hex digit would follow, hence the literal in two parts.
  constexpr const char* kLatin1Name =
      "/no/Stra\xDF"
      "e";
  for (const char* path : {"/", kLatin1Name, "/no/..\\up", "/no/\xEF\x81\x9C", "/no/😀"}) {
    EXPECT_EQ(ToPosixPath(ToWindowsPath(path)), path);
  }
  // Only drive Z: stands for the POSIX root; another drive or a share has no path there.
  EXPECT_FALSE(ToPosixPath(u"C:\\tmp"));
  EXPECT_FALSE(ToPosixPath(u"\\\\srv\\share\\a"));
  // The length is given so that the view reaches past the null character. A path cut there would
  // silently name /tmp instead.
  EXPECT_FALSE(ToPosixPath(std::u16string_view(u"Z:\\tmp\0x", 8)));
}

TEST(PlatformPaths, FindsTheFileOfAModule) {
  // Its address lies inside the test program, so the look-up by address has to find the program's
  // own file.
  static const int in_program = 0;
  EXPECT_EQ(PathFindFileNameW(GetModuleFileNameW().value()), u"platform_test");
  EXPECT_EQ(GetModuleFileNameW(&in_program), GetModuleFileNameW());
}

TEST_F(PlatformFiles, AnExactNameWinsOverOneOfAnotherCase) {
  folder_.Write("Über/roads.jvx", "1");
  folder_.Write("Über/Roads.jvx", "22");
  // The sizes tell the two files apart: 1 byte for roads.jvx, 2 for Roads.jvx.
  EXPECT_EQ(FindFirstFileW(Path("üBER/roads.jvx"))->size, 1);
  // Neither name matches exactly. Roads.jvx is taken because 'R' sorts before 'r' by its code.
  EXPECT_EQ(FindFirstFileW(Path("üBER/ROADS.JVX"))->name, u"Roads.jvx");
  EXPECT_EQ(FindFirstFileW(Path("Über/ROADS.JVX"))->name, u"Roads.jvx");
}

// The listing of a folder that a caseless look-up keeps never hides a name added since, nor shows
// one removed, even where the folder's modification time is set back to what it was.
TEST_F(PlatformFiles, ACaselessLookUpSeesEveryChangeOfTheFolder) {
  folder_.Write("Data.TXT", "1");
  const fs::path folder = folder_.path();
  const auto last_hour = fs::last_write_time(folder) - std::chrono::hours(1);
  // Set before the first look-up, so that later resets give the folder exactly the time it had
  // when it was listed, and that time alone can't reveal a change.
  fs::last_write_time(folder, last_hour);
  EXPECT_EQ(FindFirstFileW(Path("DATA.txt"))->name, u"Data.TXT");
  // A miss, too, must not be remembered: the file is added next and has to be found.
  EXPECT_EQ(ErrorOfCall(FindFirstFileW(Path("OTHER.txt"))), ERROR_FILE_NOT_FOUND);

  folder_.Write("other.TXT", "2");
  EXPECT_EQ(FindFirstFileW(Path("OTHER.txt"))->name, u"other.TXT");
  folder_.Write("third.txt", "3");
  fs::last_write_time(folder, last_hour);
  EXPECT_EQ(FindFirstFileW(Path("THIRD.TXT"))->name, u"third.txt");
  fs::remove(folder / "Data.TXT");
  fs::last_write_time(folder, last_hour);
  EXPECT_EQ(ErrorOfCall(FindFirstFileW(Path("DATA.txt"))), ERROR_FILE_NOT_FOUND);
  // A lower spelling added later is taken, as it is where nothing is kept.
  fs::rename(folder / "other.TXT", folder / "OTHER.TXT");
  folder_.Write("Other.txt", "4");
  fs::last_write_time(folder, last_hour);
  // Both names match without case. OTHER.TXT wins because its second character, 'T', has a lower
  // code than the 't' of Other.txt.
  EXPECT_EQ(FindFirstFileW(Path("other.txt"))->name, u"OTHER.TXT");
}

TEST_F(PlatformFiles, EverySpellingOfAPathLeadsToOneFile) {
  constexpr const char* kName =
      "Stra\xDF"
      "e/\xC3\xBC 😀\\x";
  const std::string posix_path = (folder_ / kName).string();
  kit::WriteFile(posix_path, "1");
  const std::u16string path = ToWindowsPath(posix_path);
  std::u16string lower_drive = path;
  lower_drive[0] = u'z';
  std::u16string slashes = path;
  // The backslash in the file's own name has to be held as another character in the Windows path,
  // or it would become a separator here.
  std::replace(slashes.begin(), slashes.end(), u'\\', u'/');
  // Path() ends in a separator, so this is the part below the folder without a leading one.
  const std::u16string name = path.substr(Path().size());
  // The folder x does not exist: "x\.." has to vanish from the text without a look at the disk.
  const std::u16string spellings[] = {
      path,
      lower_drive,
      slashes,
      Path() + u"\\" + name,
      Path() + u".\\" + name,
      Path() + u"x\\..\\" + name,
      CaselessName(path),
  };
  for (const std::u16string& spelling : spellings) {
    EXPECT_EQ(ToPosixPath(spelling), posix_path);
  }
}

TEST_F(PlatformFiles, AStatusQueryFailsWithWindowsErrorsAndSucceedsWithoutOne) {
  // A missing last name is a missing file, while a missing folder, or a file used as one, is a
  // missing path. A link whose target is gone counts as a missing file.
  const std::pair<const char*, uint32_t> cases[] = {
      {"b", ERROR_FILE_NOT_FOUND},    {"b/a", ERROR_PATH_NOT_FOUND}, {"a/b", ERROR_PATH_NOT_FOUND},
      {"link", ERROR_FILE_NOT_FOUND}, {"A", ERROR_SUCCESS},          {"./a", ERROR_SUCCESS},
  };
  // Kept queries are made before the files exist: each asks the disk when it is asked.
  std::vector<FileStatusQuery> kept;
  for (const auto& [name, error] : cases) kept.emplace_back(Path(name));
  folder_.Write("a", "1");
  std::filesystem::create_symlink(folder_ / "gone", folder_ / "link");
  const int64_t last_write = FindFirstFileW(Path("a"))->times.last_write;

  for (size_t index = 0; index < std::size(cases); ++index) {
    const auto& [name, error] = cases[index];
    const auto check = [&, name = name, error = error](const std::optional<FileInfo>& info) {
      EXPECT_EQ(info ? ERROR_SUCCESS : GetLastError(), error) << name;
      if (info) {
        // The value set before the call is one that no case expects, so it shows that a success
        // leaves the last error alone.
        EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE) << name;
        // The name comes from the disk, so asking for "A" gives "a".
        EXPECT_EQ(info->name, u"a") << name;
      }
    };
    SetLastError(ERROR_GEN_FAILURE);
    check(FindFirstFileW(Path(name)));
    SetLastError(ERROR_GEN_FAILURE);
    check(kept[index].Find());
    SetLastError(ERROR_GEN_FAILURE);
    const std::optional<int64_t> time = kept[index].FindLastWriteTime();
    EXPECT_EQ(time ? ERROR_SUCCESS : GetLastError(), error) << name;
    if (time) {
      EXPECT_EQ(*time, last_write) << name;
    }
  }
}

TEST_F(PlatformFiles, OpeningFailsWithWindowsErrors) {
  folder_.Write("a", "");
  // Opening a pipe to read normally waits for a writer, so the refusal has to come without waiting
  // or the test would hang.
  ASSERT_EQ(mkfifo((folder_ / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(ErrorOfCall(CreateFileW(Path("b"), {})), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ErrorOfCall(CreateFileW(Path("b/c"), {})), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(ErrorOfCall(CreateFileW(Path("a/c"), {})), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(ErrorOfCall(CreateFileW(Path(), {})), ERROR_ACCESS_DENIED);
  EXPECT_EQ(ErrorOfCall(CreateFileW(Path("pipe"), {})), ERROR_ACCESS_DENIED);
  // The disk could hold both "A" and "a", but without regard to case the file already exists.
  EXPECT_EQ(ErrorOfCall(CreateFileW(Path("A"), {.disposition = FileDisposition::kCreateNew})),
            ERROR_FILE_EXISTS);
}

TEST_F(PlatformFiles, AnOpenFileIsProtectedUntilItIsClosed) {
  const std::u16string path = folder_.Write("a", "kept");
  // The default mode reads and lets others read, but keeps out writing, deleting and renaming
  // until the handle is closed.
  FileHandle reader = CreateFileW(path, {});
  EXPECT_TRUE(CreateFileW(path, {}));
  const FileOpenMode rewrite = {FileAccess::kWrite, FileAccess::kReadWrite,
                                FileDisposition::kCreateAlways};
  // The new handle would share everything; it is the reader's mode that refuses it. The refusal
  // has to come before the file is emptied, which the check of its content below confirms.
  EXPECT_EQ(ErrorOfCall(CreateFileW(path, rewrite)), ERROR_SHARING_VIOLATION);
  // The other way round: the new handle allows no sharing, and the reader is already there.
  EXPECT_EQ(ErrorOfCall(CreateFileW(path, {.share = FileAccess::kNone})), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(ErrorOfCall(DeleteFileW(path)), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(ErrorOfCall(MoveFileW(path, Path("b"))), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(Content("a"), "kept");
  reader.reset();
  EXPECT_TRUE(DeleteFileW(path));
}

TEST_F(PlatformFiles, AReadOnlyFileIsNeitherWrittenNorDeleted) {
  const std::u16string path = folder_.Write("a", "");
  ASSERT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(path), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(ErrorOfCall(CreateFileW(path, {.access = FileAccess::kWrite})), ERROR_ACCESS_DENIED);
  // POSIX itself looks at the folder's permissions and not the file's when deleting, so the
  // platform function has to check this.
  EXPECT_EQ(ErrorOfCall(DeleteFileW(path)), ERROR_ACCESS_DENIED);
  ASSERT_TRUE(SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(DeleteFileW(path));
}

TEST_F(PlatformFiles, RenamingReplacesOnlyWhenAsked) {
  folder_.Write("a", "1");
  folder_.Write("b", "2");
  EXPECT_EQ(ErrorOfCall(MoveFileW(Path("a"), Path("B"))), ERROR_ALREADY_EXISTS);
  // The target matches the source itself, which must not count as a name already taken.
  EXPECT_TRUE(MoveFileW(Path("a"), Path("A")));
  EXPECT_THAT(Names(), ElementsAre(u"A", u"b"));
  EXPECT_TRUE(MoveFileW(Path("a"), Path("b"), IfExists::kReplace));
  EXPECT_THAT(Names(), ElementsAre(u"b"));
  EXPECT_EQ(Content("b"), "1");
}

TEST_F(PlatformFiles, ACopyIsWholeOrAbsent) {
  const std::string content(100'000, 'x');
  const std::u16string source = folder_.Write("a", content);
  // Without case, "A" is the source, and replacing it would destroy what is to be copied, so this
  // fails even with kReplace.
  EXPECT_FALSE(CopyFileW(source, Path("A"), IfExists::kReplace));
  // Makes the first file operation of the copy fail, then the second, and so on. If a copy takes 5
  // operations, rounds 1 to 5 fail and round 6 runs through, leaves "b" behind and ends the loop.
  for (int n = 1;; ++n) {
    FileSpy spy;
    spy.FailNth(n);
    const uint32_t error = ErrorOfCall(CopyFileW(source, Path("b"), IfExists::kFail));
    if (!spy.has_failed()) break;
    EXPECT_EQ(error, ERROR_CRC) << n;
    // Neither a partial copy nor a temporary file may remain. A leftover "b" would also make the
    // next round fail for the wrong reason. The spy fails only the nth operation, so this listing
    // is not disturbed.
    ASSERT_THAT(Names(), ElementsAre(u"a")) << n;
  }
  EXPECT_EQ(Content("b"), content);
  EXPECT_EQ(ErrorOfCall(CopyFileW(source, Path("b"), IfExists::kFail)), ERROR_FILE_EXISTS);
}

TEST_F(PlatformFiles, FoldersAreMadeListedAndRemoved) {
  EXPECT_TRUE(CreateDirectoryW(Path("B")));
  EXPECT_EQ(ErrorOfCall(CreateDirectoryW(Path("b"))), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(ErrorOfCall(ListFolder(Path("c"))), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(ErrorOfCall(CanListFolder(Path("c"))), ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(CanListFolder(Path("b")));
  folder_.Write("B/x", "");
  folder_.Write("a", "");
  std::filesystem::create_directory_symlink(folder_ / "B", folder_ / "c");
  // Sorted without case: by character codes "B" would come before "a".
  EXPECT_THAT(Names(), ElementsAre(u"a", u"B", u"c"));
  EXPECT_TRUE(FindFirstFileW(Path("c"))->is_link());

  // Removes the link and not the folder it leads to, which still holds x on the next line.
  EXPECT_TRUE(RemoveDirectoryW(Path("c")));
  EXPECT_EQ(ErrorOfCall(RemoveDirectoryW(Path("b"))), ERROR_DIR_NOT_EMPTY);
  EXPECT_TRUE(DeleteFileW(Path("b/x")) && RemoveDirectoryW(Path("b")));
  EXPECT_THAT(Names(), ElementsAre(u"a"));
}

TEST(Registry, NamesKeepTheirSpellingButMatchWithoutCase) {
  const ScopedRegistry registry;
  registry.Set(u"App\\b", u"Value", u"1");
  // Finds the key and the value set just before, so the data becomes "2" while both names keep
  // their first spelling.
  registry.Set(u"APP\\B", u"VALUE", u"2");
  registry.Set(u"app\\C", u"", u"");
  const RegistryKey app = RegistryKey(RegistryRoot::kLocalMachine).Open(u"aPP").value();
  EXPECT_THAT(app.SubKeyNames(), ElementsAre(u"b", u"C"));
  EXPECT_THAT(app.Open(u"b")->ValueNames(), ElementsAre(u"Value"));
  EXPECT_EQ(app.Open(u"b")->QueryValue(u"value")->AsString(), u"2");
  EXPECT_FALSE(RegistryKey(RegistryRoot::kCurrentUser).Open(u"App"));
}

TEST(Registry, AKeyThatWasDeletedWhileOpenRefusesChanges) {
  const ScopedRegistry registry;
  const RegistryKey root(RegistryRoot::kClassesRoot);
  const RegistryKey leaf = root.Create(u"a\\b\\c").value();
  // A key that still has subkeys, here c, is only removed by DeleteTree.
  EXPECT_FALSE(root.DeleteKey(u"a\\b"));
  // An empty path means the root itself, which can't be deleted.
  EXPECT_FALSE(root.DeleteTree(u""));
  EXPECT_TRUE(root.DeleteTree(u"A\\B"));
  EXPECT_THAT(root.Open(u"a")->SubKeyNames(), IsEmpty());
  // The handle outlives its key, and a change through it must not bring the key back.
  EXPECT_FALSE(leaf.SetValue(u"x", RegistryValue::Dword(1)));
  EXPECT_FALSE(leaf.Create(u"d"));
}

TEST(Registry, TheVendorKeyIsRedirectedToTheInstallation) {
  const ScopedRegistry registry;
  // Nothing is redirected until an installation key is set, so this check has to come first.
  EXPECT_FALSE(MapRegistryRoot(u"Software\\Wexo\\Maps").redirected);
  SetInstallationKey(u"SOFTWARE\\WEXO\\Desktop");
  // The leading backslash is dropped and the prefix matches without case; the rest, "Maps", is
  // appended to the installation key as it was spelled.
  EXPECT_THAT(MapRegistryRoot(u"\\software\\wexo\\Maps"),
              testing::FieldsAre(u"SOFTWARE\\WEXO\\Desktop\\Maps", true));
  // A key name of 300 characters is cut to 255.
  EXPECT_THAT(MapRegistryRoot(std::u16string(300, u'k')),
              testing::FieldsAre(std::u16string(255, u'k'), false));
}

}  // namespace
