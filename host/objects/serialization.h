// The host's side of an XML or JSON document in memory: what an object writes is kept as it was
// given, and what it reads is set up beforehand.

#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/api/persistence.h"
#include "platform/com/object.h"

namespace host {

class XMLSerializeData final : public Implements<ComObject, IXMLSerializeData> {
 public:
  struct Element {
    std::u16string tag;
    ComPtr<IUnknown> object;
  };

  XMLSerializeData() = default;
  explicit XMLSerializeData(std::vector<Element> elements) : elements_(std::move(elements)) {}

  const std::u16string& type_name() const { return type_name_; }
  const std::u16string& type_namespace() const { return type_namespace_; }
  const std::vector<Element>& elements() const { return elements_; }

  HRESULT SetTypeName(LPCOLESTR name) override;
  HRESULT SetTypeNamespace(LPCOLESTR name_space) override;
  HRESULT AddObject(LPCOLESTR tag, IUnknown* object) override;
  HRESULT GetElementCount(int32_t* count) override;
  // E_INVALIDARG outside the elements; E_NOINTERFACE when the element's tag is not `type_name`.
  HRESULT GetObjectAt(int32_t index, LPCOLESTR name_space, LPCOLESTR type_name,
                      IUnknown** object) override;

 private:
  std::u16string type_name_;
  std::u16string type_namespace_;
  std::vector<Element> elements_;
};

class JSONWriter final : public Implements<ComObject, IJSONWriter> {
 public:
  // One for each call: the object or array written, in order.
  const std::vector<ComPtr<IUnknown>>& written() const { return written_; }

  HRESULT WriteObject(IJSONSerialize* object) override;
  HRESULT WriteArray(IJSONArraySerialize* array) override;

 private:
  std::vector<ComPtr<IUnknown>> written_;
};

class JSONReader final : public Implements<ComObject, IJSONReader> {
 public:
  // An element with a type answers only the typed read.
  struct Element {
    std::u16string type;
    ComPtr<IUnknown> object;
  };

  explicit JSONReader(std::vector<Element> elements = {}) : elements_(std::move(elements)) {}

  HRESULT GetElementCount(int32_t* count) override;
  HRESULT GetObjectAt(int32_t index, IUnknown** object) override;
  HRESULT GetTypedObjectAt(int32_t index, LPCOLESTR type_name, IUnknown** object) override;

 private:
  std::vector<Element> elements_;
};

}  // namespace host
