/*
 * Keeps written objects in lists and answers reads from lists by position. The XML class uses one
 * list for both, so what AddObject stores can be read back from the same object. JSON writing and
 * reading are separate classes that share nothing.
 */
#include "host/objects/serialization.h"

#include "host/objects/classes.h"
#include "host/objects/host_object.h"
#include "host/objects/text.h"

namespace host {

HRESULT XMLSerializeData::SetTypeName(LPCOLESTR name) { return Store(type_name_, TextOf(name)); }

HRESULT XMLSerializeData::SetTypeNamespace(LPCOLESTR name_space) {
  return Store(type_namespace_, TextOf(name_space));
}

HRESULT XMLSerializeData::AddObject(LPCOLESTR tag, IUnknown* object) {
  // Refused here, so a null object never enters the list through this call; repeated tags are
  // accepted.
  if (!object) return E_POINTER;
  return Perform([&] { elements_.push_back({std::u16string(TextOf(tag)), ComPtr(object)}); });
}

HRESULT XMLSerializeData::GetElementCount(int32_t* out) { return HandOutCount(out, elements_); }

// The position picks the element and the type name only has to agree with it; the namespace is
// ignored. With "Extent" at 0, asking for 0 as "Name" gives E_NOINTERFACE.
HRESULT XMLSerializeData::GetObjectAt(int32_t index, LPCOLESTR, LPCOLESTR type_name,
                                      IUnknown** out) {
  return Answer(out, [&] {
    const ComPtr<IUnknown>& object = At(elements_, index)->object;
    // A document names each element's type; here the element's tag stands for it.
    if (!SameName(At(elements_, index)->tag, TextOf(type_name))) ThrowComError(E_NOINTERFACE);
    return object;
  });
}

HRESULT JSONWriter::WriteObject(IJSONSerialize* object) {
  if (!object) return E_POINTER;
  return Perform([&] { written_.emplace_back(object); });
}

HRESULT JSONWriter::WriteArray(IJSONArraySerialize* array) {
  if (!array) return E_POINTER;
  // Arrays go into the same list as objects, which keeps the order between them.
  return Perform([&] { written_.emplace_back(array); });
}

HRESULT JSONReader::GetElementCount(int32_t* out) { return HandOutCount(out, elements_); }

HRESULT JSONReader::GetObjectAt(int32_t index, IUnknown** out) {
  return Answer(out, [&] {
    const auto element = At(elements_, index);
    // Typed elements are refused, so the caller has to use GetTypedObjectAt.
    if (!element->type.empty()) ThrowComError(E_FAIL);
    return element->object;
  });
}

HRESULT JSONReader::GetTypedObjectAt(int32_t index, LPCOLESTR type_name, IUnknown** out) {
  return Answer(out, [&] {
    const auto element = At(elements_, index);
    if (!SameName(element->type, TextOf(type_name))) ThrowComError(E_FAIL);
    return element->object;
  });
}

// A JSONReader made from this table stays empty, since elements enter only through its
// constructor.
std::vector<HostClass> SerializationClasses() {
  return {{kXMLSerializeDataClass, CreateComObject<XMLSerializeData>},
          {kJSONWriterClass, CreateComObject<JSONWriter>},
          {kJSONReaderClass, CreateComObject<JSONReader>}};
}

}  // namespace host
