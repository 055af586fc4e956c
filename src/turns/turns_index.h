// The turn index of one level: four sections of records sorted by edge, read from the turns file
// in blocks on demand, which find the rows of the level by edge and hand them out as browsers.
//
// What cannot be read is thrown: a section block that does not decode, or whose keys are out of
// order, is ErrorCode::kCheckFailed. Sections share the turns file's stream, and so one thread.

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/counted.h"
#include "network/elements.h"
#include "turns/browser.h"
#include "turns/turns_file.h"

namespace jvx {

// The candidates for the turns that join a key edge to a partner edge; see CTurnsIndexI::FindTurn.
class CTurnsCursor {
 public:
  enum class Kind : uint32_t { kNone = 0, kSimple = 1, kComplex = 2 };
  struct Entry {
    DirectedEdge partner;
    Kind kind;
    uint32_t row;
    uint32_t count;
  };
  struct Found {
    Kind kind = Kind::kNone;
    Counted<CCTBrowserI> browser = {};
  };

  // The browser of the first entry whose partner is `edge`; kind kNone without one. The cursor
  // keeps the browsers that it hands out, and sets them up again once they are released.
  Found GetBrowser(DirectedEdge edge) const;
  // Lets the browsers that it keeps drop the rows that they have read.
  void ReleaseRows() const;

 private:
  friend class CTurnsIndexIm;

  Counted<CTurnsFileI> file_;
  uint32_t level_ = 0;
  DirectedEdge key_ = 0;
  std::vector<Entry> entries_;
  mutable Counted<CCTBrowserI> simple_browser_;
  mutable Counted<CCTBrowserI> browser_;
};

// Which end of a turn a single-elements record describes: the twin with the set flag starts on
// its edge, the other ends there.
enum class SingleElementKind : uint32_t { kEnd = 0, kStart = 1 };

class CTurnsIndexI {
 public:
  virtual ~CTurnsIndexI() = default;

  // Fills `cursor` with the first-section records of the key that have the flag. False, with the
  // cursor left as it was, when there are none. A cursor that is kept causes no allocation.
  virtual bool FindTurn(DirectedEdge key, TurnFlag flag, CTurnsCursor& cursor) = 0;
  // These fill `browsers`, which they empty first and whose room they keep. The browsers come
  // from a pool of the index, and are set up again once their holders have released them.
  //
  // The turns of the next level up that lie on the key edge at the position, as browsers moved
  // down to this level. False when there are none, and always on the top level.
  virtual bool FindSingleElement(DirectedEdge key, float position, SingleElementKind kind,
                                 CCTBrowserCollection& browsers) = 0;
  // The rows of this level that lie on the key edge alone, as browsers that have stepped onto it.
  // False when the section has no record for the key and kind; when true, there may be no browsers.
  virtual bool GetBrowsers(DirectedEdge key, SingleElementKind kind,
                           CCTBrowserCollection& browsers) = 0;
  // A browser for each row that the key edge is part of; false when the key has no record.
  virtual bool FindFourth(DirectedEdge key, CCTBrowserCollection& browsers) = 0;
  // Empty for a row not below the level's row count.
  virtual Counted<CCTBrowserI> GetElementBrowser(uint32_t row) = 0;
  // Lets the browsers of the pool that nobody holds drop the rows that they have read, so that
  // their blocks can go.
  virtual void ReleaseRows() = 0;
  virtual const Counted<CTurnsFileI>& GetTurnsFile() const = 0;
  // Drops what this level's questions have decoded: section blocks, and the level's rows.
  virtual void FlushSections() = 0;
};

// The indexes of all levels of a file, whose directories follow each other from the index offset.
std::vector<std::unique_ptr<CTurnsIndexI>> ReadTurnsIndexes(const Counted<CTurnsFileI>& file);

}  // namespace jvx
