/*
 * Writes a turns file into a temporary folder and opens it for tests to question. A failed opening
 * leaves the fixture false, and the accessors below path() and the bool test must then not be
 * called, since they dereference the database unchecked.
 */
#pragma once

#include <string>

#include "kit/network/files/turns.h"
#include "kit/temp_folder.h"
#include "turns/turns_database.h"
#include "turns/turns_file.h"
#include "turns/turns_index.h"

namespace jvx {

// A turns file of its own, open.
class TurnsFixture {
 public:
  explicit TurnsFixture(const kit::TurnsFile& file) : TurnsFixture(kit::Encode(file)) {}
  explicit TurnsFixture(const std::string& bytes)
      : path_(folder_.Write("net.tur", bytes)), database_(OpenTurnsDatabase(path_)) {}

  const std::u16string& path() const { return path_; }
  explicit operator bool() const { return static_cast<bool>(database_); }
  CTurnsDatabaseI& database() const { return *database_; }
  CTurnsIndexI& index(uint32_t level = 0) const { return database_->GetIndex(level); }
  const Counted<CTurnsFileI>& file() const { return index().GetTurnsFile(); }

 private:
  // The order matters: path_ is made through folder_, and database_ is opened from path_.
  kit::TempFolder folder_;
  std::u16string path_;
  Counted<CTurnsDatabaseI> database_;
};

}  // namespace jvx
