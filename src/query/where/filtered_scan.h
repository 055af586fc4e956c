#pragma once

#include <string_view>

#include "base/counted.h"
#include "query/where/record_tester.h"
#include "storage/browser/browser.h"

namespace jvx {

class CSMLLDatabaseI;

// The records among `candidates` that satisfy a condition. They are tested as the result is walked,
// and only the fields that the condition names are decoded. Every candidate block is handed out,
// also one in which nothing passes. `params` may be null, and is not kept.
//
// Throws CNotSupportedException for a condition that does not load or names an unknown field. The
// first record is tested at once, so that a condition which makes no sense fails here too; when no
// candidate holds a record, the first record of the table stands in.
Counted<CSMBlockIDBrowserI> MakeFilteredBrowser(Counted<CSMBlockIDBrowserI> candidates,
                                                CSMLLDatabaseI& table,
                                                std::u16string_view condition,
                                                CRecTest::LetterCase letter_case,
                                                const CSMQueryParamsI* params);

}  // namespace jvx
