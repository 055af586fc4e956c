// Tells which stored turn a search completes when it takes an edge: the context names the turn's
// second and last edges, the question its first.

#pragma once

#include "base/counted.h"
#include "network/network.h"
#include "network/turn/source.h"
#include "turns/browser_service.h"

namespace jvx {

// Finds nothing while some level has no turn index. What cannot be read is thrown.
Counted<CTurnRecognizerI> MakeTurnRecognizer(Counted<CStreetsNetDataSourceI> network,
                                             Counted<CCTBrowserServiceI> browsers);
// A recognizer that was made here takes a new context.
void SetRecognizerContext(CTurnRecognizerI& recognizer, const TurnContext& context);

}  // namespace jvx
