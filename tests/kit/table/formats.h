#pragma once

#include "kit/table/table.h"

namespace kit {

// The two halves of EncodeTable().
TableFiles EncodeFormat1(const Table& table);
TableFiles EncodeFormat2(const Table& table);

}  // namespace kit
