// Opens the tables of a network from its description. The first level's table, `streets`, has been
// opened by the caller. Every failure is thrown.

#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "base/counted.h"
#include "base/text/compare.h"
#include "network/road_groups/road_groups.h"
#include "network/time/zones.h"
#include "projection/reference/units.h"
#include "tables/collections.h"
#include "values/geometry/distance_calculator.h"

namespace jvx {

class CKeyDecoderI;
class CNetworkDataDescriptor;
class CSMBlockSetI;
class CSMLLDatabaseI;

// A description with more levels, or with none, is not supported.
inline constexpr uint32_t kMaxNetworkLevels = 255;

enum class NetworkDatasetKind : uint32_t {
  kUnknown = 0,
  kProfile = 1,  // ".rni"
  kXml = 2,      // ".rs"
};

// By the extension, without regard to case.
NetworkDatasetKind GetNetworkDatasetKind(std::u16string_view path);

struct NetworkTables {
  Counted<CCommonDBCollectionI> levels;
  SUnitInfo unit;  // of the coordinates
  Counted<CDistanceCalculatorI> distance_calculator;
  // Both are empty without a table of speeds. Formulas read the working ones.
  Counted<CRoadGroupsInfoEditorI> default_groups = {};
  Counted<CRoadGroupsInfoEditorI> working_groups = {};
  // Empty without a table of time zones.
  Counted<CTimeZoneReaderI> time_zones = {};
};

// The descriptions that were read to their end, by path. Reading one again through the same memo
// gives the same objects, and touches no file.
struct NetworkDescriptionMemo {
  using Entries = std::map<std::u16string, NetworkTables, LessNoCase>;

  Entries xml;
  Entries profile;
};

// The level tables start without fields; AddField gives them the described attributes. The first
// source needs a projection text beside it, and each higher level a ".rdc" table beside its href.
// `street_blocks` may be empty.
NetworkTables OpenNetworkTablesXml(NetworkDescriptionMemo& memo, std::u16string_view path,
                                   const Counted<CNetworkDataDescriptor>& description,
                                   const Counted<CSMLLDatabaseI>& streets,
                                   const Counted<CSMBlockSetI>& street_blocks);

// Gives neither road groups nor time zones. File names go through `decoder`, unless that is null.
//
//   [General]
//   LevelsNum=2
//   FieldsDesc=C:\town\fields.ini       has a section with the derived fields of each level
//   ProjectionDesc=C:\town\streets.jvx  a dataset with the network's coordinate system
//   DistanceVersion=2                   1 when left out
//   [Level2]                            and so on; not Level1
//   JVX=C:\town\major.jvx
//   JVI=C:\town\major.jvi
//   SMUnit=1100000
NetworkTables OpenNetworkTablesIni(NetworkDescriptionMemo& memo, std::u16string_view path,
                                   const Counted<CSMLLDatabaseI>& streets,
                                   const CKeyDecoderI* decoder);

}  // namespace jvx
