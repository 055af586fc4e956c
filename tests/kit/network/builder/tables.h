#pragma once

#include <vector>

#include "kit/network/turn_rows.h"
#include "kit/network/writer.h"
#include "kit/table/table.h"

// The tables of a model. They make their rows on demand, from what they are given here.

namespace kit {

Table EdgeTable(const Network& network, const NetworkLayout& layout, uint32_t level,
                const std::vector<Attribute>& columns);
Table JunctionTable(const Network& network, const NetworkLayout& layout);
Table TurnTable(const Network& network, const NetworkLayout& layout, const TurnRows& rows);
Table SpeedsTable(const NetworkModel& model);

}  // namespace kit
