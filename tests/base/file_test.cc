/*
 * Exercises the file classes from the bare system file up through read-ahead and windowed caching,
 * compound files and text files, and ends with the path helpers. Most tests write known bytes to
 * one temporary file, work on it through a class and then read the raw content back from disk.
 * Others use a memory file, which counts reads and can fail a chosen write. The caches are checked
 * by running the same random operations on a cached and an uncached file.
 */
#include "base/file/file.h"

#include <random>

#include "base/error_matchers.h"
#include "base/file/archive.h"
#include "base/file/cached_file.h"
#include "base/file/compound_file.h"
#include "base/file/path.h"
#include "base/file/std_file.h"
#include "base/file/text_file.h"
#include "base/memory_file.h"
#include "kit/compound_file.h"
#include "kit/temp_folder.h"
#include "platform/file_spy.h"
#include "platform/file_system.h"

namespace jvx {
namespace {

using enum OpenFlags;
using enum SeekOrigin;
using testing::ElementsAre;

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Answers with fewer than `count` bytes when the file ends first, and with an empty string at its
// end.
std::string ReadText(auto& file, size_t count) {
  std::vector<uint8_t> bytes(count);
  return {bytes.begin(), bytes.begin() + file.Read(bytes)};
}

class Files : public testing::Test {
 protected:
  std::string Content() const { return kit::ReadFile(folder_ / "a"); }
  // Returns the path, so a file can be written and opened in one expression.
  const std::u16string& Make(std::string_view bytes) const {
    folder_.Write("a", bytes);
    return path_;
  }

