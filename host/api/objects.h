// What the host asks of objects of every kind.
//
// In all of host/api the order of an interface's operations is fixed. A slot that nobody here calls
// is named Unused and only holds the place. A result is handed out through the last argument, and
// belongs to the caller.

#pragma once

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

struct IClassID : IUnknown {
  static constexpr GUID kIid = MakeGuid("9F9650F1-5F49-4041-BA0F-D10BAFF1D7BC");

  virtual HRESULT GetCLSID(GUID* clsid) = 0;
  virtual HRESULT GetProgID(BSTR* prog_id) = 0;
};

// A class object that keeps one instance for each thread.
struct ISingleton : IUnknown {
  static constexpr GUID kIid = MakeGuid("932AB930-A190-11D1-8467-0000F875B9C6");

  virtual HRESULT DropThreadInstance() = 0;
};

struct IClone : IUnknown {
  static constexpr GUID kIid = MakeGuid("9BFF8AEB-E415-11D0-943C-080009EEBECB");

  virtual HRESULT Clone(IClone** copy) = 0;
  virtual HRESULT Assign(IClone* source) = 0;
  // Both answer S_FALSE with VARIANT_FALSE.
  virtual HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) = 0;
  virtual HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) = 0;
};

// A release of the host, counted from 0. It decides the layout of what is saved in a document.
using wexoKelvatVersion = int32_t;
inline constexpr wexoKelvatVersion kCurrentKelvatVersion = 5;

// Offered by the stream of a document.
struct IDocumentVersion : IUnknown {
  static constexpr GUID kIid = MakeGuid("7C0A51E4-63B2-4D8F-9A41-2E5D18C7B301");

  virtual HRESULT GetDocumentVersion(wexoKelvatVersion* version) = 0;
};

// A GUID as an object.
inline constexpr GUID kIdentifierClass = MakeGuid("78FF7FA1-FB2F-11D1-94A2-080009EEBECB");

struct IIdentifier : IUnknown {
  static constexpr GUID kIid = MakeGuid("1714D59B-FB22-11D1-94A2-080009EEBECB");

  virtual HRESULT GetGuid(GUID* guid) = 0;
  virtual HRESULT GetSubtype(int32_t* subtype) = 0;
  virtual void Unused3() {}
  virtual void Unused4() {}
  virtual void Unused5() {}
  virtual void Unused6() {}
  virtual void Unused7() {}
  virtual void Unused8() {}
  virtual void Unused9() {}
  virtual HRESULT Equals(IIdentifier* other, VARIANT_BOOL* equal) = 0;
};

struct IIdentifierSetup : IUnknown {
  static constexpr GUID kIid = MakeGuid("3B916CDD-E139-11D2-9F38-00C04F6BC61A");

  virtual HRESULT SetGuid(const GUID& guid, int32_t subtype) = 0;
};
