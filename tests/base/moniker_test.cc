/*
 * Checks both directions between file paths and monikers, which are chains of prefixed steps
 * joined by slashes. Resolving starts from the folders and registry key in a context, encoding
 * looks for a form relative to such a folder, and a converter joins the two. The path map tests
 * write redirections to a scoped registry and follow them through the same resolver.
 */
#include "base/moniker/moniker.h"

#include <gmock/gmock.h>

#include "base/file/path.h"
#include "base/moniker/converter.h"
#include "platform/scoped_registry.h"

namespace jvx {
namespace {

using Text = std::optional<std::u16string>;

// The context holds a file folder and a registry key but no application folder. Tests that need
// one set it or rely on the default.
class Monikers : public testing::Test {
 protected:
  Monikers() {
    context_->Set(MonikerBase::kFileFolder, u"C:\\data\\");
    context_->Set(MonikerBase::kRegistryKey, u"HKEY_LOCAL_MACHINE\\App\\");
  }

  Text Resolve(std::u16string_view moniker, size_t size = MAX_PATH) const {
    return ResolvePrefixedPath(*context_, moniker, size);
  }

  const Counted<CFMoniCntxImpl> context_ = MakeCounted<CFMoniCntxImpl>();
  const ScopedRegistry registry_;
};

TEST_F(Monikers, ResolveStepByStep) {
  context_->Set(MonikerBase::kApplicationFolder, u"D:/app/");
  registry_.Set(u"App\\Paths", u"Data", u"E:/maps\\");
  registry_.Set(u"App", u"Sub", u"roads");
  registry_.Set(u"App", u"Number", RegistryValue::Dword(1));
  // Each step adds to the path so far. FLDG: drops its own argument and can only come first,
  // prefixes are case-sensitive, and a step after a slash may not be empty. A ".." is folded into
  // the path, while a "." stays. Registry values that are not text resolve to nothing.
  const std::pair<std::u16string_view, Text> cases[] = {
      {u"FLDG:ignored", u"C:\\data"},
      {u"FLDG:/SMDG:..\\idx\\a.jvi", u"C:\\idx\\a.jvi"},
      {u"APDG:/SMDG:.\\x\\", u"D:\\app\\.\\x\\"},
      {u"SMDGX:D:\\x\\/SMDG:y", u"D:\\x\\y"},
      {u"RGDG:Paths\\Data/RGDG:Sub", u"E:\\maps\\roads"},
      {u"RGDG:Number", {}},
      {u"SMDG:a/FLDG:", {}},
      {u"FLDG:/", {}},
      {u"fldg:", {}},
      {u"FLDG", {}},
      {u"C:\\plain", {}},
  };
  for (const auto& [moniker, path] : cases) EXPECT_EQ(Resolve(moniker), path);
  // The size includes the terminator, so "abc" needs 4.
  EXPECT_EQ(Resolve(u"SMDG:abc", 4), u"abc");
  EXPECT_FALSE(Resolve(u"SMDG:abc", 3));
}

TEST(MonikerEncoding, TakesTheFirstFormThatIsAllowed) {
  constexpr MonikerForms kRelative = {.below = true, .one_step_up = true};
  const struct {
    std::u16string_view base;
    MonikerForms forms;
    Text moniker;
  } cases[] = {
      {u"c:\\DATA\\sub", {}, u"FLDG:/SMDG:a.jvi"},
      {u"C:\\data", kRelative, u"FLDG:/SMDG:sub\\a.jvi"},
      {u"C:\\data", {}, {}},
      {u"C:\\data\\other\\", {.one_step_up = true}, u"FLDG:/SMDG:..\\sub\\a.jvi"},
      {u"C:\\dat", kRelative, u"FLDG:/SMDG:..\\data\\sub\\a.jvi"},
      {u"C:\\dat", {.one_step_up = true}, {}},
      {u"C:\\data\\other\\deep", kRelative, {}},
      {u"D:\\", {.one_step_up = true, .absolute = true}, u"SMDG:C:\\data\\sub\\a.jvi"},
      {u"no\\root", {.one_step_up = true, .absolute = true}, {}},
  };
  for (const auto& [base, forms, moniker] : cases) {
    EXPECT_EQ(EncodePathAsMoniker(u"C:\\data\\sub\\a.jvi", base, u"FLDG:", forms), moniker);
  }
  // The moniker "FLDG:/SMDG:a" has 12 units and would need 13 with its terminator.
  EXPECT_FALSE(EncodePathAsMoniker(u"C:\\a", u"C:\\", u"FLDG:", {}, 12));
  // A path of 261 units exceeds MAX_PATH, so the large output size does not help.
  EXPECT_FALSE(
      EncodePathAsMoniker(u"C:\\" + std::u16string(258, u'a'), u"C:\\", u"FLDG:", {}, 999));
}

TEST_F(Monikers, AConverterGoesBothWays) {
  const CPath2MonkIm converter(context_);
  // The context has no application folder, so the folder of the running module stands in for it. A
  // path on another drive gets the absolute form.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"C:\\other\\a.jvi", u"FLDG:/SMDG:..\\other\\a.jvi"},
      {*GetPathFolder(*GetModuleFileNameW()) + u"a.jvi", u"APDG:/SMDG:a.jvi"},
      {u"D:/x/a.jvi", u"SMDG:D:\\x\\a.jvi"},
  };
  for (const auto& [path, moniker] : cases) {
    EXPECT_EQ(converter.PathToMoniker(path), moniker);
    EXPECT_EQ(converter.MonikerToPath(moniker), ToBackslashPath(path));
  }
}

TEST_F(Monikers, ACloneSharesNotEvenTheFallback) {
  // This context falls back on the fixture's for names it lacks. The empty key set next is a value
  // of its own and hides the fallback.
  const auto context = MakeCounted<CFMoniCntxImpl>(context_);
  context->Set(MonikerBase::kRegistryKey, u"");
  const auto clone = CPath2MonkIm(context).Clone();
  context_->Set(MonikerBase::kFileFolder, u"changed");
  EXPECT_EQ(context->Lookup(MonikerBase::kFileFolder), u"changed");
  // The clone copied the fallback's values too, so the later change reaches the context but not
  // the clone.
  EXPECT_EQ(clone->MonikerToPath(u"FLDG:"), u"C:\\data");
  EXPECT_EQ(clone->GetContext().Lookup(MonikerBase::kRegistryKey), u"");
  EXPECT_FALSE(clone->GetContext().Lookup(MonikerBase::kApplicationFolder));
}

TEST_F(Monikers, APathMapRedirectsAllFilesOrOne) {
  // MapTo redirects a whole entry and MapToFile a single file, which may get a new name.
  // ExcludeFileMap stops both for its file, so "kept" stays in C:\start.
  registry_.Set(u"App\\Maps\\Start", u"Folder", u"C:\\start");
  registry_.Set(u"App\\Maps\\Start", u"MapTo", u"Other");
  registry_.Set(u"App\\Maps\\Start", u"MapToFile:moved", u"Region:renamed");
  registry_.Set(u"App\\Maps\\Start", u"MapToFile:broken", u"Region:");
  registry_.Set(u"App\\Maps\\Start", u"MapToFile:kept", u"Region:renamed");
  registry_.Set(u"App\\Maps\\Start", u"ExcludeFileMap:kept", u"");
  registry_.Set(u"App\\Maps\\Other", u"Folder", u"D:\\data\\");
  registry_.Set(u"App\\Maps\\Region", u"Folder", u"E:\\r1");
  registry_.Set(u"App\\Maps\\Region", u"MapTo", std::u16string(256, u'x'));  // too long to count
  // Empty parts between colons are skipped, yet the last argument fails: with 17 + 239 = 256 units
  // it is too long.
  const std::pair<std::u16string, Text> cases[] = {
      {u"Maps::Start:Folder", u"D:\\data"},
      {u"Maps:Start:Folder:any", u"D:\\data\\any"},
      {u"Maps:Start:Folder:moved", u"E:\\r1\\renamed"},
      {u"Maps:Start:Folder:kept", u"C:\\start\\kept"},
      {u"Maps:Start:Folder:broken", {}},
      {u"Maps:Start:Missing", {}},
      {u"Maps:Missing:Folder", {}},
      {u"Maps:Start", {}},
      {u"Maps:Start:Folder" + std::u16string(239, u':'), {}},
  };
  for (const auto& [argument, path] : cases) EXPECT_EQ(Resolve(u"MPDG:" + argument), path);
}

TEST_F(Monikers, APathMapIsFollowedFor1024Redirections) {
  const auto node = [](int number) { return std::u16string(1, u'\u4E00' + number); };
  registry_.Set(u"App\\Maps\\" + node(0), u"Folder", u"end");
  // Each node points to the one before it, and only node 0 has a folder, so starting at node n
  // takes exactly n redirections.
  for (int i = 1; i <= 1025; ++i) registry_.Set(u"App\\Maps\\" + node(i), u"MapTo", node(i - 1));
  EXPECT_EQ(Resolve(u"MPDG:Maps:" + node(1024) + u":Folder"), u"end");
  EXPECT_FALSE(Resolve(u"MPDG:Maps:" + node(1025) + u":Folder"));
}

}  // namespace
}  // namespace jvx
