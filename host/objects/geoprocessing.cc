/*
 * Provides text values, a factory that makes them, a list that collects them and an options
 * object. Values travel as IUnknown from the factory to the list, which keeps them as IGPValue and
 * reads their text back by index.
 */
#include "host/api/geoprocessing.h"

#include <string>
#include <vector>

#include "host/objects/classes.h"
#include "host/objects/host_object.h"

namespace host {
namespace {

class GPValue final : public Implements<ComObject, IGPValue> {
 public:
  explicit GPValue(std::u16string_view text) : text_(text) {}
  HRESULT GetText(BSTR* out) override { return HandOut(out, text_); }

 private:
  std::u16string text_;
};

class GPValueFactory final : public Implements<ComObject, IGPValueFactory> {
 public:
  HRESULT CreateValue(LPCOLESTR text, IUnknown** out) override {
    return Answer(out, [&] { return MakeCom<GPValue>(TextOf(text)).As<IUnknown>(); });
  }
};

class GPValueList final : public Implements<ComObject, IGPValueList> {
 public:
  HRESULT Add(IUnknown* value) override {
    if (!value) return E_POINTER;
    // The conversion comes before push_back, so if it throws the list is unchanged.
    return Perform([&] { values_.push_back(ComPtr(value).As<IGPValue>()); });
  }
  HRESULT GetCount(int32_t* out) override { return HandOutCount(out, values_); }
  HRESULT GetValueText(int32_t index, BSTR* out) override {
    // With two values, index 2 makes At throw, and Answer turns that into E_INVALIDARG. The text
    // is asked of the value on each call and not kept by the list.
    return Answer(out, [&] { return Ask(*At(values_, index), &IGPValue::GetText); });
  }

 private:
  std::vector<ComPtr<IGPValue>> values_;
};

class GPResultOptions final : public Implements<ComObject, IGPResultOptions> {
 public:
  HRESULT GetTransport(int32_t* out) override { return HandOut(out, transport_); }
  HRESULT PutTransport(int32_t transport) override { return Store(transport_, transport); }

 private:
  // Reads as -1 until PutTransport, which takes any number.
  int32_t transport_ = -1;
};

}  // namespace

std::vector<HostClass> GeoprocessingClasses() {
  return {{kGPValueFactoryClass, CreateComObject<GPValueFactory>},
          {kGPValueListClass, CreateComObject<GPValueList>},
          {kGPResultOptionsClass, CreateComObject<GPResultOptions>}};
}

}  // namespace host
