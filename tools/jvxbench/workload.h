// What both sides of a benchmark ask for, and how they show that their answers agree. The library
// side (jvxbench) and the yardsticks (bench/) draw their ids and boxes from here, so that they
// ask the same questions; nothing here knows either side.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jvxbench {

// The same numbers on every machine and with every standard library.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}

  uint64_t Next();
  // In [0, bound); bound > 0.
  uint64_t Below(uint64_t bound) { return Next() % bound; }
  // In [0, 1).
  double Fraction() { return static_cast<double>(Next() >> 11) * 0x1p-53; }

 private:
  uint64_t state_;
};

struct Box {
  double xmin = 0;
  double ymin = 0;
  double xmax = 0;
  double ymax = 0;
};

inline constexpr uint64_t kFetchSeed = 0x5EED0001;
inline constexpr uint64_t kWindowSeed = 0x5EED0002;
inline constexpr uint64_t kSearchSeed = 0x5EED0003;
inline constexpr uint64_t kKeySeed = 0x5EED0004;

// `count` ids in [first, last], with repeats.
std::vector<uint32_t> RandomIds(uint32_t count, uint32_t first, uint32_t last);

// `count` keys in [smallest, largest], with repeats; smallest <= largest.
std::vector<int64_t> RandomKeys(uint32_t count, int64_t smallest, int64_t largest);

// `count` junctions in [0, junctions), with repeats; junctions > 0.
std::vector<uint32_t> RandomJunctions(uint32_t count, uint32_t junctions);

// `count` boxes inside the extent, each a hundredth of its width and height.
std::vector<Box> RandomBoxes(uint32_t count, const Box& extent);

// An order-free digest of rows: the sum of a hash of each. Numbers are taken to three decimals, so
// that an integer and a real of the same value agree, and texts as UTF-8.
class Digest {
 public:
  void AddNull();
  void AddNumber(double number);
  void AddText(std::string_view utf8);
  void AddPoint(double x, double y);
  void EndRow();

  std::string Text() const;

 private:
  void Mix(uint64_t word);

  uint64_t row_ = 0xCBF29CE484222325;
  uint64_t sum_ = 0;
};

// The line that every side prints: "rows=R seconds=S".
std::string ResultLine(uint64_t rows, double seconds);

}  // namespace jvxbench
