/*
 * Checks how failures are translated: from an OS error to a file cause, on to an error code with
 * its texts, and from there to an HRESULT, and how long texts are cut.
 */
#include "base/exception.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace jvx {
namespace {

TEST(Exception, AnOsErrorBecomesACodeAndThenAnHResult) {
  const struct {
    uint32_t os_error;
    ErrorCode code;
    std::u16string_view first_text;
  } cases[] = {
      {2, ErrorCode::kNotFound, u"a.jvx"}, {267, ErrorCode::kNotFound, u"a.jvx"},
      {38, ErrorCode::kEndOfInput, u""},   {112, ErrorCode::kDiskFull, u""},
      {32, ErrorCode::kFile, u""},         {300, ErrorCode::kFile, u""},
  };
  for (const auto& [os_error, code, first_text] : cases) {
    SCOPED_TRACE(os_error);
    // Filled with old texts to show that the copy replaces both. The path is kept only with
    // kNotFound; the other cases leave the first text empty.
    CIMExceptionImpl error(ErrorCode::kXml, u"old", u"old");
    CopyExceptionToIMError(CFileException(OsErrorToFileCause(os_error), os_error, u"a.jvx"),
                           &error);
    EXPECT_EQ(error.code(), code);
    EXPECT_EQ(error.first_text(), first_text);
    EXPECT_EQ(error.second_text(), u"");
    EXPECT_EQ(IMErrorToHResult(error.code()), E_FAIL);
  }
}

TEST(Exception, EveryKindHasItsHResult) {
  // Takes the route from exception to HRESULT through the error code, so standard exceptions get
  // an answer too.
  const auto result = [](const std::exception& e) { return IMErrorToHResult(ErrorOf(e).code()); };
  EXPECT_EQ(result(CMemoryException()), E_OUTOFMEMORY);
  EXPECT_EQ(result(std::bad_alloc()), E_OUTOFMEMORY);
  EXPECT_EQ(result(CNotSupportedException()), E_UNEXPECTED);
  EXPECT_EQ(result(CUserException()), E_ABORT);
  EXPECT_EQ(result(CIMExceptionEx(ErrorCode::kBadValue)), E_INVALIDARG);
  EXPECT_EQ(result(CArchiveException()), E_FAIL);
  EXPECT_EQ(result(std::runtime_error("foreign")), E_FAIL);
}

TEST(Exception, ALongTextIsCutBetweenCharacters) {
  const std::u16string start(255, u'a');
  // At most 256 units are kept: 255 letters and b. In the second text that limit would split the
  // emoji's surrogate pair, so the pair is dropped whole.
  const CIMExceptionEx exception(ErrorCode::kXml, start + u"bc", start + u"\U0001F600");
  EXPECT_EQ(exception.first_text(), start + u"b");
  EXPECT_EQ(exception.GetErrorMessage(), start);
}

}  // namespace
}  // namespace jvx
