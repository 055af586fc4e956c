/*
 * Opens the reader of a traffic feed and keeps the time window of its holder up to date.
 * RefreshTrafficTimeWindow raises the holder's generation when the window moves, which is how
 * TrafficFeedCache notices that it is behind.
 */
#include "traffic/live/feed_reader.h"

#include "base/ole_date.h"
#include "base/text/date_text.h"
#include "com/host_objects.h"
#include "host/api/errors.h"
#include "platform/com/calls.h"
#include "traffic/live/service_feed.h"

namespace jvx {
namespace {

constexpr double kLatestFeedTime = 2958465;
constexpr size_t kMaxFeedTimeLine = 128;

}  // namespace

// A feed that offers the folder interface is opened as a folder, even if it offers the service one
// too; one with neither is refused.
ComPtr<ITrafficFeedReader> OpenFeedReader(ITrafficFeed* feed) {
  const auto reader = CreateHostInstance<ITrafficFeedReader>(kTrafficFeedReaderClass);
  if (const auto folder = ComPtr(feed).TryAs<ITrafficFeedDirectory>()) {
    const std::u16string text = Ask(folder, &ITrafficFeedDirectory::GetFolder);
    ThrowIfFailed(reader->Open(text.c_str(), nullptr));
  } else if (const auto service = ComPtr(feed).TryAs<ITrafficFeedGPService>()) {
    const ServiceFeedSource source = BuildServiceFeedSource(*service);
    ThrowIfFailed(reader->Open(source.text.c_str(), source.properties.get()));
  } else {
    ThrowComError(E_INVALIDARG);
  }
  return reader;
}

Counted<CDynamicTrafficReaderRefresher> CreateDynamicTrafficReaderRefresher(ITrafficFeed* feed) {
  return MakeCounted<CDynamicTrafficReaderRefresher>(OpenFeedReader(feed));
}

HRESULT RefreshTrafficTimeWindow(TrafficFeedHolder& holder, double at, double span, double* start,
                                 double* end) {
  if (!start || !end) return E_POINTER;
  double window_start = 0;
  double window_end = 0;
  if (!holder.reader ||
      FAILED(holder.reader->GetTimeWindow(at, span, &window_start, &window_end))) {
    // The holder and both outputs are still untouched here, so the last known window stays in
    // force.
    return kErrorTrafficWindowUnavailable;
  }
  *start = window_start;
  *end = window_end;
  // A move of either end counts, while an unchanged window leaves the generation alone and spares
  // the cache a step.
  if (window_start != holder.window_start || window_end != holder.window_end) {
    ++holder.generation;
    holder.window_start = window_start;
    holder.window_end = window_end;
  }
  return S_OK;
}

std::u16string FormatFeedTimeLine(double time) {
  // Written as a negation so that NaN is turned away too.
  if (!(time <= kLatestFeedTime)) return {};
  const std::optional<DateParts> parts = OleDateToParts(time);
  if (!parts) return {};
  std::u16string line = FormatDate(u"FeedTime    %Y-%m-%d %H:%M:%S\n", *parts);
  if (line.size() > kMaxFeedTimeLine) line.clear();
  return line;
}

}  // namespace jvx
