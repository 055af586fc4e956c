// All that sets one map projection apart from another, except its formulas: which parameters it
// has, what they are called, and how they are stored.

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "projection/reference/earth.h"
#include "projection/reference/methods.h"

namespace jvx {

// The values of any projection, in degrees and metres. Each uses those that it needs.
struct ProjectionValues {
  // `code` is one that a ParamRule can have.
  static double ProjectionValues::*MemberOf(ParamCode code);
  double& operator[](ParamCode code) { return this->*MemberOf(code); }
  double operator[](ParamCode code) const { return this->*MemberOf(code); }

  double central_meridian = 0;
  double latitude_of_origin = 0;
  double standard_parallel_1 = 0;
  double standard_parallel_2 = 0;
  double scale_factor = 1;
  double false_easting = 0;
  double false_northing = 0;
};

// The values that a parameter takes.
enum class ParamRange : uint8_t {
  kLongitude,
  kLatitude,
  kPositive,
  kAny,
  kZero,  // and never editable
};

struct ParamRule {
  bool Accepts(double value) const;

  ParamCode code;
  ParamRange range;
};

// Gives the parameters that a projection text or another transform has.
using ParamSource = std::function<std::optional<double>(ParamCode)>;
// Takes the values other than the false origin from a source. Empty when one is missing.
using ValueReader = std::optional<ProjectionValues> (*)(const ParamSource& source);

// A stored body has one of three layouts, told apart by its first double:
//   current: `marker`, all `fields`, the unit code
//   legacy:  `legacy_marker`, an index into `legacy_datums`, the older fields
//   oldest:  the older fields; where there are none, one double that means nothing
struct StoredForm {
  double marker;
  std::span<const ParamCode> fields;
  double legacy_marker;
  std::span<const DatumCode> legacy_datums;
  size_t older_field_count;  // from the start of `fields`
};

// The datums that legacy Albers and Robinson bodies name.
inline constexpr DatumCode kLegacyDatums[] = {DatumCode::kNad1927Vd3, DatumCode::kNad1983Vd3,
                                              DatumCode::kNad1983Dorsk1};

struct ProjectionForm {
  bool AcceptsRow(MethodCode row) const { return row == method || row == epsg_method; }
  bool AcceptsValues(const ProjectionValues& values) const;

  MethodCode method;
  ValueReader read_values;
  // The second row of the method, whose parameters have names in the EPSG style.
  std::optional<MethodCode> epsg_method = std::nullopt;
  ValueReader read_epsg_values = nullptr;
  SpheroidCode spheroid;  // until SetSpheroid gives another
  std::span<const ParamRule> params;
  StoredForm stored;
};

}  // namespace jvx
