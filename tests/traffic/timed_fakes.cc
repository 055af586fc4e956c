/*
 * Supplies the two callbacks that options for opening a network carry, one making a level's time
 * zone converter and one making the evaluator factory, and forwards both to the traffic library.
 */
#include "traffic/timed_fakes.h"

#include "traffic/evaluator_factories.h"
#include "traffic/zones/engine_zones.h"

namespace jvx {

OpenOptions TimedOptions() {
  return {
      .extensions = {.create_zone_converter =
                         [](CNetworkLevelI& level, CWeightsManagerI& edges, CWeightsManagerI& turns,
                            const Counted<CTimeZoneReaderI>& zones) {
                           // The converter gets edge and turn weights separately, since it answers
                           // for elements of both kinds.
                           return CreateLevelZoneConverter(level, edges, turns, zones);
                         },
                     .create_evaluator_factory =
                         [](const CNetworkDataDescriptor& description, auto&, uint32_t kilobytes) {
                           return Counted<CTDEvaluatorFactoryI>(
                               MakeFileEvaluatorFactory(description, kilobytes));
                         }}};
}

}  // namespace jvx
