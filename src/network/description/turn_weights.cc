/*
 * Builds the turn costs from three profile keys, each with its own fallback.
 */
#include "network/description/turn_weights.h"

#include <string>

#include "base/config/profile.h"
#include "base/text/number_text.h"

namespace jvx {

CTurnWeightsIm ReadTurnWeights(std::u16string_view profile_path) {
  const auto read = [&](std::u16string_view key, float default_weight) {
    const std::u16string text = ReadProfileString(profile_path, u"TurnWeights", key);
    // Only empty text takes the default, so a written 0 stays 0 and makes that turn free.
    return text.empty() ? default_weight : static_cast<float>(ParseDoubleAnySeparator(text));
  };
  return {read(u"LeftTurn", CTurnWeightsIm::kDefaultLeft),
          read(u"RightTurn", CTurnWeightsIm::kDefaultRight),
          read(u"UTurn", CTurnWeightsIm::kDefaultUTurn)};
}

}  // namespace jvx
