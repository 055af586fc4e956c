// The two formats of a weights file. Each is given a stream that stands after the magic word.

#pragma once

#include "network/files/weights/attributes.h"
#include "network/files/weights/weights_file.h"

namespace jvx {

// "WEIG": "Direction", "BlockID" and, optionally, two azimuths in steps of 30 degrees.
class CWeightsDataIm1 final : public CWeightsDataI {
 public:
  explicit CWeightsDataIm1(CStreamHolder stream);

  Counted<CWeightsI> GetBlock(uint32_t block) const override;
};

// "WEI2": "BlockID", "Direction" and any number of described attributes.
class CWeightsDataIm2 final : public CWeightsDataI {
 public:
  explicit CWeightsDataIm2(CStreamHolder stream);

  // Throws CNotSupportedException when an attribute has an unknown coding.
  Counted<CWeightsI> GetBlock(uint32_t block) const override;

 private:
  Counted<const CWeightsAttrIm> attributes_;
};

}  // namespace jvx
