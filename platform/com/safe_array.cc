/*
 * Implements the integer array behind a VARIANT as a heap object that lends out its elements and
 * counts the loans, each of which must be returned before the array is destroyed.
 */
#include "platform/com/safe_array.h"

#include <cassert>
#include <vector>

#include "platform/com/com_error.h"

struct SAFEARRAY {
  std::vector<int32_t> elements;
  uint32_t locks = 0;
};

SAFEARRAY* SafeArrayCreateVector(std::span<const int32_t> elements) {
  return new SAFEARRAY{{elements.begin(), elements.end()}};
}

SAFEARRAY* SafeArrayCopy(const SAFEARRAY* array) {
  return array ? SafeArrayCreateVector(array->elements) : nullptr;
}

void SafeArrayDestroy(SAFEARRAY* array) {
  assert(!array || array->locks == 0);
  delete array;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, std::span<int32_t>* elements) {
  if (!array || !elements) return E_INVALIDARG;
  ++array->locks;
  *elements = array->elements;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  if (array->locks == 0) return E_UNEXPECTED;
  --array->locks;
  return S_OK;
}

SafeArrayLock::SafeArrayLock(const VARIANT& value)
    : array_(value.vt == (VT_ARRAY | VT_I4) ? value.parray : nullptr) {
  // A value of another type has become null, which is refused here. The destructor does not run
  // after a throwing constructor, so no unlock follows.
  ThrowIfFailed(SafeArrayAccessData(array_, &elements_));
}
