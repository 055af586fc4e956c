// The classes through which the host learns the kind of a dataset.

#pragma once

#include "com/host_objects.h"
#include "com/module_state.h"
#include "com/unknown.h"
#include "host/api/datasets.h"

namespace jvx {

// Tells the host the kind of a dataset through an identifier and a description, both answered here
// for the classes below. Each of those only hands its identity and the id of its descriptive
// string to this base. The identifier is made anew at each call from the class id in that
// identity, so two objects of one class give identifiers of the same GUID.
class NativeTypeBase : public Implements<Unknown, INativeType> {
 public:
  HRESULT GetIdentifier(IIdentifier** out) final {
    return Answer(out, [&] { return CreateIdentifier(identity().clsid.value()); });
  }
  HRESULT GetDescription(BSTR* out) final { return HandOut(out, LoadResourceString(description_)); }

 protected:
  NativeTypeBase(const ClassIdentity& identity, StringId description)
      : Implements(identity), description_(description) {}

 private:
  // Only the id is kept; the text is looked up each time the host asks for it.
  StringId description_;
};

class JVXNativeType final : public NativeTypeBase {
 public:
  // This GUID is also what `GetIdentifier` hands to the host, so changing it changes the kind that
  // the host sees, not just the class registration.
  static constexpr ClassIdentity kIdentity = {u"JVXNativeType",
                                              MakeGuid("E8BD4A33-9F0E-4C90-A306-62089167296E")};
  JVXNativeType() : NativeTypeBase(kIdentity, StringId::kFeatureDatabase) {}
};

class JVXTableNativeType final : public NativeTypeBase {
 public:
  static constexpr ClassIdentity kIdentity = {u"JVXTableNativeType",
                                              MakeGuid("0F47D792-AEAA-4AD6-9893-237A9A1AE13B")};
  JVXTableNativeType() : NativeTypeBase(kIdentity, StringId::kNativeTable) {}
};

class JVXNetworkNativeType final : public NativeTypeBase {
 public:
  static constexpr ClassIdentity kIdentity = {u"JVXNetworkNativeType",
                                              MakeGuid("496C6DA3-71AB-4413-A33D-DF15B86A3A47")};
  JVXNetworkNativeType() : NativeTypeBase(kIdentity, StringId::kNetworkDataset) {}
};

}  // namespace jvx
