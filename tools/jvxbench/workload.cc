/*
 * Draws benchmark inputs from seeded Random streams and boils result rows down to text that can be
 * compared. Each generator builds its own Random from a fixed seed, so equal arguments give equal
 * sequences whatever was called before. A Digest gathers the values of a row in row_ through its
 * Add methods, and EndRow must close the row before Text counts it.
 */
#include "tools/jvxbench/workload.h"

#include <cmath>
#include <cstdio>

namespace jvxbench {

// splitmix64: small, fast and fully specified.
uint64_t Random::Next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  return z ^ (z >> 31);
}

std::vector<uint32_t> RandomIds(uint32_t count, uint32_t first, uint32_t last) {
  Random random(kFetchSeed);
  std::vector<uint32_t> ids(count);
  // Taken in 64 bits, as the full range of ids has 2^32 members, one more than 32 bits hold.
  const uint64_t span = uint64_t{last} - first + 1;
  for (uint32_t& id : ids) id = static_cast<uint32_t>(first + random.Below(span));
  return ids;
}

std::vector<int64_t> RandomKeys(uint32_t count, int64_t smallest, int64_t largest) {
  Random random(kKeySeed);
  std::vector<int64_t> keys(count);
  // Unsigned, so that the difference cannot overflow: -5 to 4 gives 10. The whole int64_t range
  // wraps to 0, which Below cannot divide by, so there a raw Next() serves as the offset.
  const uint64_t span = static_cast<uint64_t>(largest) - static_cast<uint64_t>(smallest) + 1;
  for (int64_t& key : keys) {
    key = static_cast<int64_t>(static_cast<uint64_t>(smallest) +
                               (span ? random.Below(span) : random.Next()));
  }
  return keys;
}

std::vector<uint32_t> RandomJunctions(uint32_t count, uint32_t junctions) {
  Random random(kSearchSeed);
  std::vector<uint32_t> sources(count);
  for (uint32_t& source : sources) source = static_cast<uint32_t>(random.Below(junctions));
  return sources;
}

std::vector<Box> RandomBoxes(uint32_t count, const Box& extent) {
  Random random(kWindowSeed);
  const double width = (extent.xmax - extent.xmin) / 100;
  const double height = (extent.ymax - extent.ymin) / 100;
  std::vector<Box> boxes(count);
  for (Box& box : boxes) {
    // The box's own width comes off the range first: in an extent from 0 to 1000 xmin stays below
    // about 990, and the box ends inside.
    box.xmin = extent.xmin + random.Fraction() * (extent.xmax - extent.xmin - width);
    box.ymin = extent.ymin + random.Fraction() * (extent.ymax - extent.ymin - height);
    box.xmax = box.xmin + width;
    box.ymax = box.ymin + height;
  }
  return boxes;
}

void Digest::Mix(uint64_t word) {
  for (int i = 0; i < 8; ++i) {
    row_ = (row_ ^ (word & 0xFF)) * 0x100000001B3;
    word >>= 8;
  }
}

void Digest::AddNull() { Mix(0x6E756C6C); }

void Digest::AddNumber(double number) { Mix(static_cast<uint64_t>(std::llround(number * 1000))); }

void Digest::AddText(std::string_view utf8) {
  // The length goes in first, so that "ab", "c" and "a", "bc" differ.
  Mix(utf8.size());
  for (const char byte : utf8) row_ = (row_ ^ static_cast<uint8_t>(byte)) * 0x100000001B3;
}

void Digest::AddPoint(double x, double y) {
  AddNumber(x);
  AddNumber(y);
}

void Digest::EndRow() {
  // Adding wraps and commutes, which frees the digest from row order; the restart below makes a
  // row's hash independent of the rows before it.
  sum_ += row_;
  row_ = 0xCBF29CE484222325;
}

std::string Digest::Text() const {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(sum_));
  return text;
}

std::string ResultLine(uint64_t rows, double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "seconds=%.6f", seconds);
  return "rows=" + std::to_string(rows) + " " + text;
}

}  // namespace jvxbench
