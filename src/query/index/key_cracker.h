#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace jvx {

struct KeyParts {
  uint64_t high = 0;  // selects an index block
  uint64_t low = 0;   // selects an entry of that block

  friend bool operator==(const KeyParts&, const KeyParts&) = default;
};

// Cuts the keys of an index in two. It keeps no state.
class CSMIndIDCrackerI {
 public:
  virtual ~CSMIndIDCrackerI() = default;

  virtual uint32_t GetKeysPerBlock() const = 0;
  virtual KeyParts Split(uint64_t key) const = 0;
  // Empty for parts that no key has.
  virtual std::optional<uint64_t> Join(KeyParts parts) const = 0;
};

// The parts are quotient and remainder, except with one key per block: then both are the key
// without its lowest byte, and so is their join. Throws ErrorCode::kBadValue for 0.
std::unique_ptr<CSMIndIDCrackerI> MakeIdCracker(uint32_t keys_per_block);

// The keys per block for the cracker code of a format-1 index file. 0 for an unknown code.
uint32_t IdCrackerCountFromCode(uint32_t code);

}  // namespace jvx
