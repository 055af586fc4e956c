// A dBASE file: opened, read record by record, and queried.

#include <cstdint>
#include <string>

#include "base/exception.h"
#include "fuzz/bundle.h"
#include "fuzz/records.h"
#include "tables/dbase/table.h"
#include "tables/table_contents.h"

// Writes the input to table.dbf, as the table is opened by path, and returns 0 whether or not it
// can be read. The folder is static, so all inputs of a process share it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchFolder folder("dbase");
  folder.Fill({{"table.dbf", std::string(reinterpret_cast<const char*>(data), size)}});
  try {
    const auto table = jvx::MakeCounted<jvx::CxBaseCommonDatabase>(folder.WindowsPath("table.dbf"));
    fuzz::ReadRecords(*table);
    // Each query has its own try, so one that throws does not keep the next from running.
    for (const char16_t* where : {u"NAME = 'Oak'", u"PEOPLE > 10 AND PEOPLE < 100", u"N IS NULL"}) {
      try {
        jvx::RowsOf(*table, table->Query(where));
      } catch (const jvx::CException&) {
      }
    }
  } catch (const jvx::CException&) {
  }
  return 0;
}
