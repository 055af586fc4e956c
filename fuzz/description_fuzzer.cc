// Profiles and XML descriptions. The first file of the bundle is read: a network description when
// its name ends in ".rs", else a profile.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/config/profile.h"
#include "base/exception.h"
#include "base/text/conversion.h"
#include "fuzz/bundle.h"
#include "network/description/directions_description.h"
#include "network/description/network_description.h"

namespace jvx {
namespace {

constexpr size_t kListSize = 32767;

void ReadProfile(std::u16string_view path) {
  for (const std::u16string& section : ReadProfileSectionNames(path, kListSize)) {
    const std::u16string name = section;
    ReadProfileSection(path, name, kListSize);
    for (const std::u16string& key : ReadProfileKeyNames(path, name, kListSize)) {
      ReadProfileString(path, name, key, u"none");
      ReadProfileString(path, name, key, {}, 4);
    }
  }
}

void ReadDescription(std::u16string_view path) {
  try {
    CNetworkDataDescriptor description;
    description.Load(path);
    description.GetFirstSource();
    description.FindSourceHref(u"junctions");
    for (uint32_t level = 0; level <= description.GetLevelCount(); ++level) {
      description.GetLevelHref(level);
      for (uint32_t index = 0; description.GetLevelAttribute(level, index); ++index) {
      }
    }
  } catch (const CException&) {
  }
  try {
    CDirDataDescriptor directions;
    directions.Load(path);
  } catch (const CException&) {
  }
}

}  // namespace
}  // namespace jvx

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchFolder folder("description");
  std::vector<fuzz::BundledFile> files = fuzz::Unpack({data, size});
  if (files.empty()) return -1;
  const bool xml = files.front().name.ends_with(".rs");
  if (!xml) {
    // One name for every profile keeps the cache of parsed profiles at one entry; Fill gives each
    // file it writes a last-write time of its own, so the cache never answers with an earlier
    // input.
    constexpr std::string_view kProfile = "profile.ini";
    std::string profile = std::move(files.front().content);
    files.erase(files.begin());
    std::erase_if(files, [&](const fuzz::BundledFile& file) { return file.name == kProfile; });
    files.insert(files.begin(), {std::string(kProfile), std::move(profile)});
  }
  folder.Fill(files);
  const std::u16string path = folder.WindowsPath(files.front().name);
  if (xml) {
    jvx::ReadDescription(path);
    return 0;
  }
  jvx::ReadProfile(path);
  // A read after the file has gone drops it from the cache, so that an input frees all it took.
  // An input that kept memory would be run again to look for a leak.
  std::filesystem::remove(folder.path() / files.front().name);
  jvx::ReadProfileString(path, u"", u"");
  return 0;
}
