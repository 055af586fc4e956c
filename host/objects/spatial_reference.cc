// This host shows spatial references and projects nothing, so it reads only the head of a
// projection text: its kind and its name.

#include <algorithm>
#include <string>

#include "host/api/errors.h"
#include "host/objects/classes.h"
#include "host/objects/geometry.h"
#include "host/objects/host_object.h"
#include "host/objects/text.h"
#include "platform/file.h"

namespace host {
namespace {

// The buffer holds this much, so the definition kept from a longer file ends after at most 65536
// bytes.
constexpr size_t kMaxProjectionBytes = 64 * 1024;

// The name is only a view: whoever fills this must keep the text alive until a SpatialReference
// has copied it.
struct Predefined {
  int32_t code;
  bool geographic;
  std::u16string_view name;
};

// Searched both ways: by code in CreateFromCode, and by kind and name in ParseProjectionText.
// Codes and names must therefore stay unique.
constexpr Predefined kCatalog[] = {
    {4326, true, u"GCS_WGS_1984"},
    {4267, true, u"GCS_North_American_1927"},
    {4269, true, u"GCS_North_American_1983"},
    {4258, true, u"GCS_ETRS_1989"},
    {3857, false, u"WGS_1984_Pseudo_Mercator"},
};
constexpr Predefined kUnknown = {0, false, u"Unknown"};

class SpatialReference final
    : public Implements<ComObject, ISpatialReference, IGeographicReference, ISpatialDomain,
                        ISpatialResolution, ISpatialTolerance> {
 public:
  // The defaults let CreateComObject make one without arguments. Both views are copied into
  // strings, so the caller's text may end after the call.
  explicit SpatialReference(const Predefined& kind = kUnknown, std::u16string_view definition = {})
      : code_(kind.code), geographic_(kind.geographic), name_(kind.name), definition_(definition) {}

  HRESULT GetName(BSTR* out) override { return HandOut(out, name_); }
  HRESULT GetCode(int32_t* out) override { return HandOut(out, code_); }
  HRESULT GetDefinition(BSTR* out) override { return HandOut(out, definition_); }

  // Only the bounds are copied. A later change to the caller's envelope does not reach the domain.
  HRESULT SetDomain(IEnvelope* domain) override {
    return domain ? domain->GetBounds(&domain_) : E_POINTER;
  }
  HRESULT GetDomain(IEnvelope** out) override {
    return Answer(out, [&] { return MakeEnvelope(domain_); });
  }

  // About a tenth of a millimetre, in degrees or in metres.
  HRESULT SetDefaultResolution() override { return Store(resolution_, geographic_ ? 1e-9 : 1e-4); }
  HRESULT GetResolution(double* out) override { return HandOut(out, resolution_); }

  // Ten times the default resolution: about a millimetre, in degrees or in metres.
  HRESULT SetDefaultTolerance() override { return SetTolerance(geographic_ ? 1e-8 : 1e-3); }
  HRESULT SetTolerance(double tolerance) override { return Store(tolerance_, tolerance); }
  HRESULT GetTolerance(double* out) override { return HandOut(out, tolerance_); }

 private:
  HRESULT QueryOwnInterface(const GUID& iid, void** out) override {
    // The base list names IGeographicReference for geographic and projected objects alike, so it
    // has to be withheld here. The answer must not change during an object's life, as COM
    // requires; geographic_ is set only by the constructor.
    if (iid == IGeographicReference::kIid && !geographic_) return E_NOINTERFACE;
    return Implements::QueryOwnInterface(iid, out);
  }

  int32_t code_;
  bool geographic_;
  std::u16string name_;
  std::u16string definition_;
  EnvelopeBounds domain_;
  // Both stay 0 until a setter is called; the constructor applies no defaults.
  double resolution_ = 0;
  double tolerance_ = 0;
};

std::u16string ReadProjectionText(std::u16string_view path) {
  std::vector<uint8_t> bytes(kMaxProjectionBytes);
  const FileHandle file = CreateFileW(path, {});
  const std::optional<size_t> size = file ? ReadFile(file, bytes) : std::nullopt;
  if (!size) ThrowComError(kErrorFileAccess);

  constexpr std::u16string_view kPadding = u" \t\r\n\uFEFF";
  std::u16string text = FromUtf8({reinterpret_cast<const char*>(bytes.data()), *size});
  // For a text of nothing but padding the search gives npos, and npos + 1 is 0, so everything is
  // erased. A byte order mark left at the front would spoil the keyword.
  text.erase(text.find_last_not_of(kPadding) + 1);
  return text.erase(0, text.find_first_not_of(kPadding));
}

// The text begins as GEOGCS["name" or PROJCS["name" does.
ComPtr<SpatialReference> ParseProjectionText(std::u16string_view text) {
  const std::u16string_view keyword = text.substr(0, text.find_first_of(u" [("));
  const bool geographic = SameName(keyword, u"GEOGCS");
  // GEOGCS["GCS_WGS_1984" gives start 8 and end 20, hence a name of 12 characters. Without a
  // quote, npos + 1 wraps to 0 and the second search fails too, so the one test of end covers both
  // cases.
  const size_t start = text.find(u'"') + 1;
  const size_t end = text.find(u'"', start);
  if ((!geographic && !SameName(keyword, u"PROJCS")) || end == text.npos) {
    ThrowComError(E_INVALIDARG);
  }

  Predefined kind = {0, geographic, text.substr(start, end - start)};
  for (const Predefined& known : kCatalog) {
    // The kind must agree as well: a PROJCS named GCS_WGS_1984 keeps code 0, as does a name
    // outside the catalog.
    if (known.geographic == geographic && SameName(known.name, kind.name)) kind.code = known.code;
  }
  return MakeCom<SpatialReference>(kind, text);
}

class Environment final
    : public Implements<ComObject, ISpatialReferenceReader, ISpatialReferenceCatalog> {
 public:
  HRESULT CreateFromFile(LPCOLESTR path, ISpatialReference** out) override {
    return Answer(out, [&] { return ParseProjectionText(ReadProjectionText(TextOf(path))); });
  }

  HRESULT CreateFromCode(int32_t code, ISpatialReference** out) override {
    const auto* found = std::ranges::find(kCatalog, code, &Predefined::code);
    // An unlisted code is an error, whereas an unlisted name in a file still makes an object. One
    // made from a code has an empty definition.
    if (found == std::end(kCatalog)) return HandOutNull(out, E_INVALIDARG);
    return Answer(out, [&] { return MakeCom<SpatialReference>(*found); });
  }
};

}  // namespace

std::vector<HostClass> SpatialReferenceClasses() {
  return {{kUnknownCoordinateSystemClass, CreateComObject<SpatialReference>},
          {kSpatialReferenceEnvironmentClass, CreateComObject<Environment>}};
}

}  // namespace host
