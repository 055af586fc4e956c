/*
 * Walks a shared turn collection by position and appends an enumerator's turns to another
 * collection, all or none.
 */
#include "network/turn/record.h"

#include "base/exception.h"

namespace jvx {

void CTurnEnum::Reset() {
  ThrowNotSupportedIfFalse(static_cast<bool>(turns_));
  position_ = 0;
}

std::optional<TurnRecord> CTurnEnum::Next() {
  ThrowNotSupportedIfFalse(static_cast<bool>(turns_));
  if (position_ >= turns_->size()) return std::nullopt;
  return (*turns_)[position_++];
}

void AppendFromEnum(CTurnColl& turns, CTurnEnumI& source) {
  const size_t count = turns.size();
  try {
    source.Reset();
    while (const std::optional<TurnRecord> turn = source.Next()) turns.push_back(*turn);
  } catch (...) {
    // With 3 turns held and a failure after 2 more, this cuts 5 back to 3.
    turns.resize(count);
    throw;
  }
}

}  // namespace jvx
