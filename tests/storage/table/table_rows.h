// Opens tables, and reads them back into the values that the kit writes.

#pragma once

#include <ostream>
#include <string_view>
#include <vector>

#include "kit/table/value.h"
#include "storage/factory.h"
#include "values/value.h"

namespace kit {
void PrintTo(const Value& value, std::ostream* out);
}

namespace jvx {

// Without services.
Counted<CSMLLDatabaseI> OpenPlainTable(std::u16string_view path, std::u16string_view oid_name = {});

// A fixed-point number without decimals becomes an integer, any other a double.
kit::Value ToKitValue(const CRDataType& value);

// Every field of every record. Throws kBadValue where a record gives no value.
std::vector<kit::Row> ReadRows(CSMLLDatabaseI& table);

}  // namespace jvx
