#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "base/counted.h"
#include "base/text_map.h"

namespace jvx {

// The places from which a moniker can start.
enum class MonikerBase : uint32_t {
  kRegistryKey = 0,        // a root name, '\' and a key path
  kFileFolder = 1,         // of the file that holds the moniker, with its trailing '\'
  kApplicationFolder = 2,  // when absent, the folder of the host's program
};

class CFMoniCntxI {
 public:
  virtual ~CFMoniCntxI() = default;

  // The text stays valid until the context ends or the entry is replaced.
  virtual std::optional<std::u16string_view> Lookup(MonikerBase key) const = 0;
  virtual Counted<CFMoniCntxI> Clone() const = 0;
};

class CFMoniCntxImpl : public CFMoniCntxI {
 public:
  // `fallback` is asked for the entries that this context lacks.
  explicit CFMoniCntxImpl(Counted<CFMoniCntxI> fallback = nullptr)
      : fallback_(std::move(fallback)) {}

  void Set(MonikerBase key, std::u16string_view text) {
    entries_.SetText(static_cast<uint32_t>(key), text);
  }

  std::optional<std::u16string_view> Lookup(MonikerBase key) const override;
  Counted<CFMoniCntxI> Clone() const override;

 private:
  CMyURLImpl entries_;
  Counted<CFMoniCntxI> fallback_;
};

}  // namespace jvx
