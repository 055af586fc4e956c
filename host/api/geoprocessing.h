// A server of geoprocessing tasks, as a live traffic feed asks one for the source of its speeds.

#pragma once

#include <cstdint>

#include "host/api/collections.h"
#include "host/api/names.h"

// Offered by the server connection class of host/api/traffic.h.
struct IServerConnectionFactory : IUnknown {
  static constexpr GUID kIid = MakeGuid("6047C9FC-2D91-420A-A5A2-EB36B7E2FEA2");

  // The stand-in host connects to nothing: a test supplies the servers.
  virtual HRESULT Open(IPropertySet* properties, IUnknown** server) = 0;
};

// One service that a server offers. Its IName opens it.
struct IServerObjectName : IUnknown {
  static constexpr GUID kIid = MakeGuid("1DD4FC4F-5FDB-49FC-8749-108BB30A47DE");

  virtual HRESULT GetName(BSTR* name) = 0;
  virtual HRESULT GetType(BSTR* type) = 0;
};

struct IEnumServerObjectName : Enumeration<IServerObjectName*> {
  static constexpr GUID kIid = MakeGuid("E7046861-5D0A-48E9-A7B1-33C655C003EA");
};

struct IServerConnection : IUnknown {
  static constexpr GUID kIid = MakeGuid("78DADF02-5A2B-4AF8-A960-A3DF3B95A5FB");

  virtual HRESULT GetConnectionProperties(IPropertySet** properties) = 0;
  virtual HRESULT GetServiceNames(IEnumServerObjectName** names) = 0;
};

// What a task answered: its output values.
struct IGPTaskResult : IUnknown {
  static constexpr GUID kIid = MakeGuid("51F6AEB3-507D-453D-A0A1-68229E7D7412");

  virtual HRESULT GetValueCount(int32_t* count) = 0;
  virtual HRESULT GetValueText(int32_t index, BSTR* text) = 0;
};

// A service whose tasks run on the server.
struct IGPTaskServer : IUnknown {
  static constexpr GUID kIid = MakeGuid("234F4A93-8516-4247-914C-57C59F1D3F5F");

  virtual HRESULT Execute(LPCOLESTR task, IUnknown* values, IUnknown* options,
                          IGPTaskResult** result) = 0;
};

// A task's input value.
struct IGPValue : IUnknown {
  static constexpr GUID kIid = MakeGuid("10E66D99-A152-4C63-A840-B0AEEAA56295");

  virtual HRESULT GetText(BSTR* text) = 0;
};

// Makes a task's input value from its text.
inline constexpr GUID kGPValueFactoryClass = MakeGuid("30ED7F47-12D9-4C9B-BE8B-7A0AE386E574");

struct IGPValueFactory : IUnknown {
  static constexpr GUID kIid = MakeGuid("92EE08B6-C757-4178-803C-67CD665AC801");

  virtual HRESULT CreateValue(LPCOLESTR text, IUnknown** value) = 0;
};

// The input values of a task, in order.
inline constexpr GUID kGPValueListClass = MakeGuid("C0988D01-3C6C-4B1E-AAB4-695BBE84DAB1");

struct IGPValueList : IUnknown {
  static constexpr GUID kIid = MakeGuid("8705C67F-8519-49C4-ABE3-A4783D45D947");

  virtual HRESULT Add(IUnknown* value) = 0;
  virtual HRESULT GetCount(int32_t* count) = 0;
  virtual HRESULT GetValueText(int32_t index, BSTR* text) = 0;
};

// How a task hands back its results.
inline constexpr GUID kGPResultOptionsClass = MakeGuid("07C5B59E-0717-434E-B594-B00A62B630B1");

struct IGPResultOptions : IUnknown {
  static constexpr GUID kIid = MakeGuid("4CE28AF5-6030-469C-BD35-6A6D096B4409");

  virtual HRESULT GetTransport(int32_t* transport) = 0;
  virtual HRESULT PutTransport(int32_t transport) = 0;
};
