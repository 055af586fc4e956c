// What persisted objects offer beside IPersistStream, and the host objects that carry them into the
// host's XML and JSON documents.

#pragma once

#include <cstdint>

#include "host/api/objects.h"

// Whether an object can be saved into a document of an older release.
struct IDocumentVersionSupport : IUnknown {
  static constexpr GUID kIid = MakeGuid("C9E7A782-3DDC-411F-8A66-908C579F123D");

  virtual HRESULT IsSupportedAtVersion(wexoKelvatVersion version, VARIANT_BOOL* supported) = 0;
  // An object that stands in for this one in such a document; none when there is none.
  virtual HRESULT ConvertToSupportedObject(wexoKelvatVersion version, IUnknown** object) = 0;
};

struct IXMLVersionSupport : IUnknown {
  static constexpr GUID kIid = MakeGuid("72CA65B9-13DE-48B7-8443-717B69B72A99");

  virtual HRESULT GetMinNamespaceSupported(BSTR* name_space) = 0;
};

// Named values that describe an object. S_FALSE, and the value untouched, for a name it lacks.
struct IGPDescribe : IUnknown {
  static constexpr GUID kIid = MakeGuid("63C74CF4-C042-433E-840D-C66B6C813031");

  virtual HRESULT GetValue(LPCOLESTR name, VARIANT* value) = 0;
};

// One element of an XML document as it is written or read.
inline constexpr GUID kXMLSerializeDataClass = MakeGuid("D0B458CC-F170-4F48-95EA-4A7D590F89BD");

struct IXMLSerializeData : IUnknown {
  static constexpr GUID kIid = MakeGuid("73489B09-3BF6-4546-B328-6DF234207977");

  virtual HRESULT SetTypeName(LPCOLESTR name) = 0;
  virtual HRESULT SetTypeNamespace(LPCOLESTR name_space) = 0;
  virtual HRESULT AddObject(LPCOLESTR tag, IUnknown* object) = 0;
  virtual HRESULT GetElementCount(int32_t* count) = 0;
  // The object of the element at `index`, which must be of that type.
  virtual HRESULT GetObjectAt(int32_t index, LPCOLESTR name_space, LPCOLESTR type_name,
                              IUnknown** object) = 0;
};

struct IXMLSerialize : IUnknown {
  static constexpr GUID kIid = MakeGuid("C8545045-6615-48E3-AF27-52A0E5FC35E2");

  virtual HRESULT Serialize(IXMLSerializeData* data) = 0;
  virtual HRESULT Deserialize(IXMLSerializeData* data) = 0;
};

struct IJSONWriter;
struct IJSONReader;

// An object that writes itself as one JSON object.
struct IJSONSerialize : IUnknown {
  static constexpr GUID kIid = MakeGuid("6D7E3A0F-78EA-4859-AA1B-0D9245E9128C");

  virtual HRESULT ToJSON(IJSONWriter* writer) = 0;
};

// An object that is a JSON array.
struct IJSONArraySerialize : IUnknown {
  static constexpr GUID kIid = MakeGuid("66A3C6D2-10EB-49AD-8B57-1F9D238DE55E");

  virtual HRESULT WriteJSONArray(IJSONWriter* writer) = 0;
  virtual HRESULT ReadJSONArray(IJSONReader* reader) = 0;
};

inline constexpr GUID kJSONWriterClass = MakeGuid("43BC071E-D7C5-4F30-8A02-4D0473DE5910");

struct IJSONWriter : IUnknown {
  static constexpr GUID kIid = MakeGuid("79A0E062-0FBD-4F8A-9127-36B9EC8F9B0D");

  virtual HRESULT WriteObject(IJSONSerialize* object) = 0;
  virtual HRESULT WriteArray(IJSONArraySerialize* array) = 0;
};

inline constexpr GUID kJSONReaderClass = MakeGuid("9B03E4AF-23E0-405C-A7E0-E21CBB2F712D");

// The elements of a JSON array that is read.
struct IJSONReader : IUnknown {
  static constexpr GUID kIid = MakeGuid("C7278560-AD55-4BDA-9A66-82C0341F58F5");

  virtual HRESULT GetElementCount(int32_t* count) = 0;
  // Fails for an element that does not say what it is.
  virtual HRESULT GetObjectAt(int32_t index, IUnknown** object) = 0;
  // Reads the element as an object of that type.
  virtual HRESULT GetTypedObjectAt(int32_t index, LPCOLESTR type_name, IUnknown** object) = 0;
};
