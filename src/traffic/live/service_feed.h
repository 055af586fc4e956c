// Where a feed that a geoprocessing task serves has its speeds: the task is run once, when the
// feed's reader opens, and answers the source that the reader opens.

#pragma once

#include <string>

#include "host/api/geoprocessing.h"
#include "host/api/traffic.h"
#include "platform/com/com_ptr.h"

namespace jvx {

struct ServiceFeedSource {
  std::u16string text;
  ComPtr<IPropertySet> properties;  // the server's
};

// Throws ComError with the code of the host call that fails; E_INVALIDARG when the server has no
// such task server, E_UNEXPECTED when it cannot be opened as one or the task answers nothing.
ServiceFeedSource BuildServiceFeedSource(ITrafficFeedGPService& feed);

// The first service of that name and of type "TaskServer", both without regard to case.
ComPtr<IGPTaskServer> FindGpService(IServerConnection& server, std::u16string_view name);

}  // namespace jvx
