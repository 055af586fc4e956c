// The objects that a host keeps in its documents, loaded from a stream: attribute parameters and
// their arrays, attributes, sources, speed groups and traffic data. An object that loads is saved
// again, cloned and compared.
//
// The first byte of the input picks the class, the second the document version; the rest is the
// stream.

#include <cstdint>
#include <vector>

#include "com/host_objects.h"
#include "host/core/persistence.h"
#include "host/objects/classes.h"
#include "netdataset/attribute_parameter.h"
#include "netdataset/network_attribute.h"
#include "netdataset/network_source.h"
#include "netdataset/parameter_array.h"
#include "netdataset/speed_group.h"
#include "platform/com/activation.h"
#include "traffic/traffic_data.h"

namespace jvx {
namespace {

template <typename T>
ClassRegistration Serve() {
  return ClassRegistration(*T::kIdentity.clsid, MakeClassObject(CreateComObject<T>));
}

// An array loads its elements by class, as the host's documents name them.
struct Classes {
  Classes() { host::RegisterHostClasses(); }

  ClassRegistration parameters = Serve<JVXNetworkAttributeParameter>();
  ClassRegistration arrays = Serve<JVXNetworkAttributeParameterArray>();
  ClassRegistration attributes = Serve<JVXNetworkAttribute>();
  ClassRegistration sources = Serve<JVXNetworkSource>();
  ClassRegistration groups = Serve<JVXNetworkSpeedGroup>();
  ClassRegistration traffic = Serve<JVXTrafficData>();
};

ComPtr<IPersistStream> MakeObject(uint8_t which) {
  switch (which % 6) {
    case 0:
      return MakeCom<JVXNetworkAttributeParameter>().As<IPersistStream>();
    case 1:
      return MakeCom<JVXNetworkAttributeParameterArray>().As<IPersistStream>();
    case 2:
      return MakeCom<JVXNetworkAttribute>().As<IPersistStream>();
    case 3:
      return MakeCom<JVXNetworkSource>().As<IPersistStream>();
    case 4:
      return MakeCom<JVXNetworkSpeedGroup>().As<IPersistStream>();
    default:
      return MakeCom<JVXTrafficData>().As<IPersistStream>();
  }
}

}  // namespace
}  // namespace jvx

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const jvx::Classes classes;
  if (size < 2) return -1;
  const wexoKelvatVersion version = data[1] % (kCurrentKelvatVersion + 1);
  const auto object = jvx::MakeObject(data[0]);
  const auto stream = MakeCom<DocumentStream>(version, std::vector<uint8_t>(data + 2, data + size));
  if (object->Load(stream.get()) != S_OK) return 0;

  const auto saved = MakeCom<DocumentStream>(version);
  object->Save(saved.get(), true);
  if (const auto clone = object.TryAs<IClone>()) {
    ComPtr<IClone> copy;
    if (SUCCEEDED(clone->Clone(copy.Put())) && copy) {
      VARIANT_BOOL equal = VARIANT_FALSE;
      clone->IsEqual(copy.get(), &equal);
    }
  }
  return 0;
}
