/*
 * Returns the samples folder, which the build passes in as JVX_SAMPLES.
 */
#include "kit/samples.h"

namespace kit {

std::filesystem::path SamplesFolder() { return JVX_SAMPLES; }

}  // namespace kit
