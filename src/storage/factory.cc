#include "storage/factory.h"

#include <string>
#include <utility>

#include "base/file/path.h"
#include "base/text/number_text.h"
#include "base/text_map.h"
#include "platform/file_system.h"
#include "storage/format1/table.h"
#include "storage/format2/header_info.h"
#include "storage/format2/table.h"

namespace jvx {
namespace {

struct OpenSettings {
  TableServicesFactory services = nullptr;
  uint32_t expected_signature = kFormat1Signature;
  PositionCacheMode position_cache_mode = PositionCacheMode::kPaged;
  double unit_factor = 1;
  Counted<CKeyDecoderI> path_decoder = {};
};

// The first two words of a table file of any format.
struct FileStart {
  uint32_t signature;
  FileVersion version;
};

FileStart ReadFileStart(CCompStream& stream) {
  return {ReadUInt32FromStream(stream), FileVersion{ReadUInt32FromStream(stream)}};
}

std::unique_ptr<CCompFileStream> OpenStream(std::u16string_view path) {
  auto stream = std::make_unique<CCompFileStream>();
  stream->Open(path);
  return stream;
}

// A spatial index that does not open counts as missing.
std::unique_ptr<CCompFileStream> OpenIndexStream(std::u16string_view path) {
  try {
    return PathFileExistsW(path) ? OpenStream(path) : nullptr;
  } catch (const CException&) {
    return nullptr;
  }
}

class CSMDatabaseAccessImpl : public CSMDatabaseAccessI {
 public:
  CSMDatabaseAccessImpl(OpenSettings settings, std::u16string_view name);

  std::optional<GUID> GetIds() const override { return table_id_; }
  bool HasTypedShapeField() const override;

  void SetUnitFactor(double factor) override { settings_.unit_factor = factor; }
  void SetJviName(std::u16string_view name) override { jvi_name_ = name; }
  void SetIdiName(std::u16string_view name) override { idi_name_ = name; }
  void SetOidFieldName(std::u16string_view name) override { oid_field_name_ = name; }

  Counted<CSMLLDatabaseI> OpenLLDatabase() const override;

 private:
  // Empty when there is no such path.
  std::u16string CompanionPath(std::u16string_view name, std::u16string_view extension) const;

  OpenSettings settings_;
  std::u16string table_path_;
  std::u16string jvi_name_;
  std::u16string idi_name_;
  std::u16string oid_field_name_;
  FileVersion version_;
  std::optional<GUID> table_id_;
  bool has_typed_shape_field_ = false;
};

CSMDatabaseAccessImpl::CSMDatabaseAccessImpl(OpenSettings settings, std::u16string_view name)
    : settings_(std::move(settings)) {
  if (!settings_.path_decoder) settings_.path_decoder = MakeCounted<COne2OneKeyDecoder>();
  std::optional<std::u16string> path = settings_.path_decoder->Decode(name);
  ThrowNotSupportedIfFalse(path.has_value());
  table_path_ = std::move(*path);

  const auto stream = OpenStream(table_path_);
  version_ = ReadFileStart(*stream).version;
  if (version_ == FileVersion::kFormat2) {
    const FileHeader2 file = ReadFileHeader(*stream);
    table_id_ = file.id;
    has_typed_shape_field_ = ScanForTypedShapeField(*stream, file);
  }
}

bool CSMDatabaseAccessImpl::HasTypedShapeField() const {
  if (version_ != FileVersion::kFormat1) return has_typed_shape_field_;
  try {
    return OpenLLDatabase()->GetHeader().HasShapeField();
  } catch (const CException&) {
    return false;
  }
}

Counted<CSMLLDatabaseI> CSMDatabaseAccessImpl::OpenLLDatabase() const {
  const std::u16string spatial_index_path = CompanionPath(jvi_name_, u".jvi");
  TableSetup setup = {.stream = OpenStream(table_path_),
                      .spatial_index = OpenIndexStream(spatial_index_path),
                      .spatial_index_path = spatial_index_path,
                      .index_descriptor_path = CompanionPath(idi_name_, u".idi"),
                      .oid_field_name = oid_field_name_,
                      .unit_factor = settings_.unit_factor,
                      .position_cache_mode = settings_.position_cache_mode,
                      .services = settings_.services};
  const FileStart start = ReadFileStart(*setup.stream);
  if (start.version != FileVersion::kFormat1) return OpenFormat2Table(std::move(setup));
  ThrowNotSupportedIfFalse(start.signature == settings_.expected_signature);
  return OpenFormat1Table(std::move(setup));
}

std::u16string CSMDatabaseAccessImpl::CompanionPath(std::u16string_view name,
                                                    std::u16string_view extension) const {
  if (!name.empty()) return settings_.path_decoder->Decode(name).value_or(u"");
  std::u16string path = table_path_;
  path.resize(path.size() - FindPathExtension(path).size());
  path += extension;
  return path.size() < CKeyDecoderI::kPathUnits ? path : u"";
}

class CSMFactoryImpl : public CSMFactoryI {
 public:
  explicit CSMFactoryImpl(TableServicesFactory services) : settings_{.services = services} {}

  void SetExpectedSignature(uint32_t signature) override {
    settings_.expected_signature = signature;
  }
  void SetPositionCacheMode(PositionCacheMode mode) override {
    settings_.position_cache_mode = mode;
  }
  void SetUnitFactor(double factor) override { settings_.unit_factor = factor; }
  void SetPathDecoder(Counted<CKeyDecoderI> decoder) override {
    settings_.path_decoder = std::move(decoder);
  }

  Counted<CSMDatabaseAccessI> OpenDatabase(std::u16string_view name) const override {
    return MakeCounted<CSMDatabaseAccessImpl>(settings_, name);
  }

 private:
  OpenSettings settings_;
};

}  // namespace

Counted<CSMFactoryI> CreateStorageFactory(TableServicesFactory services) {
  return MakeCounted<CSMFactoryImpl>(services);
}

Counted<CSMLLDatabaseI> ConfigureStorageFactory(const CMyURLI& properties,
                                                Counted<CKeyDecoderI> decoder,
                                                TableServicesFactory services) {
  CSMFactoryImpl factory(services);
  if (const auto text = properties.GetText(kSignatureProperty)) {
    factory.SetExpectedSignature(static_cast<uint32_t>(TextToInt64(*text)));
  }
  factory.SetPathDecoder(std::move(decoder));
  if (const auto text = properties.GetText(kUnitFactorProperty)) {
    const std::optional<double> factor = TryParseDouble(*text);
    if (!factor) ThrowIMException(ErrorCode::kBadValue);
    factory.SetUnitFactor(*factor);
  }

  const auto table_name = properties.GetText(kTableNameProperty);
  if (!table_name) ThrowIMException(ErrorCode::kBadValue);
  const Counted<CSMDatabaseAccessI> database = factory.OpenDatabase(*table_name);
  if (const auto name = properties.GetText(kJviNameProperty)) database->SetJviName(*name);
  if (const auto name = properties.GetText(kIdiNameProperty)) database->SetIdiName(*name);
  return database->OpenLLDatabase();
}

}  // namespace jvx
