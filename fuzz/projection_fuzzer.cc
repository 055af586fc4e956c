// The coordinate system of a dataset, from its projection texts or its container: loaded, saved,
// and used to convert points to and from the geographic system.
//
// The bundle holds the files beside the dataset "roads.rs": roads.jvx.prj, roads.prj, roads.mpa.

#include <cstdint>

#include "base/exception.h"
#include "base/file/archive.h"
#include "base/memory_file.h"
#include "fuzz/bundle.h"
#include "projection/conversion.h"
#include "projection/dataset_system.h"

namespace jvx {
namespace {

void Use(const CProjectionIEx& system) {
  const auto file = MakeCounted<MemoryFile>();
  CCoreFileArc archive(file);
  system.Save(archive);

  PointF64 points[] = {{0, 0}, {10.5, 53.5}, {-179.9, -89.9}, {500000, 4000000}};
  system.ForwardPoints(points);
  system.InversePoints(points);
  RectF64 rect = {-10, 10, 10, -10};
  system.ForwardRect(rect);
  system.GetDistance({0, 0}, {1, 1});

  const Counted<const CProjectionIEx> geographic = system.GetGeographicCS();
  if (!geographic) return;
  try {
    const auto conversion = CreatePrjConversion(system, *geographic);
    PointF64 point = {1000, 2000};
    conversion->ConvertPointsChecked({&point, 1});
    conversion->InvertPoint(point);
  } catch (const CException&) {
  }
}

}  // namespace
}  // namespace jvx

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchFolder folder("projection");
  folder.Fill(fuzz::Unpack({data, size}));
  try {
    if (const auto system = jvx::LoadDatasetCoordinateSystem(folder.WindowsPath("roads.rs"))) {
      jvx::Use(*system);
    }
  } catch (const jvx::CException&) {
  }
  return 0;
}
