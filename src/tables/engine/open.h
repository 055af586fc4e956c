// Presents an open table of the storage engine through the CommonDB interface. `blocks` is a block
// set of `table`, as a rule one that caches a single block.

#pragma once

#include "base/counted.h"
#include "storage/key_decoder.h"
#include "storage/table.h"
#include "tables/table.h"
#include "values/geometry/distance_calculator.h"

namespace jvx {

class CProjectionIEx;

// With the table's own fields.
Counted<CCommonDatabaseI> CreateSMCommonDatabase(Counted<CSMLLDatabaseI> table,
                                                 Counted<CSMBlockSetI> blocks);

// With the derived fields that `keys` describe:
//
//   FieldsList=Shape, Miles, Class
//   Shape=D, SHAPE            the source field as it is
//   Miles=L, SHAPE, 0.001     a shape's length by `calculator`, times an optional factor;
//                             EL in place of L measures in `projection`
//   Class=G, SPEED            the number of the group that holds the value
//   ClassGroupsNum=2
//   ClassGroup1=0..49
//   ClassGroup2=*
//
// Throws CException for a missing key, and CArchiveException for an unknown type or source field.
Counted<CCommonDatabaseI> CreateSMCommonDatabaseWithFields(
    Counted<CSMLLDatabaseI> table, Counted<CSMBlockSetI> blocks,
    const Counted<CProjectionIEx>& projection, const Counted<CDistanceCalculatorI>& calculator,
    const CIniKeyReader& keys);

}  // namespace jvx
