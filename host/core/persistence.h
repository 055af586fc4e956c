// How values and objects lie in a document's stream. Numbers are little-endian; a text is its unit
// count (u32) and units; a VARIANT its type (u16) and value; an object its class identifier, null
// for none, and whatever it saves.
//
// A stream that ends too soon gives STG_E_READFAULT. Nothing here throws.

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "host/api/objects.h"
#include "platform/com/calls.h"
#include "platform/com/stream.h"

// The stream of a document that is held in memory.
class DocumentStream final : public Implements<MemoryStream, IDocumentVersion> {
 public:
  explicit DocumentStream(wexoKelvatVersion version = kCurrentKelvatVersion,
                          std::vector<uint8_t> bytes = {})
      : Implements(std::move(bytes)), version_(version) {}

  HRESULT GetDocumentVersion(wexoKelvatVersion* out) override { return HandOut(out, version_); }

 private:
  wexoKelvatVersion version_;
};

HRESULT QmStreamWrite(IStream* stream, const void* bytes, uint32_t size);
HRESULT QmStreamRead(IStream* stream, void* bytes, uint32_t size);

template <typename T>
concept StreamNumber = std::is_arithmetic_v<T> || std::is_enum_v<T>;

HRESULT QmStreamWrite(IStream* stream, StreamNumber auto value) {
  return QmStreamWrite(stream, &value, sizeof value);
}
HRESULT QmStreamRead(IStream* stream, StreamNumber auto* value) {
  return QmStreamRead(stream, value, sizeof *value);
}

// The current version for a stream that names none.
wexoKelvatVersion QmStreamGetDocumentVersion(IStream* stream);

inline constexpr int16_t kNoSaveVersion = -1;
// `versions` has the layout to write for each document version from 0; its last entry serves all
// later ones. kNoSaveVersion for a negative document version.
int16_t QmStreamGetSaveVersion(wexoKelvatVersion document, std::span<const int16_t> versions);

namespace String {

HRESULT Write(std::u16string_view text, IStream* stream);
HRESULT Read(std::u16string* text, IStream* stream);

}  // namespace String

// An array gives DISP_E_TYPEMISMATCH. ReadVariant clears `value` when it succeeds.
HRESULT WriteVariant(const VARIANT& value, IStream* stream);
HRESULT ReadVariant(VARIANT* value, IStream* stream);

// `object` is null or offers IPersistStream.
HRESULT SaveObject(IUnknown* object, IStream* stream, bool clear_dirty);
HRESULT LoadObject(void** out, const GUID& iid, IStream* stream);
