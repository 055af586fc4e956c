/*
 * Splits index keys into a block part and an entry part, and joins such parts again. MakeIdCracker
 * picks one of three strategies by the number of keys per block, and IdCrackerCountFromCode turns
 * a format-1 code into that number.
 */
#include "query/index/key_cracker.h"

#include <bit>

#include "base/exception.h"

namespace jvx {
namespace {

// Key 0x1234 splits into {0x12, 0x12}, which joins to 0x12 and not to the key. Unequal parts
// belong to no key.
class CSMIndIDCrackerBLID : public CSMIndIDCrackerI {
 public:
  uint32_t GetKeysPerBlock() const override { return 1; }
  KeyParts Split(uint64_t key) const override { return {key >> 8, key >> 8}; }
  std::optional<uint64_t> Join(KeyParts parts) const override {
    return parts.high == parts.low ? std::optional(parts.high) : std::nullopt;
  }
};

// For a power of two.
class CSMIndIDCrackerHiLo : public CSMIndIDCrackerI {
 public:
  // With 4096 the shift is 12 and the mask 0xFFF, so 0x12345 splits into 0x12 and 0x345.
  explicit CSMIndIDCrackerHiLo(uint32_t count)
      : shift_(std::countr_zero(count)), mask_(count - 1) {}

  uint32_t GetKeysPerBlock() const override { return mask_ + 1; }
  KeyParts Split(uint64_t key) const override { return {key >> shift_, key & mask_}; }
  std::optional<uint64_t> Join(KeyParts parts) const override {
    return parts.high << shift_ | (parts.low & mask_);
  }

 private:
  int shift_;
  uint32_t mask_;
};

// For the other counts: with 100, key 12345 splits into 123 and 45.
class CSMIndIDCrackerDIV : public CSMIndIDCrackerI {
 public:
  explicit CSMIndIDCrackerDIV(uint32_t count) : count_(count) {}

  uint32_t GetKeysPerBlock() const override { return count_; }
  KeyParts Split(uint64_t key) const override { return {key / count_, key % count_}; }
  std::optional<uint64_t> Join(KeyParts parts) const override {
    return parts.high * count_ + parts.low;
  }

 private:
  uint32_t count_;
};

}  // namespace

std::unique_ptr<CSMIndIDCrackerI> MakeIdCracker(uint32_t keys_per_block) {
  if (keys_per_block == 0) ThrowIMException(ErrorCode::kBadValue);
  // 1 is a power of two as well, so it must be caught before the next test.
  if (keys_per_block == 1) return std::make_unique<CSMIndIDCrackerBLID>();
  if (std::has_single_bit(keys_per_block)) {
    return std::make_unique<CSMIndIDCrackerHiLo>(keys_per_block);
  }
  return std::make_unique<CSMIndIDCrackerDIV>(keys_per_block);
}

uint32_t IdCrackerCountFromCode(uint32_t code) {
  constexpr struct {
    uint32_t code;
    uint32_t keys_per_block;
  } kCodes[] = {{0, 65536}, {1, 256}, {2, 4096}, {3, 64}, {4, 16}, {10, 100}, {100, 1}};
  for (const auto& row : kCodes) {
    if (row.code == code) return row.keys_per_block;
  }
  // No known code maps to 0, and MakeIdCracker throws for it.
  return 0;
}

}  // namespace jvx
