// The host's reader of a live traffic feed, opened once for a network dataset, and the time window
// that the dataset last asked it for. Every speed attribute's cache follows that window.

#pragma once

#include <cstdint>
#include <string>

#include "base/counted.h"
#include "host/api/traffic.h"
#include "platform/com/com_ptr.h"

namespace jvx {

struct TrafficFeedHolder {
  ComPtr<ITrafficFeedReader> reader;
  uint32_t generation = 0;  // moves with every new window
  double window_start = 0;  // 0 until the first window: no live values
  double window_end = 0;
};

class CDynamicTrafficReaderRefresher final : public CountedObject {
 public:
  explicit CDynamicTrafficReaderRefresher(ComPtr<ITrafficFeedReader> reader) {
    holder_.reader = std::move(reader);
  }

  TrafficFeedHolder& holder() { return holder_; }

 private:
  TrafficFeedHolder holder_;
};

// Makes the host's reader and opens it on the feed's folder, or on what its service task answers.
// Throws ComError: E_INVALIDARG for a feed of neither kind, else the host's code.
ComPtr<ITrafficFeedReader> OpenFeedReader(ITrafficFeed* feed);
Counted<CDynamicTrafficReaderRefresher> CreateDynamicTrafficReaderRefresher(ITrafficFeed* feed);

// Asks the reader for its window; 0x8004301A when it cannot tell.
HRESULT RefreshTrafficTimeWindow(TrafficFeedHolder& holder, double at, double span, double* start,
                                 double* end);

// "FeedTime    2024-01-08 07:30:00\n", or an empty text for a time that is no date.
std::u16string FormatFeedTimeLine(double time);

}  // namespace jvx
