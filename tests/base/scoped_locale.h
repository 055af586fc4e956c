#pragma once

#include <string>
#include <utility>

#include "base/text/thread_locale.h"

namespace jvx {

// Gives the calling thread a locale, and puts the one before back at the end of the scope.
//
//   const ScopedThreadLocale german("de", "DE");
class ScopedThreadLocale {
 public:
  ScopedThreadLocale(std::string language, std::string country, std::string code_page = {})
      : previous_(GetThreadLocaleNames()) {
    SetThreadLocaleRecord({.language = std::move(language),
                           .country = std::move(country),
                           .code_page = std::move(code_page)});
  }
  ScopedThreadLocale(const ScopedThreadLocale&) = delete;
  ScopedThreadLocale& operator=(const ScopedThreadLocale&) = delete;
  ~ScopedThreadLocale() { SetThreadLocaleRecord(previous_); }

 private:
  LocaleNames previous_;
};

}  // namespace jvx
