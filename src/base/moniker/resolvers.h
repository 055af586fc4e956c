#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/moniker/context.h"

namespace jvx {

// The low bytes of the first four units of a tag. Case counts.
constexpr uint32_t MonikerTag(std::u16string_view text) {
  uint32_t tag = 0;
  for (size_t i = 0; i < sizeof(tag) && i < text.size(); ++i) {
    tag |= uint32_t{static_cast<uint8_t>(text[i])} << (CHAR_BIT * i);
  }
  return tag;
}

struct MonikerStep {
  const CFMoniCntxI& context;
  std::u16string_view argument;
  std::u16string_view previous;  // the result of the steps before
  size_t size;                   // of the caller's buffer
};

// Turns one step of a moniker into a path. It has no state, so one object serves every thread.
class CDiggerI {
 public:
  virtual uint32_t GetKind() const = 0;
  virtual std::optional<std::u16string> Resolve(const MonikerStep& step) const = 0;

 protected:
  ~CDiggerI() = default;
};

// Null for an unknown tag.
const CDiggerI* GetPrefixHandler(uint32_t tag);

// The folder of the host's program, with its trailing '\'.
std::optional<std::u16string> HostProgramFolder();

}  // namespace jvx
