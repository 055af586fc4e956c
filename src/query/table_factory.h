// The way to open a table with everything that belongs to it:
//
//   const Counted<CSMLLDatabaseI> table = CreateTableFactory()->OpenTable(path);

#pragma once

#include <memory>

#include "base/counted.h"
#include "storage/factory.h"

namespace jvx {

// A storage factory whose tables have shape information, indexes and a query processor.
Counted<CSMFactoryI> CreateTableFactory();

// The same services, for ConfigureStorageFactory.
std::unique_ptr<TableServicesI> CreateTableServices(TableContextI& table);

}  // namespace jvx