  kit::TempFolder folder_;
  const std::u16string path_ = kit::WindowsPath(folder_ / "a");
};

TEST_F(Files, AMissingFileIsNamedInTheError) {
  try {
    CMyStdFileFact().OpenFile(path_, kOpenForReading, 0);
    FAIL();
  } catch (const CFileException& exception) {
    EXPECT_EQ(exception.cause(), FileCause::kFileNotFound);
    EXPECT_EQ(exception.ToError().first_text(), path_);
  }
}

TEST_F(Files, CreatingEmptiesAFileUnlessToldNotTo) {
  CFile file(path_, kWrite | kCreate | kNoTruncate);
  file.Write(Bytes("abc"));
  file.Open(file.name(), kWrite | kCreate | kNoTruncate);  // exclusive, so it must close first
  EXPECT_EQ(file.GetLength(), 3);
  file.Open(path_, kWrite | kCreate);
  EXPECT_EQ(file.GetLength(), 0);
}

TEST_F(Files, PositionsAreUnsignedFromTheBeginning) {
  CFile file(Make("abcdef"), kReadWrite);
  // The offset is taken as unsigned 32 bits, so -1 is the last position there is. Reading there
  // finds nothing, and one step further is refused instead of wrapping to 0.
  EXPECT_EQ(file.Seek(-1, kBegin), 0xFFFFFFFF);
  EXPECT_EQ(ReadText(file, 1), "");
  EXPECT_THAT([&] { file.Seek(1, kCurrent); }, FailsWith(ErrorCode::kFile));
  EXPECT_EQ(file.Seek(-2, kEnd), 4);
  // Position 4 less 5 would be negative. The failed seek leaves the position alone, which is why
  // the read below still gets "ef".
  EXPECT_THAT([&] { file.Seek(-5, kCurrent); }, FailsWith(ErrorCode::kFile));
  EXPECT_EQ(file.GetLength(), 6);
  EXPECT_EQ(ReadText(file, 9), "ef");
  file.SetLength(2);
  EXPECT_EQ(Content(), "ab");
}

TEST_F(Files, SystemFailuresAreThrown) {
  CMyStdFile file;
  file.Open(Make("abc"), kReadWrite);
  FileSpy spy;
  spy.FailNth(1);
  EXPECT_THAT([&] { ReadText(file, 1); }, FailsWith(ErrorCode::kFile));
  spy.FailNth(1, ERROR_DISK_FULL);
  EXPECT_THAT([&] { file.Write(Bytes("x")); }, FailsWith(ErrorCode::kDiskFull));
  spy.FailNth(1);
  // Even when closing fails, the file counts as closed: it has no name, a flush finds no file, and
  // a second Close does nothing.
  EXPECT_THAT([&] { file.Close(); }, FailsWith(ErrorCode::kFile));

  EXPECT_FALSE(file.GetFileName());
  EXPECT_THAT([&] { file.Flush(); }, FailsWith(ErrorCode::kNotFound));
  EXPECT_NO_THROW(file.Close());
}

TEST_F(Files, FailingToSetAttributesDeletesOnlyANewFile) {
  // The spy lives only as long as one call, so the checks and writes in between are not disturbed.
  const auto open = [&] {
    FileSpy spy(FileOperation::kSetStatus);
    spy.FailNth(1);
    CMyStdFile().Open(path_, kWrite | kCreate | kNoTruncate, FILE_ATTRIBUTE_READONLY);
  };
  EXPECT_THAT(open, FailsWith(ErrorCode::kFile));
  // The file was made by the failed open, so it is taken away again. The one that existed before
  // keeps its content.
  EXPECT_FALSE(PathFileExistsW(path_));
  Make("kept");
  EXPECT_THAT(open, FailsWith(ErrorCode::kFile));
  EXPECT_EQ(Content(), "kept");
}

TEST_F(Files, TheStatusIsSetAndReadByPath) {
  EXPECT_FALSE(CFile::GetStatusOfPath(path_));
  FileStatus status = CFile::GetStatusOfPath(Make("abc")).value();
  // The second round has to clear the attribute that the first one set, and the time differs by
  // one between them, so neither check can pass on what was left from before.
  for (const uint8_t attribute : {1, 0}) {
    status.attribute = attribute;
    status.times = {.last_write = 1'000'000 + attribute, .last_access = -5};
    CFile::SetStatusOfPath(path_, status);
    // Resolved as text, since a is a file and has no parent step in it. The status names the plain
    // path.
    const FileStatus read = CFile::GetStatusOfPath(path_ + u"\\..\\a").value();
    EXPECT_THAT(read, testing::FieldsAre(testing::_, 3, attribute, path_));
    EXPECT_EQ(read.times.last_write, status.times.last_write);
    // The negative access time given above is not stored; the write time stands in for it.
    EXPECT_EQ(read.times.last_access, status.times.last_write);
  }
}

// Does the same random operations on `file` and on a plain file, and answers with what that holds.
std::string CompareWithPlainFile(CCoreFileIEx& file, uint32_t cache_size) {
  MemoryFile plain;
  // A fixed seed, so a failing step comes up again at the same place in the next run.
  std::mt19937 random(7);
  for (int step = 0; step < 3000 && !testing::Test::HasFailure(); ++step) {
    // About three sizes in four are below an eighth of the cache and stay mostly within it. The
    // rest go up to twice its size, so they have to cross or bypass it.
    const uint32_t size = random() % (random() % 4 ? cache_size / 8 : cache_size * 2);
    switch (random() % 8) {
      case 0:
        EXPECT_EQ(file.Seek(size * 2, kBegin), plain.Seek(size * 2, kBegin));
        break;
      case 1:
        EXPECT_EQ(file.Seek(size % 40, kCurrent), plain.Seek(size % 40, kCurrent));
        break;
      case 2:
        // Done for one size in eight, so the file has time to grow between cuts. The seek to the
        // end then puts both files at a known position.
        if (size % 8 == 0) {
          file.SetLength(size);
          plain.SetLength(size);
        }
        EXPECT_EQ(file.Seek(0, kEnd), plain.Seek(0, kEnd));
        break;
      case 3:
      case 4: {
        std::string text(size, '\0');
        for (char& byte : text) byte = static_cast<char>(random());
        file.Write(Bytes(text));
        plain.Write(Bytes(text));
        break;
      }
      // Covers 5 to 7, so three steps in eight are reads, compared in full with the plain file.
      default:
        EXPECT_EQ(ReadText(file, size), ReadText(plain, size)) << step;
    }
  }
  return plain.bytes;
}

TEST_F(Files, CachingChangesNoResult) {
  CMyStdCachedFile reading_ahead;
  reading_ahead.Open(path_, kReadWrite | kCreate);
  std::string expected = CompareWithPlainFile(reading_ahead, CMyStdCachedFile::kReadAheadBytes);
  reading_ahead.Close();
  EXPECT_EQ(Content(), expected);

  auto windowed = OpenCachedFile(CMyStdFileFact(), path_, kReadWrite | kCreate);
  expected = CompareWithPlainFile(*windowed, CCachedFile::kWindowBytes);
  windowed->Seek(0, kEnd);
  // Nothing closes or flushes the file after this write, so dropping the last handle must be what
  // stores it.
  windowed->Write(Bytes("stored at the end"));
  windowed.Reset();
  EXPECT_EQ(Content(), expected + "stored at the end");
}

TEST_F(Files, SingleBytesComeFromTheReadAhead) {
  CMyStdCachedFile file;
  file.Open(Make(std::string(300, 'x')), kOpenForReading);
  const FileSpy reads(FileOperation::kRead);
  for (uint32_t position = 0; !ReadText(file, 1).empty();) {
    // Asking for the position between reads must neither throw away the bytes read ahead nor
    // report how far the system file has got.
    ASSERT_EQ(file.Seek(0, kCurrent), ++position);
  }
  // Three system reads serve all 300 single bytes and the last read that finds the end.
  EXPECT_EQ(reads.count(), 3);
}

TEST(CachedFile, ReloadsOnlyPastTheWindowAndKeepsToItsRange) {
  const auto memory = MakeCounted<MemoryFile>(std::string(5000, 'x'));
  CCachedFile file(memory);
  ReadText(file, 48);
  // 48 and 2000 bytes make 2048, all from one load. The single byte after them needs the second.
  ReadText(file, 2000);
  EXPECT_EQ(memory->reads, 1);
  ReadText(file, 1);
  EXPECT_EQ(memory->reads, 2);

  EXPECT_THAT([&] { file.Seek(-1, kBegin); }, FailsWith(ErrorCode::kNotSupported));
  // The highest position that can be sought, but a byte read there would end beyond the range.
  file.Seek(0x7FFFFFFF, kBegin);
  EXPECT_THAT([&] { ReadText(file, 1); }, FailsWith(ErrorCode::kNotSupported));
  file.Close();
  // A closed file is refused even when no bytes are asked for.
  EXPECT_THAT([&] { ReadText(file, 0); }, FailsWith(ErrorCode::kNotFound));
}

// The number after each text is spare room: the first entry takes 0 to 3 with room to 5, the
// second 5 to 9 with room to 10.
const std::string kTwoSubFiles = kit::CompoundFile({{u"one", "abc", 2}, {u"two", "defg", 1}});

TEST_F(Files, SubFilesKeepToTheirOwnBytesAndOutliveTheirContainer) {
  auto compound = OpenCompoundFile(Make(kTwoSubFiles));
  EXPECT_FALSE(compound->FindEntry(u"TWO"));
  CCoreFileArc one(compound->OpenSubFile(0));
  CCoreFileArc two(compound->OpenSubFile(compound->FindEntry(u"two").value()));
  // The sub files hold on to what they need of the container. They also keep a position each, so
  // the reads below can take turns.
  compound.Reset();

  EXPECT_EQ(ReadText(one, 1), "a");
  EXPECT_EQ(ReadText(two, 2), "de");
  EXPECT_EQ(ReadText(one, 9), "bc");
  // Seeks are clamped to the sub file: from 2, going back 10 gives 0, and 5 past the end gives 4.
  EXPECT_EQ(two.Seek(-10, kCurrent), 0);
  EXPECT_EQ(two.Seek(5, kEnd), 4);
  EXPECT_EQ(ReadText(two, 9), "");
}

TEST(CompoundFile, RefusesABadDirectory) {
  // Overwrites bytes in place. The offsets follow the layout: 8 bytes of header, then 524 for each
  // entry, with a name of 512 bytes followed by the start, the end of the data and the end of the
  // room, four bytes each.
  const auto patched = [](size_t offset, std::string_view bytes) {
    return std::string(kTwoSubFiles).replace(offset, bytes.size(), bytes);
  };
  const std::string bad[] = {
      "CFIL",
      patched(0, "X"),
      std::string("CFIL\x96\x11\x7D\0", 8),  // a directory of nearly 4 GiB
      kTwoSubFiles.substr(0, 8 + 2 * 524 - 1),
      patched(8 + 512, "\1"),          // the first entry starts late
      patched(8 + 516, "\6"),          // its data ends after its room
      patched(8 + 524 + 512, "\3"),    // the second starts in the room of the first
      patched(8 + 524 + 523, "\x80"),  // its room ends beyond 2 GiB
  };
  for (const std::string& bytes : bad) {
    EXPECT_THAT([&] { CreateCompoundFile(MakeCounted<MemoryFile>(bytes)); },
                FailsWith(ErrorCode::kArchive))
        << &bytes - bad;
  }
  EXPECT_TRUE(
      CreateCompoundFile(MakeCounted<MemoryFile>(kit::CompoundFile({})))->entries().empty());
}

TEST(CompoundFile, CutsAnUnterminatedNameBetweenCharacters) {
  // A name field holds 256 units, and these names fill it with no terminator. 255 units are kept,
  // so the first loses its b, while the second would end in half an emoji and loses the whole
  // pair.
  const std::u16string start(254, u'n');
  const auto compound = CreateCompoundFile(
      MakeCounted<MemoryFile>(kit::CompoundFile({{start + u"ab", ""}, {start + u"😀", ""}})));
  EXPECT_EQ(compound->entries()[0].name, start + u"a");
  EXPECT_EQ(compound->entries()[1].name, start);
}

TEST(CompoundFile, OnlyTheLastSubFileGrowsAndOnlyByWhatWasWritten) {
  const auto memory = MakeCounted<MemoryFile>(kTwoSubFiles);
  {
    const auto compound = CreateCompoundFile(memory);
    const auto write_to = [&](size_t index) {
      // The sub file is a temporary, gone once the write is done, so successive writes do not
      // count as two users.
      return [&, index] { compound->OpenSubFile(index)->Write(Bytes("123456")); };
    };
    EXPECT_THAT(write_to(0), FailsWith(ErrorCode::kNotSupported));
    memory->failing_write = 1;
    EXPECT_THAT(write_to(1), FailsWith(ErrorCode::kDiskFull));
    // The failed write must not leave the entry claiming bytes that were never stored.
    EXPECT_EQ(compound->entries()[1].size(), 4);
    write_to(1)();

    const auto reader = compound->OpenSubFile(1);
    reader->Seek(0, kEnd);
    compound->ShrinkEntry(1, 1);
    // The reader still stands at 6 while the data now ends at 5, so there is nothing to read.
    EXPECT_EQ(ReadText(*reader, 1), "");
    // Five bytes are left, so taking away six is refused.
    EXPECT_THAT([&] { compound->ShrinkEntry(1, 6); }, FailsWith(ErrorCode::kDiskFull));
    EXPECT_THAT(write_to(1), FailsWith(ErrorCode::kFile));  // as its second user
  }
  // Opened anew after the first container has ended, so this checks what was written back to the
  // directory and not what was held in memory.
  const auto reopened = CreateCompoundFile(memory);
  EXPECT_EQ(ReadText(*reopened->OpenSubFile(1), 9), "12345");
  // The room ended at 10 and the data grew from 4 bytes to 6, which moved it to 12. Taking one
  // byte off again did not bring it back.
  EXPECT_EQ(reopened->entries()[1].allocated_end, 12);
}

TEST_F(Files, TextIsReadInLinesOrPieces) {
  const std::string mark = "\xEF\xBB\xBF";
  // Files that start with this mark are read as UTF-8. With an incomplete mark, the same bytes
  // come out as windows-1252 characters.
  const struct {
    std::string bytes;
    std::vector<std::u16string> pieces;
  } cases[] = {
      {"", {}},
      {"a\r\nb", {u"a\n", u"b"}},
      {"a\nb\r\n", {u"a\nb\n"}},
      {"a\rb\r\nc\r", {u"a\rb\n", u"c\r"}},
      {"\r\r\nb\r\n", {u"\r\r\nb\n"}},
      {"abcd\refghij", {u"abcd\r", u"efghi", u"j"}},
      {"\xEF\xBB\x80", {u"ï»€"}},
      {mark + "é€😀", {u"é€😀"}},
      {mark + "\xC3" + "A\x80\xE2\x82", {u"?A\uFFFD"}},
  };
  for (const auto& [bytes, expected] : cases) {
    CStStdioFile file;
    file.Open(Make(bytes), kOpenForReading | kText);
    // Room for five units and a terminator, so longer text comes in pieces. A line ends at \r\n,
    // which is read as \n, while a lone \r or \n is ordinary text.
    char16_t buffer[6];
    std::vector<std::u16string> pieces;
    while (const auto piece = file.ReadString(buffer)) pieces.emplace_back(*piece);
    EXPECT_EQ(pieces, expected);
  }
}

TEST_F(Files, AUnitThatWasHeldBackWaitsForRoom) {
  CStStdioFile file;
  file.Open(Make("\rx"), kOpenForReading);
  char16_t small[1];
  char16_t buffer[2];
  // To tell whether \n follows the \r, the reader has to look at x and hold it back. A buffer with
  // room for just the terminator then gets an empty piece, not the end of the file, and x is not
  // lost.
  EXPECT_EQ(file.ReadString(buffer), u"\r");
  EXPECT_EQ(file.ReadString(small), u"");
  EXPECT_EQ(file.ReadString(buffer), u"x");
}

TEST_F(Files, NewTextIsUtf8AndOldTextKeepsItsEncoding) {
  const std::u16string long_line(130, u'x');
  const std::u16string last_line(128, u'y');
  CStStdioFile file;
  file.Open(path_, kWrite | kCreate | kText);
  // In the file \n becomes \r\n. The last line has none and must still be read back as a line.
  file.WriteString(u"é\n\n" + long_line + u"\n" + last_line);
  EXPECT_THAT(Content(), testing::StartsWith("\xEF\xBB\xBF\xC3\xA9\r\n\r\nx"));
  file.SeekToBegin();
  std::vector<std::u16string> lines;
  while (const auto line = file.ReadString()) lines.push_back(*line);
  EXPECT_THAT(lines, ElementsAre(u"é", u"", long_line, last_line));

  // This file has no mark, so é is added as the single byte E9 and no mark is put in.
  file.Open(Make("a"), kWrite | kCreate | kNoTruncate);
  file.SeekToEnd();
  file.WriteString(u"é\n");
  EXPECT_EQ(Content(), "a\xE9\r\n");
}

TEST_F(Files, TextReadsTheSameAcrossTheReadAhead) {
  // Runs of ASCII and multi-byte sequences that fall across the ends of the read-ahead.
  std::u16string line;
  // Zero to six letters before each 11 bytes of mixed sequences keep shifting where those start,
  // so a buffer's end can fall inside any of them. The \r before - also tests the unit held back.
  for (int i = 0; i < 40; ++i) line += std::u16string(i % 7, u'x') + u"é€😀\r-";
  CStStdioFile file;
  file.Open(path_, kWrite | kCreate | kText);
  file.WriteString(line + u"\n" + line);
  file.SeekToBegin();
  std::vector<std::u16string> lines;
  while (const auto read = file.ReadString()) lines.push_back(*read);
  EXPECT_THAT(lines, ElementsAre(line, line));
}

TEST(Paths, AreTakenApart) {
  EXPECT_EQ(RemoveFileName(u"C:\\a/b.c"), u"C:\\a/");
  // Only the last dot of the last component counts, so the dot in a folder name gives no
  // extension.
  EXPECT_EQ(FindPathExtension(u"a.b\\c.d.e"), u".e");
  EXPECT_EQ(FindPathExtension(u"a.b\\c"), u"");
  EXPECT_EQ(GetFileBaseName(u"a\\c.d.e"), u"c.d");
  EXPECT_EQ(GetFileBaseName(u".e"), u"");
  // A backslash is added even after the slash that is already there.
  EXPECT_EQ(GetPathFolder(u"a/b"), u"a/\\");
  EXPECT_EQ(GetPathRoot(u"C:/a/b"), u"C:/");
  EXPECT_EQ(GetPathRoot(u"a\\b//srv/share/c"), u"a\\b//srv/share/");
  EXPECT_EQ(GetPathRoot(u"abc"), u"abc");
}

TEST(Paths, HaveAKindAndARoot) {
  const struct {
    std::u16string_view path;
    std::optional<PathKind> kind;
    std::optional<std::u16string_view> root;
  } cases[] = {
      {u"C:\\x\\y", PathKind::kDrive, u"C:\\"},
      {u"\\\\srv\\share\\x", PathKind::kUnc, u"\\\\srv\\share\\"},
      {u"x/y", PathKind::kRelative, {}},
      {u"\\\\srv\\share", {}, {}},
      {u"\\x", {}, {}},
      {u"C:x", {}, {}},
  };
  for (const auto& [path, kind, root] : cases) {
    EXPECT_EQ(ClassifyPath(path), kind);
    EXPECT_EQ(GetPathDriveRoot(path), root);
  }
}

TEST(Paths, AreJoinedButNeverCut) {
  // Three units and a terminator fill the 4. The next call has to add a separator, needs 4 as
  // well, and is refused at 3 instead of being cut.
  EXPECT_EQ(CombinePathBuffer(u"a\\", u"b", 4), u"a\\b");
  EXPECT_FALSE(CombinePathBuffer(u"a", u"b", 3));
  EXPECT_EQ(AppendRelativePath(u"C:\\a\\b", u"..\\..\\c"), u"C:\\c");
  // One step up reaches the root. The two that are left over stay in the path as text.
  EXPECT_EQ(AppendRelativePath(u"C:\\a", u"..\\..\\..\\c"), u"C:\\..\\..\\c");
  EXPECT_EQ(ResolveRelativePath(u"b", u"a.xml"), u"b");
  EXPECT_EQ(ResolveRelativePath(std::u16string(257, u'b'), u"C:\\a.xml").size(), 260);
  EXPECT_THAT([] { ResolveRelativePath(std::u16string(258, u'b'), u"C:\\a.xml"); },
              FailsWith(ErrorCode::kOutOfMemory));
}

TEST_F(Files, AResolvedPathMustExist) {
  // The folder sub does not exist, which does not matter: the path is worked out as text, and only
  // the result has to exist.
  const std::u16string base = kit::WindowsPath(folder_ / "sub/net.rs");
  try {
    CopyPathWithBackslashes(u"../a", base);
    FAIL();
  } catch (const CIMExceptionEx& exception) {
    EXPECT_EQ(exception.code(), ErrorCode::kNotFound);
    // The error names the full path that was looked for, not the relative one passed in.
    EXPECT_EQ(exception.first_text(), path_);
  }
  Make("");
  EXPECT_EQ(CopyPathWithBackslashes(u"../a", base), path_);
  EXPECT_EQ(CopyPathWithBackslashes(path_, base), path_);
  // A path that starts at a root but names no drive is of no supported kind, whether or not it
  // exists.
  EXPECT_THAT([&] { CopyPathWithBackslashes(u"/tmp", base); }, FailsWith(ErrorCode::kNotSupported));
}

}  // namespace
}  // namespace jvx
