// Projection texts for tests, and the systems that they describe.

#pragma once

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/text/conversion.h"
#include "projection/system/registry.h"
#include "projection/text/wkt_record.h"

namespace jvx {

// Pastes its members into a complete GEOGCS text without escaping, so a test can put a wrong token
// into any of them. The unit brings its own quotes and factor; the spheroid's two numbers are
// fixed and have to be replaced in the finished text.
struct GeographicText {
  std::string datum = "D_WGS_1984";
  std::string spheroid = "WGS_1984";
  std::string meridian = "0.0";
  std::string unit = R"("Degree",0.0174532925199433)";

  operator std::string() const {
    return R"(GEOGCS["GCS",DATUM[")" + datum + R"(",SPHEROID[")" + spheroid +
           R"(",6378137.0,298.257223563]],PRIMEM["Meridian",)" + meridian + "],UNIT[" + unit + "]]";
  }
};

struct ProjectedText {
  std::string method;
  // A list of pairs and not a map, so that a name can occur twice and the text keeps the order
  // given here.
  std::vector<std::pair<std::string, double>> parameters = {};
  std::string unit = R"("Meter",1.0)";
  GeographicText geographic = {};

  operator std::string() const {
    std::string text =
        R"(PROJCS["PCS",)" + std::string(geographic) + R"(,PROJECTION[")" + method + R"("],)";
    for (const auto& [name, value] : parameters) {
      // std::to_string writes six decimals: 1000 becomes 1000.000000, and 0.0000001 would become
      // 0.000000.
      text += R"(PARAMETER[")" + name + R"(",)" + std::to_string(value) + "],";
    }
    return text + "UNIT[" + unit + "]]";
  }
};

inline SWktRecord RecordOf(const std::string& text) { return ParseWktText(FromUtf8(text)); }
inline Counted<CProjectionIEx> SystemOf(const std::string& text) {
  return CreateCSFromWktRecord(RecordOf(text));
}

inline std::vector<double> ParamValues(const CPrjTransformI& transform) {
  std::vector<double> values;
  for (uint16_t i = 0; i < transform.GetParamCount(); ++i) {
    values.push_back(transform.GetParam(i)->GetValue());
  }
  return values;
}

MATCHER_P3(IsNearPoint, x, y, tolerance, "") {
  *result_listener << testing::PrintToString(std::pair(arg.x, arg.y));
  // A NaN coordinate makes the comparison false, so it never matches.
  return std::abs(arg.x - x) <= tolerance && std::abs(arg.y - y) <= tolerance;
}

}  // namespace jvx
