#pragma once

#include <vector>

#include "kit/network/files/real_time.h"
#include "kit/network/writer.h"

namespace kit {

// An edge of an upper level is as fast as its streets are together, and closed when one of them is.
RealTimeFile HourlySpeedsOf(const Network& network, const NetworkLayout& layout);
std::vector<RuleRecord> ClosuresOf(const Network& network);

}  // namespace kit
