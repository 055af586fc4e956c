#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace jvx {

enum class TurnKind : uint32_t { kStraight = 0, kLeft = 1, kRight = 2, kUTurn = 3, kUnknown = 4 };

// What each kind of turn costs. Going straight on is free, and so is a turn of unknown angle.
class CTurnWeightsIm {
 public:
  static constexpr float kDefaultLeft = 10;
  static constexpr float kDefaultRight = 5;
  static constexpr float kDefaultUTurn = 15;

  CTurnWeightsIm() : CTurnWeightsIm(kDefaultLeft, kDefaultRight, kDefaultUTurn) {}
  CTurnWeightsIm(float left, float right, float u_turn) : weights_{0, left, right, u_turn} {}

  float GetTurnWeight(TurnKind kind) const {
    const auto index = static_cast<size_t>(kind);
    return index < weights_.size() ? weights_[index] : 0;
  }

 private:
  std::array<float, 4> weights_;
};

// From the keys LeftTurn, RightTurn and UTurn of the section TurnWeights. What the profile lacks
// keeps its default, and the file may be missing; a value that is no number is 0.
CTurnWeightsIm ReadTurnWeights(std::u16string_view profile_path);

}  // namespace jvx
