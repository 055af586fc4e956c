/*
 * One atomic value backs both calls; GetLocale reads it once, so that its zero test and its result
 * agree.
 */
#include "host/core/locale.h"

#include <atomic>

namespace {

std::atomic<LCID> chosen_locale = 0;

}  // namespace

void WEXOLocale::SetLocale(LCID locale) { chosen_locale = locale; }

LCID WEXOLocale::GetLocale() {
  const LCID locale = chosen_locale;
  return locale != 0 ? locale : GetUserDefaultLCID();
}
