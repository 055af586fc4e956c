/*
 * Looks for a dataset's coordinate system in the projection text beside it, and in the .mpa
 * container only when there is no such text. A text that fails is an error and does not fall back
 * to the container. A null result means that nothing is stored, which differs from the unknown
 * system.
 */
#include "projection/dataset_system.h"

#include <cstdint>

#include "base/exception.h"
#include "base/file/compound_file.h"
#include "projection/archive_fields.h"
#include "projection/system/registry.h"
#include "projection/system/unknown_system.h"
#include "projection/text/prj_file.h"
#include "projection/text/wkt_record.h"

namespace jvx {
namespace {

constexpr std::u16string_view kProjectionEntry = u"_PROJECTION_";
// The only other tag, 0xDAB97FEB, refers to a system stored elsewhere, which is never followed.
constexpr uint32_t kSystemFollowsTag = 0xEAB85EFC;

Counted<CCoreFileI> OpenProjectionEntry(CCompoundFile& container) {
  const auto index = container.FindEntry(kProjectionEntry);
  return index ? container.OpenSubFile(*index) : nullptr;
}

}  // namespace

Counted<CProjectionIEx> LoadDatasetCoordinateSystem(std::u16string_view dataset_path) {
  // Outside the try, so that a failure of the search itself keeps its own exception.
  const auto text_path = FindPrjFilePath(dataset_path);
  if (!text_path) return LoadCSFromMpa(dataset_path);
  try {
    return LoadCSFromPrjFile(*text_path);
  } catch (const CException&) {
    ThrowIMException(ErrorCode::kCheckFailed);
  }
}

Counted<CProjectionIEx> LoadCSFromPrjFile(std::u16string_view path) {
  // Outside the try as well: reading and parsing errors reach the caller, and only a parsed record
  // that gives no system becomes the unknown one.
  const SWktRecord record = ParseWktText(ReadPrjFileText(path));
  try {
    return CreateCSFromWktRecord(record);
  } catch (const CException&) {
    return CreateUnknownCS();
  }
}

Counted<CProjectionIEx> LoadCSFromMpa(std::u16string_view dataset_path) {
  const auto path = FindFileBeside(dataset_path, u".mpa");
  if (!path) return nullptr;
  const auto entry = OpenProjectionEntry(*OpenCompoundFile(*path));
  if (!entry) return nullptr;
  CCoreFileArc archive(entry);
  // Must come first, as it moves the archive past the tag to the system itself.
  ExpectArchiveTag(archive, kSystemFollowsTag);
  return LoadCSFromArchive(archive);
}

Counted<CProjectionIEx> CreateUnknownCS() { return MakeCounted<CUnknownCS>(); }

}  // namespace jvx
