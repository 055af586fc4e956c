// Live traffic: the feeds that a network dataset is given, the reader that serves a feed's speeds,
// and the traffic settings of a dataset.

#pragma once

#include <cstdint>

#include "host/api/collections.h"

// What every feed offers; a dataset keeps its feed through it.
struct ITrafficFeed : IUnknown {
  static constexpr GUID kIid = MakeGuid("C7A107A7-08A7-4866-AEAD-608943358EB7");
};

// A feed that lies in a folder of files.
inline constexpr GUID kFolderTrafficFeedClass = MakeGuid("2C4B45D8-7288-4BD9-9F7E-4167DECE6D34");

struct ITrafficFeedDirectory : IUnknown {
  static constexpr GUID kIid = MakeGuid("30365C0D-2B90-4F76-BF61-CBFC038AA4BF");

  virtual HRESULT GetFolder(BSTR* folder) = 0;
  virtual HRESULT PutFolder(LPCOLESTR folder) = 0;
};

// A feed that a task of a geoprocessing server serves.
inline constexpr GUID kServiceTrafficFeedClass = MakeGuid("C8A68870-3769-4271-B480-E95E806B72DF");

struct ITrafficFeedGPService : IUnknown {
  static constexpr GUID kIid = MakeGuid("92C16E94-9F87-4362-8391-E6711D13EE36");

  virtual HRESULT GetConnectionProperties(IPropertySet** properties) = 0;
  virtual HRESULT PutConnectionProperties(IPropertySet* properties) = 0;
  virtual HRESULT GetServiceName(BSTR* name) = 0;
  virtual HRESULT PutServiceName(LPCOLESTR name) = 0;
  virtual HRESULT GetTaskName(BSTR* name) = 0;
  virtual HRESULT PutTaskName(LPCOLESTR name) = 0;
};

// Reads the connection properties of a server from a file, and connects to the server.
inline constexpr GUID kServerConnectionClass = MakeGuid("7932A86E-F371-4C64-AB84-9E83DDA2581B");

struct IConnectionPropertiesReader : IUnknown {
  static constexpr GUID kIid = MakeGuid("0264CA94-B0EB-435F-9D3A-5FCC5DA0FBAE");

  virtual HRESULT ReadPropertySet(LPCOLESTR file, IPropertySet** properties) = 0;
};

// The source of a feed's speeds. Times are OLE dates in UTC.
inline constexpr GUID kTrafficFeedReaderClass = MakeGuid("466E01E7-A79F-48B5-A7D8-B08F4C32E85B");

struct ITrafficFeedReader : IUnknown {
  static constexpr GUID kIid = MakeGuid("708958A9-0650-4665-903E-42487E4E4180");

  // `source` is a folder, or what a service task answered; `properties` may be null.
  virtual HRESULT Open(LPCOLESTR source, IPropertySet* properties) = 0;
  // The span of time that the feed has speeds for. `at` and `span` are the caller's: a reader may
  // use them to choose a window.
  virtual HRESULT GetTimeWindow(double at, double span, double* start, double* end) = 0;
  // S_FALSE without a value, and then the validity is left as it was.
  virtual HRESULT GetValue(int32_t key, double time, float* value, double* valid_from,
                           double* valid_to) = 0;
  // The host's code of the unit that speeds are given in.
  virtual HRESULT GetSpeedUnit(int32_t* unit) = 0;
};

// The speed unit of a feed that gives kilometres per hour.
inline constexpr int32_t kKilometersPerHourSpeedUnit = 31;

struct ITrafficData : IUnknown {
  static constexpr GUID kIid = MakeGuid("EB382BCD-C05E-45E7-A625-3C0B55525775");

  // The seconds for which a traffic value holds.
  virtual HRESULT GetTimeStep(double* seconds) = 0;
  virtual HRESULT GetTimeStepKind(int32_t* kind) = 0;
};

struct IDynamicTrafficData : IUnknown {
  static constexpr GUID kIid = MakeGuid("C8696877-C08F-4FEC-AC30-50C9AAD43FBB");

  virtual HRESULT GetTrafficEdgeTable(IUnknown** table) = 0;
  virtual HRESULT PutTrafficEdgeTable(IUnknown* table) = 0;
  virtual HRESULT GetTrafficSpeedTable(IUnknown** table) = 0;
  virtual HRESULT PutTrafficSpeedTable(IUnknown* table) = 0;
  // Null when the dataset has no live traffic.
  virtual HRESULT GetTrafficFeed(ITrafficFeed** feed) = 0;
  virtual HRESULT PutTrafficFeed(ITrafficFeed* feed) = 0;
};
