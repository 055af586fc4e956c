#pragma once

#include "platform/library.h"
#include "platform/locale.h"

// The locale in which the host works. One for the process; any thread may use it.
class WEXOLocale {
 public:
  WEXOLocale() = delete;

  // 0 selects the user's locale, which is also in force at the start.
  static void SetLocale(LCID locale);
  static LCID GetLocale();
  static LANGID GetLangID() { return LANGIDFROMLCID(GetLocale()); }

  // The module that holds the translated resources of `module`, or null when its own are to be
  // used. This host installs no translations.
  static HMODULE LoadLocalizedRes(HMODULE /*module*/) { return nullptr; }
};
