#include "turns/turns_database.h"

#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/file/path.h"
#include "platform/file_system.h"
#include "turns/turns_index.h"

namespace jvx {
namespace {

class CTurnsDatabaseIm final : public CTurnsDatabaseI, public CountedObject {
 public:
  explicit CTurnsDatabaseIm(std::u16string_view path)
      : file_(ReadTurnsFileHeader(path)), indexes_(ReadTurnsIndexes(file_)) {}

  uint32_t GetLevelCount() const override { return file_->GetLevelCount(); }
  CTurnsIndexI& GetIndex(uint32_t level) override { return *indexes_.at(level); }
  uint32_t GetRowCount(uint32_t level) const override { return file_->GetRowCount(level); }
  void FlushSections(uint32_t level) override { indexes_.at(level)->FlushSections(); }

 private:
  Counted<CTurnsFileI> file_;
  std::vector<std::unique_ptr<CTurnsIndexI>> indexes_;  // by level
};

}  // namespace

Counted<CTurnsDatabaseI> OpenTurnsDatabase(std::u16string_view path) {
  const std::optional<std::u16string_view> base = GetFileBaseName(path);
  if (!base || base->empty()) return nullptr;
  const std::u16string file =
      std::u16string(RemoveFileName(path)) + std::u16string(*base) + u".tur";
  if (!PathFileExistsW(file)) return nullptr;
  try {
    return MakeCounted<CTurnsDatabaseIm>(file);
  } catch (const std::bad_alloc&) {
    throw;  // the open fails rather than lose every stored turn
  } catch (const std::exception&) {
    // A damaged file counts as none, so that the network falls back on the next kind.
    return nullptr;
  }
}

}  // namespace jvx
