#include "base/file/core_file.h"

#include "base/exception.h"

namespace jvx {

void CCoreFileIEx::CheckOpen() const {
  if (!IsOpen()) ThrowFileException(FileCause::kBadPath, kNoOsError);
}

}  // namespace jvx
