#include <time.h>

#include "platform/system_time.h"

void GetLocalTime(SYSTEMTIME* time) {
  const time_t now = ::time(nullptr);
  tm local = {};
  localtime_r(&now, &local);
  const auto word = [](int value) { return static_cast<uint16_t>(value); };
  *time = {word(local.tm_year + 1900), word(local.tm_mon + 1), word(local.tm_wday),
           word(local.tm_mday),        word(local.tm_hour),    word(local.tm_min),
           word(local.tm_sec)};
}
