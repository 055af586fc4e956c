// The traffic feeds that a network dataset's configuration names, and the reader of a feed folder.
//
// A feed folder holds plain CSV files, one record a line, numbers with a full stop, and no header
// line:
//   speeds.csv   key,from,to,speed     a speed of a feed key, valid in [from, to), from before to
//   window.csv   start,end             the time window, as OLE dates in UTC, start before end and
//                                      not 0; one record. The network takes its start as the
//                                      feed's time, and the reader serves speeds inside it alone.
//   unit.csv     code                  the host's code of the speed unit, one record; 0 without the
//                                      file
// Empty lines and lines that begin with '#' are skipped, as are a UTF-8 byte order mark at the
// start and a carriage return at the end of a line. Every error names the file, and the line
// where one is at fault.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/api/geoprocessing.h"
#include "host/api/traffic.h"
#include "platform/com/calls.h"
#include "platform/com/object.h"

namespace host {

class FolderTrafficFeed final : public Implements<ComObject, ITrafficFeed, ITrafficFeedDirectory> {
 public:
  HRESULT GetFolder(BSTR* out) override;
  HRESULT PutFolder(LPCOLESTR folder) override;

 private:
  std::u16string folder_;
};

class ServiceTrafficFeed final : public Implements<ComObject, ITrafficFeed, ITrafficFeedGPService> {
 public:
  HRESULT GetConnectionProperties(IPropertySet** out) override;
  HRESULT PutConnectionProperties(IPropertySet* properties) override;
  HRESULT GetServiceName(BSTR* out) override;
  HRESULT PutServiceName(LPCOLESTR name) override;
  HRESULT GetTaskName(BSTR* out) override;
  HRESULT PutTaskName(LPCOLESTR name) override;

 private:
  ComPtr<IPropertySet> properties_;
  std::u16string service_name_;
  std::u16string task_name_;
};

// Reads a file of "name=value" lines into a property set; values stay texts. It makes no network
// connection: a test that needs a server registers a class of its own in this one's place.
class ServerConnection final
    : public Implements<ComObject, IConnectionPropertiesReader, IServerConnectionFactory> {
 public:
  HRESULT ReadPropertySet(LPCOLESTR file, IPropertySet** out) override;
  HRESULT Open(IPropertySet*, IUnknown** out) override { return HandOutNull(out, E_FAIL); }
};

class FolderTrafficFeedReader final : public Implements<ComObject, ITrafficFeedReader> {
 public:
  struct Speed {
    int32_t key;
    double from;
    double to;
    float value;
  };

  // How often each operation was asked, for tests.
  int value_requests() const { return value_requests_; }
  int window_requests() const { return window_requests_; }

  // A second open replaces what the first one read. kErrorFileAccess when the folder or
  // "speeds.csv" is missing or cannot be read, E_INVALIDARG for a line that is not a record.
  HRESULT Open(LPCOLESTR source, IPropertySet* properties) override;
  // E_FAIL without a window file.
  HRESULT GetTimeWindow(double at, double span, double* start, double* end) override;
  // S_FALSE outside the window; a speed's validity is cut to the window.
  HRESULT GetValue(int32_t key, double time, float* value, double* valid_from,
                   double* valid_to) override;
  HRESULT GetSpeedUnit(int32_t* unit) override;

 private:
  std::optional<std::pair<double, double>> window_;
  std::u16string window_file_;  // where the window would be
  std::vector<Speed> speeds_;
  int32_t unit_ = 0;
  int value_requests_ = 0;
  int window_requests_ = 0;
};

}  // namespace host
