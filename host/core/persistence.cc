/*
 * Moves numbers, texts, variants and objects between memory and a stream, with QmStreamRead and
 * QmStreamWrite at the bottom turning a short transfer into a failure. Each reader mirrors its
 * writer step by step, so a change to the order or width of a field has to be made in both. The
 * inner steps throw ComError, and CatchComErrors makes an HRESULT of it at the outer functions.
 * Variants and objects nest: a variant that holds an object goes through SaveObject or LoadObject,
 * and the object's own Save or Load may come back here.
 */
#include "host/core/persistence.h"

#include <algorithm>
#include <bit>

#include "host/core/services.h"
#include "platform/com/activation.h"

// Numbers go to the stream straight from memory, so the machine's byte order is the format's.
static_assert(std::endian::native == std::endian::little);

namespace {

// The bytes of a value that owns nothing. Throws ComError for another type.
uint32_t PlainSize(VARTYPE type) {
  switch (type) {
    case VT_EMPTY:
    case VT_NULL:
      return 0;
    case VT_I2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_R4:
      return 4;
    case VT_R8:
    case VT_DATE:
      return 8;
    default:
      ThrowComError(DISP_E_TYPEMISMATCH);
  }
}

Variant ReadValue(VARTYPE type, IStream* stream) {
  if (type == VT_BSTR) {
    std::u16string text;
    ThrowIfFailed(String::Read(&text, stream));
    return Variant(text);
  }
  if (type == VT_UNKNOWN) {
    ComPtr<IUnknown> object;
    ThrowIfFailed(LoadObject(object.PutVoid(), IUnknown::kIid, stream));
    return Variant(object.get());
  }
  Variant value;
  ThrowIfFailed(QmStreamRead(stream, &value.llVal, PlainSize(type)));
  // Set last, so that a failed read never leaves a value that claims contents it did not get.
  value.vt = type;
  return value;
}

}  // namespace

HRESULT QmStreamWrite(IStream* stream, const void* bytes, uint32_t size) {
  if (!stream) return E_POINTER;
  uint32_t written = 0;
  const HRESULT result = stream->Write(bytes, size, &written);
  if (FAILED(result)) return result;
  return written == size ? S_OK : STG_E_WRITEFAULT;
}

HRESULT QmStreamRead(IStream* stream, void* bytes, uint32_t size) {
  if (!stream) return E_POINTER;
  uint32_t read = 0;
  const HRESULT result = stream->Read(bytes, size, &read);
  if (FAILED(result)) return result;
  return read == size ? S_OK : STG_E_READFAULT;
}

wexoKelvatVersion QmStreamGetDocumentVersion(IStream* stream) {
  wexoKelvatVersion version = kCurrentKelvatVersion;
  if (const auto document = ComPtr(stream).TryAs<IDocumentVersion>()) {
    document->GetDocumentVersion(&version);
  }
  return version;
}

int16_t QmStreamGetSaveVersion(wexoKelvatVersion document, std::span<const int16_t> versions) {
  // The sign is tested before the conversion to size_t, which would turn -1 into a huge number and
  // pick the last entry. With three entries, document 1 takes entry 1 and document 7 takes entry
  // 2.
  if (document < 0 || versions.empty()) return kNoSaveVersion;
  return versions[std::min<size_t>(document, versions.size() - 1)];
}

HRESULT String::Write(std::u16string_view text, IStream* stream) {
  const auto units = static_cast<uint32_t>(text.size());
  const HRESULT result = QmStreamWrite(stream, units);
  return FAILED(result) ? result : QmStreamWrite(stream, text.data(), units * sizeof(char16_t));
}

HRESULT String::Read(std::u16string* text, IStream* stream) {
  return CatchComErrors([&] {
    uint32_t units = 0;
    ThrowIfFailed(QmStreamRead(stream, &units));
    // Grows with what is really there, not by the stored count.
    std::u16string read;
    for (char16_t unit = 0; read.size() < units; read += unit) {
      ThrowIfFailed(QmStreamRead(stream, &unit));
    }
    return HandOut(text, read);
  });
}

HRESULT WriteVariant(const VARIANT& value, IStream* stream) {
  return CatchComErrors([&] {
    ThrowIfFailed(QmStreamWrite(stream, value.vt));
    // A text is written as its units; the union holds only a pointer to them.
    if (value.vt == VT_BSTR) return String::Write(Variant(value).text(), stream);
    if (value.vt == VT_UNKNOWN) return SaveObject(value.punkVal, stream, false);
    return QmStreamWrite(stream, &value.llVal, PlainSize(value.vt));
  });
}

HRESULT ReadVariant(VARIANT* value, IStream* stream) {
  return CatchComErrors([&] {
    VARTYPE type = VT_EMPTY;
    ThrowIfFailed(QmStreamRead(stream, &type));
    // The value is complete before the target is touched, so a stream that ends too soon leaves
    // `value` as it was.
    const Variant read = ReadValue(type, stream);
    return VariantCopy(value, &read);
  });
}

HRESULT SaveObject(IUnknown* object, IStream* stream, bool clear_dirty) {
  if (!object) return QmStreamWrite(stream, &GUID_NULL, sizeof(GUID));
  return CatchComErrors([&] {
    // The interface and the class identifier are both obtained before the first write, so an
    // object that lacks either leaves no bytes behind.
    const auto persistent = ComPtr(object).As<IPersistStream>();
    const GUID clsid = Ask(persistent, &IPersist::GetClassID);
    ThrowIfFailed(QmStreamWrite(stream, &clsid, sizeof clsid));
    return persistent->Save(stream, clear_dirty);
  });
}

HRESULT LoadObject(void** out, const GUID& iid, IStream* stream) {
  return CatchComErrors([&] {
    ThrowIfFailed(HandOutNull(out));
    GUID clsid;
    ThrowIfFailed(QmStreamRead(stream, &clsid, sizeof clsid));
    // The counterpart of saving a null object: the call succeeds and `out` stays null.
    if (clsid == GUID_NULL) return S_OK;

    ComPtr<IPersistStream> object;
    ThrowIfFailed(
        QmCreateInstance(clsid, nullptr, CLSCTX_ALL, IPersistStream::kIid, object.PutVoid()));
    ThrowIfFailed(object->Load(stream));
    return object->QueryInterface(iid, out);
  });
}
