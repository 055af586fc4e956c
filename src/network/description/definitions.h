// The entries of an XML description. Every path in them is a full one, of a file that existed when
// the description was loaded.

#pragma once

#include <cstdint>
#include <string>

#include "tables/table.h"
#include "values/units.h"

namespace jvx {

struct TableDefinition {
  std::u16string id;
  std::u16string href;

  bool operator==(const TableDefinition&) const = default;
};

struct DescriptionParam {
  std::u16string name;
  std::u16string value;

  bool operator==(const DescriptionParam&) const = default;
};

enum class AttributeUsage : uint32_t {
  kCost = 0,
  kHierarchy = 1,
  kRestriction = 2,
  kDescriptor = 3,
  kRestrictionMinAllowed = 4,
  kRestrictionMaxAllowed = 5,
  kUnspecified = 6,
};

// An attribute of a level's edges, or of the junctions.
struct FieldDefinition {
  std::u16string name;
  FormulaMode type = FormulaMode::kGeometry;
  std::u16string value;  // a formula, as it was written
  HostUnit units = HostUnit::kUnknown;
  AttributeUsage usage = AttributeUsage::kUnspecified;

  bool operator==(const FieldDefinition&) const = default;
};

// These are not the numbers of ElementKind.
enum class TimeDomainElement : uint32_t { kEdge = 0, kJunction = 1, kTurn = 2 };

// A file with the time-dependent values of an attribute.
struct TimeDomain {
  std::u16string attribute;
  TimeDomainElement element_type = TimeDomainElement::kEdge;
  std::u16string path;

  bool operator==(const TimeDomain&) const = default;
};

}  // namespace jvx
