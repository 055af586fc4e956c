// Finds the coordinate system of a dataset on disk.

#pragma once

#include <string_view>

#include "projection/system/coordinate_system.h"

namespace jvx {

// From the projection text beside the dataset, else from its container; empty when it has neither.
// A text that cannot be read or parsed throws ErrorCode::kCheckFailed, a path that is too long
// CMemoryException, and a bad container what LoadCSFromMpa throws.
Counted<CProjectionIEx> LoadDatasetCoordinateSystem(std::u16string_view dataset_path);

// Throws what reading and parsing throw. A text that parses always gives a system: the unknown one
// when its datum, method, unit or parameters are not supported.
Counted<CProjectionIEx> LoadCSFromPrjFile(std::u16string_view path);

// From the compound file with the extension ".mpa". Empty when there is none, or it holds no
// projection. Throws for a container or stored system that is damaged.
Counted<CProjectionIEx> LoadCSFromMpa(std::u16string_view dataset_path);

// For a dataset that names no coordinate system.
Counted<CProjectionIEx> CreateUnknownCS();

}  // namespace jvx
