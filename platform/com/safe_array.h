// Automation's array, of one dimension and 32-bit integers. A Variant owns it.

#pragma once

#include <cstdint>
#include <span>

#include "platform/com/variant.h"

// These two throw std::bad_alloc. The copy of a null array is null.
SAFEARRAY* SafeArrayCreateVector(std::span<const int32_t> elements);
SAFEARRAY* SafeArrayCopy(const SAFEARRAY* array);
// The array must not be locked.
void SafeArrayDestroy(SAFEARRAY* array);

// Locks the array and gives its elements. E_INVALIDARG for a null array.
HRESULT SafeArrayAccessData(SAFEARRAY* array, std::span<int32_t>* elements);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);

// Keeps the array of a VARIANT locked.
class SafeArrayLock {
 public:
  // Throws ComError with E_INVALIDARG unless `value` holds an array of 32-bit integers.
  explicit SafeArrayLock(const VARIANT& value);
  SafeArrayLock(const SafeArrayLock&) = delete;
  SafeArrayLock& operator=(const SafeArrayLock&) = delete;
  ~SafeArrayLock() { SafeArrayUnaccessData(array_); }

  std::span<int32_t> elements() const { return elements_; }

 private:
  SAFEARRAY* array_;
  std::span<int32_t> elements_;
};
