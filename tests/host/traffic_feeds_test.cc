// The reader of a traffic feed folder.

#include "host/objects/traffic_feeds.h"

#include <gmock/gmock.h>

#include <filesystem>

#include "host/api/errors.h"
#include "kit/temp_folder.h"

namespace host {
namespace {

TEST(FolderTrafficFeedReader, ServesTheSpeedsWindowAndUnitOfItsFolder) {
  const kit::TempFolder folder;
  // Besides plain records, the reader has to accept a comment line, spaces around a field, a
  // carriage return at the end of a line and an empty line.
  folder.Write("speeds.csv",
               "# key,from,to,speed\n7,100,100.5,42.5\n7, 100.5 ,101,0\r\n\n8,100,101,60\n");
  folder.Write("window.csv", "100,100.75\n");
  folder.Write("unit.csv", "31\n");
  const auto reader = MakeCom<FolderTrafficFeedReader>();
  ASSERT_EQ(reader->Open(kit::WindowsPath(folder.path()).c_str(), nullptr), S_OK);

  double start = 0;
  double end = 0;
  ASSERT_EQ(reader->GetTimeWindow(0, 0, &start, &end), S_OK);
  EXPECT_EQ(start, 100);
  EXPECT_EQ(end, 100.75);
  int32_t unit = 0;
  ASSERT_EQ(reader->GetSpeedUnit(&unit), S_OK);
  EXPECT_EQ(unit, kKilometersPerHourSpeedUnit);

  float speed = 0;
  double from = -1;
  double to = -1;
  // The time 100.25 lies in the record from 100 to 100.5, and the whole span of that record comes
  // back with the speed.
  ASSERT_EQ(reader->GetValue(7, 100.25, &speed, &from, &to), S_OK);
  EXPECT_EQ(speed, 42.5f);
  EXPECT_EQ(from, 100);
  EXPECT_EQ(to, 100.5);
  // Only the window is served, and a speed holds no longer than the window does.
  ASSERT_EQ(reader->GetValue(8, 100.5, &speed, &from, &to), S_OK);
  EXPECT_EQ(from, 100);
  EXPECT_EQ(to, 100.75);
  // The end of the window is exclusive, so 100.75 itself has no value, although the record for key
  // 8 runs to 101. Then come a time before the window and a key without records.
  EXPECT_EQ(reader->GetValue(8, 100.75, &speed, &from, &to), S_FALSE);
  EXPECT_EQ(reader->GetValue(8, 99.9, &speed, &from, &to), S_FALSE);
  EXPECT_EQ(reader->GetValue(9, 100.25, &speed, &from, &to), S_FALSE);
  EXPECT_EQ(to, 100.75);  // untouched without a value
  // Requests that found no value count as well: two with a speed and three without.
  EXPECT_EQ(reader->value_requests(), 5);
}

TEST(FolderTrafficFeedReader, RefusesFoldersWithoutSpeedsAndLinesThatAreNoRecords) {
  const kit::TempFolder folder;
  const std::u16string path = kit::WindowsPath(folder.path());
  const auto reader = MakeCom<FolderTrafficFeedReader>();
  // A missing speeds file is an access error, unlike a file whose content is wrong.
  EXPECT_EQ(reader->Open(path.c_str(), nullptr), kErrorFileAccess);
  // A field too few, a field too many, a time that is no number, a key with a fraction and an
  // infinite key.
  for (const char* speeds : {"7,100,101\n", "7,100,101,60,1\n", "7,a,101,60\n", "7.5,100,101,60\n",
                             "inf,100,101,60\n"}) {
    folder.Write("speeds.csv", speeds);
    EXPECT_EQ(reader->Open(path.c_str(), nullptr), E_INVALIDARG) << speeds;
  }
  // The speeds are valid from here on, so that only the window can be the reason for a refusal.
  folder.Write("speeds.csv", "7,100,101,60\n");
  // A window that holds no time, or that starts at the time of no window at all.
  for (const char* window : {"101,100\n", "100,100\n", "0,100\n"}) {
    folder.Write("window.csv", window);
    EXPECT_EQ(reader->Open(path.c_str(), nullptr), E_INVALIDARG) << window;
  }
  // The window file is optional: the folder opens without it, and only the question for the window
  // fails.
  std::filesystem::remove(folder.path() / "window.csv");
  ASSERT_EQ(reader->Open(path.c_str(), nullptr), S_OK);
  double start = 0;
  double end = 0;
  EXPECT_EQ(reader->GetTimeWindow(0, 0, &start, &end), E_FAIL);
}

}  // namespace
}  // namespace host
