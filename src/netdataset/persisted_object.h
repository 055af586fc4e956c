// What the persisted description objects share: their identity test, and the answers of a
// document-version test.

#pragma once

#include "host/api/objects.h"
#include "platform/com/calls.h"

namespace jvx {

// VARIANT_TRUE and S_OK when both are one object, else VARIANT_FALSE and S_FALSE.
inline HRESULT IsSameCOMObject(IUnknown* self, IUnknown* other, VARIANT_BOOL* out) {
  if (!other || !out) return E_POINTER;
  const bool same = IsSameObject(self, other);
  *out = ToVariantBool(same);
  return same ? S_OK : S_FALSE;
}

// An equality test's answer.
inline HRESULT EqualityVerdict(bool equal, VARIANT_BOOL* out) {
  if (out) *out = ToVariantBool(equal);
  return equal ? S_OK : S_FALSE;
}

inline HRESULT SupportsFromVersion(wexoKelvatVersion first, wexoKelvatVersion version,
                                   VARIANT_BOOL* out) {
  return HandOut(out, version >= first);
}

}  // namespace jvx
