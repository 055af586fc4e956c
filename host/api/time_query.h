// The moment at which a host asks a network for its traffic: a time, and the zone in which it is
// told.

#pragma once

#include <cstdint>

#include "platform/com/unknown.h"

// A moment, as an OLE date. The host's time object also offers IClone.
inline constexpr GUID kTimeClass = MakeGuid("95A7AEEB-B70E-4958-97F6-5A2F0E39CCF3");

struct ITime : IUnknown {
  static constexpr GUID kIid = MakeGuid("66810D21-8DE0-44EE-B26E-465AC09F161F");

  virtual HRESULT GetDate(double* date) = 0;
  virtual HRESULT PutDate(double date) = 0;
};

// A zone of one fixed offset: `bias` minutes are added to UTC to get its local time.
inline constexpr GUID kFixedTimeReferenceClass = MakeGuid("25E9ED02-EED1-4646-BDCD-960CCE284DB9");

struct ITimeReference : IUnknown {
  static constexpr GUID kIid = MakeGuid("505995DA-32A9-485D-8A9C-F383F399B210");

  virtual HRESULT GetBias(int32_t* minutes) = 0;
  virtual HRESULT PutBias(int32_t minutes) = 0;
  // Turns a time told in this zone into UTC, in place.
  virtual HRESULT ToUtc(ITime* time) = 0;
};

// A query at a time: the time, and the zone it is told in (none: UTC).
inline constexpr GUID kTimeQueryClass = MakeGuid("B25A63D5-4694-4A88-A61E-655E7396FC35");

struct ITimeQuery : IUnknown {
  static constexpr GUID kIid = MakeGuid("B72B838A-B8F3-42BA-8536-1EA02EC9C115");

  virtual HRESULT GetTimeReference(ITimeReference** zone) = 0;
  virtual HRESULT PutTimeReference(ITimeReference* zone) = 0;
  virtual HRESULT GetTime(ITime** time) = 0;
  virtual HRESULT PutTime(ITime* time) = 0;
};
