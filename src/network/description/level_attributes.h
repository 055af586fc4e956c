#pragma once

#include <cstdint>

namespace jvx {

class CNetworkDataDescriptor;

// The switches that a description of either kind sets for one level.
class CLevelAttributesImpl {
 public:
  struct Switches {
    bool exits = true;
    bool all_turns = false;
    bool turn_angle_time = true;
    bool turn_group_time = true;

    bool operator==(const Switches&) const = default;
  };

  CLevelAttributesImpl() = default;
  explicit CLevelAttributesImpl(Switches switches) : switches_(switches) {}

  // Whether the level has a way up. The last one never has.
  bool AreExitsEnabled() const { return switches_.exits; }
  // Whether forbidden turns are priced like allowed ones.
  bool AreAllTurnsEnabled() const { return switches_.all_turns; }
  // Whether turns are priced by their angle.
  bool IsTurnAngleTimeEnabled() const { return switches_.turn_angle_time; }
  bool IsTurnGroupTimeEnabled() const { return switches_.turn_group_time; }

  bool operator==(const CLevelAttributesImpl&) const = default;

 private:
  Switches switches_;
};

// From the parameters "EnableAllTurns" and "UseTurnTime". `level` must be below the level count.
CLevelAttributesImpl ReadXmlLevelParams(const CNetworkDataDescriptor& description, uint32_t level);

}  // namespace jvx
