/*
 * Opens a table file in two stages and answers the host's questions about its classes, fields,
 * extent and names from what they leave behind. The first stage, OpenDatasetFile, reads the head
 * and learns whether there are shapes; the second, EnsureDatasetOpen, opens the table and keeps
 * the schema built from it. Some questions go through OpenSchema, which gives a failed open one
 * common code, while others call EnsureDatasetOpen and choose their own answer to a failure.
 * CloseDatasetEngine undoes both stages, and the next question that needs the file opens it again
 * unless the dataset is marked as deleted.
 */
#include "plugin/dataset/dataset_helper.h"

#include "base/exception.h"
#include "base/text/compare.h"
#include "base/text/format.h"
#include "com/host_objects.h"
#include "com/module_state.h"
#include "host/api/errors.h"
#include "host/api/geometry.h"
#include "host/core/services.h"
#include "platform/com/error_info.h"
#include "platform/path.h"
#include "plugin/file_names.h"
#include "query/table_factory.h"

namespace jvx {
namespace {

// Format 1 stores its shapes' scale multiplied by this.
constexpr double kUnitFactor = 1.1e6;
// The blocks that the dataset's cursors share, decoded.
constexpr uint32_t kCachedBlocks = 10;

// The folder without trailing blanks, joined with the name, as an absolute path. A name without the
// extension of a table or of time-dependent data is that of a table.
FileSystemPath DatasetPath(std::u16string_view folder, std::u16string_view name) {
  while (!folder.empty() && (folder.back() == u' ' || folder.back() == u'\t')) {
    folder.remove_suffix(1);
  }
  // A relative folder is resolved once, against the current directory of that moment, so a later
  // change of directory does not move the dataset. If that fails, the folder is used as given.
  const std::u16string absolute = GetFullPathNameW(folder).value_or(std::u16string(folder));
  if (HasExtension(name, kTimedDataExtension)) return FileSystemPath(absolute, name);
  return LocateDatasetFile(absolute, name, kTableExtension);
}

// Of "roads.jvx" and "roads.v2.jvx": "roads" and "roads.v2".
std::u16string_view FirstClassName(std::u16string_view name) {
  // Without a separator the search gives npos, and npos + 1 wraps to 0, which keeps the whole
  // name. "sub\roads.jvx" is cut after position 3 and leaves "roads.jvx".
  name = name.substr(name.find_last_of(u"\\/") + 1);
  for (const std::u16string_view extension : {kTableExtension, kTimedDataExtension}) {
    if (HasExtension(name, extension)) return name.substr(0, name.size() - extension.size());
  }
  return name;
}

}  // namespace

// `path_` is made from the arguments, so `folder_` and `name_` keep the spelling they came with,
// trailing blanks of the folder included.
JVXDatasetHelper::JVXDatasetHelper(JVXWorkspaceFactory& factory, std::u16string_view folder,
                                   std::u16string_view name, int32_t default_spatial_reference)
    : Implements(kIdentity),
      factory_(&factory),
      folder_(folder),
      name_(name),
      path_(DatasetPath(folder, name)),
      default_spatial_reference_(default_spatial_reference) {}

void JVXDatasetHelper::OpenDatasetFile() {
  // Tested before `database_`, so that a deleted dataset is refused whatever else it still holds.
  if (deleted_) throw ComError(E_UNEXPECTED, u"The dataset has been deleted.");
  if (database_) return;
  FailWith(E_FAIL, [&] {
    // A dataset of the workspace lies in its folder or below it: a name that leads elsewhere
    // names none.
    if (!IsNameWithinFolder(name_)) throw CFileException(FileCause::kFileNotFound, 0, name_);
    const Counted<CSMFactoryI> factory = CreateTableFactory();
    factory->SetExpectedSignature(kFormat1Signature);
    factory->SetUnitFactor(kUnitFactor);
    factory->SetPositionCacheMode(PositionCacheMode::kWhole);
    // Held in a local until nothing more can fail. A throw before the last line leaves `database_`
    // empty, and the next call starts over.
    Counted<CSMDatabaseAccessI> database = factory->OpenDatabase(path_.text());
    database->SetOidFieldName(kObjectIdFieldName);
    has_shape_ = database->HasTypedShapeField();
    database_ = std::move(database);
  });
}

// Returns at once when the schema stands. The reference points into `schema_`, so it must not be
// used after CloseDatasetEngine.
const DatasetSchema& JVXDatasetHelper::EnsureDatasetOpen() {
  if (schema_) return *schema_;
  OpenDatasetFile();
  Counted<CSMLLDatabaseI> table;
  try {
    table = database_->OpenLLDatabase();
  } catch (const std::bad_alloc&) {
    // Must come before the handler for std::exception, which would otherwise catch it and report a
    // file error; GetClassCount relies on telling exhausted memory from a table that does not
    // open.
    throw;
  } catch (const std::exception& exception) {
    throw ComError(kErrorFileAccess, DescribeTableOpenFailure(path_.text(), exception));
  }
  // Built whole or not at all, so that a later call tries again from the start.
  DatasetSchema schema =
      BuildSchema(table, {path_.text(), default_spatial_reference_}, spatial_reference_);
  // These three are made once with the schema. The block set carries the cache of decoded blocks,
  // so making one for each cursor would lose the sharing.
  schema.block_set = schema.table->CreateBlockSet(kCachedBlocks);
  schema.id_cracker = schema.table->GetIdCracker();
  schema.direct_access = schema.table->CreateDirectAccess();
  if (!schema.block_set || !schema.id_cracker || !schema.direct_access) ThrowComError(E_FAIL);
  // Taken from the table as built, for the open's answer may come from a read that failed then.
  has_shape_ = !schema.classes.empty();
  // Set last, because a filled `schema_` is what marks the dataset as open.
  schema_ = std::move(schema);
  return *schema_;
}

// Replaces the error's code but keeps its description, so the host still reads which file failed
// and why. Only ComError is caught; std::bad_alloc passes through as it is.
const DatasetSchema& JVXDatasetHelper::OpenSchema() {
  try {
    return EnsureDatasetOpen();
  } catch (const ComError& error) {
    throw ComError(E_UNEXPECTED, error.description());
  }
}

// The schema goes before the database, since its objects come from the table. The indexes and
// columns must go too: columns are matched by class and selection alone, so old ones could be
// taken for those of a file opened later.
void JVXDatasetHelper::CloseDatasetEngine() {
  schema_.reset();
  database_.Reset();
  indexes_ = nullptr;
  columns_.reset();
}

// Means something only once the file has been opened, for `has_shape_` starts as false and would
// report a plain table.
DatasetType JVXDatasetHelper::Type() const {
  return has_shape_ ? DatasetType::kFeatureDataset : DatasetType::kTable;
}

// For "roads.jvx", class 0 is "roads" and class 1 is "roads_1". GetClassIndex compares against
// this spelling, so the two change together.
std::u16string JVXDatasetHelper::ClassName(int32_t class_index) const {
  std::u16string name(FirstClassName(name_));
  if (class_index > 0) name += u"_" + FormatText(u"%d", class_index);
  return name;
}

HRESULT JVXDatasetHelper::GetLocalName(BSTR* out) { return HandOut(out, name_); }

HRESULT JVXDatasetHelper::GetDatasetType(DatasetType* out) {
  if (!out) return E_POINTER;
  // Does not open the file itself: before OpenDatasetFile has succeeded the answer is E_UNEXPECTED
  // rather than a guess.
  return database_ ? HandOut(out, Type()) : E_UNEXPECTED;
}

HRESULT JVXDatasetHelper::GetGeometryType(GeometryType* out) {
  return HandOut(out, GeometryType::kNone);
}

// Null even for a dataset with classes; GetShapeFieldIndex and GetFields lead to the shape field.
HRESULT JVXDatasetHelper::GetShapeFieldName(BSTR* out) { return HandOutNull(out); }

HRESULT JVXDatasetHelper::GetClassCount(int32_t* out) {
  if (!out) return E_POINTER;
  const HRESULT result =
      Guard([&] { return HandOut(out, static_cast<int32_t>(EnsureDatasetOpen().classes.size())); });
  // A dataset that cannot be opened has no classes, which is no failure; memory that runs out is,
  // rather than have the host take a feature class for a plain table.
  if (result == E_OUTOFMEMORY) return result;
  if (FAILED(result)) {
    *out = 0;
    // The failed open may have left an error object on the thread, which must not stand beside
    // S_OK.
    SetErrorInfo(nullptr);
  }
  return S_OK;
}

HRESULT JVXDatasetHelper::GetClassName(int32_t class_index, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return Guard([&] {
    try {
      // The throw is caught just below, so a bad index and a failed open end in the same range
      // error. A plain table has no classes and gets it for any index.
      if (!EnsureDatasetOpen().has_class(class_index)) ThrowComError(E_INVALIDARG);
    } catch (const ComError&) {
      ThrowChainedError(kErrorIndexOutOfRange, kFeatureClassContainerIid);
    }
    return HandOut(out, ClassName(class_index));
  });
}

HRESULT JVXDatasetHelper::GetClassIndex(LPCOLESTR name, int32_t* out) {
  if (!out) return E_POINTER;
  *out = -1;
  return Guard([&] {
    const DatasetSchema& schema = OpenSchema();
    const std::u16string first = ClassName(0);
    const std::u16string_view text = TextOf(name);
    // Holds for a plain table too, which answers 0 to its own name although it has no classes.
    if (EqualsNoCase(text, first)) return HandOut(out, 0);
    // Any other class is named as ClassName spells it.
    for (int32_t index = 1; index < std::ssize(schema.classes); ++index) {
      if (EqualsNoCase(text, ClassName(index))) return HandOut(out, index);
    }
    ThrowChainedError(kErrorClassNotFound, kClassLookupIid);
  });
}

HRESULT JVXDatasetHelper::GetBounds(IEnvelope** out) {
  return Answer(out, [&] {
    const DatasetSchema& schema = OpenSchema();
    const auto envelope = CreateHostInstance<IEnvelope>(kEnvelopeClass);
    // A plain table gets default bounds, since it has no shapes to take an extent from.
    ThrowIfFailed(envelope->SetBounds(has_shape_ ? schema.extent : EnvelopeBounds()));
    if (spatial_reference_) ThrowIfFailed(envelope->SetSpatialReference(spatial_reference_.get()));
    return envelope;
  });
}

HRESULT JVXDatasetHelper::GetFields(int32_t class_index, IFields** out) {
  return Answer(out, [&]() -> ComPtr<IFields> {
    const DatasetSchema& schema = OpenSchema();
    if (schema.classes.empty()) return schema.fields;
    if (!schema.has_class(class_index)) {
      ThrowChainedError(kErrorIndexOutOfRange, kFeatureClassContainerIid);
    }
    // The schema's fields are shared by all classes, so this class's shape field is put into a
    // clone. A plain table has nothing to replace and hands out the shared set itself.
    const auto copy = Ask(schema.fields.As<IClone>(), &IClone::Clone).As<IFieldsEdit>();
    ThrowIfFailed(
        copy->SetField(schema.shape_field_index, schema.classes[class_index].field.get()));
    return copy;
  });
}

HRESULT JVXDatasetHelper::GetShapeType(int32_t, int32_t* out) {
  return Answer(out, [&] {
    // Called only for its failure: a dataset that cannot be opened must not answer 0.
    OpenSchema();
    return 0;
  });
}

HRESULT JVXDatasetHelper::GetShapeFieldIndex(int32_t class_index, int32_t* out) {
  if (!out) return E_POINTER;
  *out = -1;
  return Guard([&] {
    try {
      if (!EnsureDatasetOpen().has_class(class_index)) ThrowComError(E_INVALIDARG);
    } catch (const ComError&) {
      ThrowChainedError(kErrorNoShapeField, kCursorIid);
    }
    // One index serves every class, as the classes differ only in which field stands there.
    // `schema_` is filled by now, since EnsureDatasetOpen has returned.
    return HandOut(out, schema_->shape_field_index);
  });
}

HRESULT JVXDatasetHelper::GetDatasetPath(BSTR* out) { return HandOut(out, path_.text()); }

HRESULT JVXDatasetHelper::AttachWorkspaceObject(IUnknown* object) {
  if (!object) return E_POINTER;
  workspace_object_ = ComPtr(object);
  return S_OK;
}

// Hands out the address of the schema's own holder, not a reference of the caller's. It dangles
// once CloseDatasetEngine runs, unlike the counted copies from GetEngineObjects.
HRESULT JVXDatasetHelper::GetTableHolder(const Counted<CSMLLDatabaseI>** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return Guard([&] {
    *out = &EnsureDatasetOpen().table;
    return S_OK;
  });
}

HRESULT JVXDatasetHelper::GetEngineObjects(Counted<CSMLLDatabaseI>* table,
                                           Counted<CSMBlockSetI>* block_set) {
  if (!table) return E_POINTER;
  return Guard([&] {
    const DatasetSchema& schema = EnsureDatasetOpen();
    *table = schema.table;
    // The block set is optional, the table is not.
    if (block_set) *block_set = schema.block_set;
    return S_OK;
  });
}

std::u16string DescribeTableOpenFailure(std::u16string_view path, const std::exception& exception) {
  return FormatText(LoadResourceString(StringId::kOpenFailed), path) + u" " +
         DescribeException(exception);
}

ComPtr<IPlugInDatasetHelper> OpenTableDataset(const TableDatasetRequest& request) {
  const auto dataset = MakeCom<JVXDatasetHelper>(request.factory, request.folder, request.name,
                                                 request.default_spatial_reference);
  // A listing needs only the type, so the table stays closed, and damage beyond the head shows at
  // the first question that needs the schema. Otherwise a table that cannot be opened throws here
  // and no dataset is returned.
  if (request.for_listing) {
    dataset->OpenDatasetFile();
  } else {
    dataset->EnsureDatasetOpen();
  }
  return dataset;
}

}  // namespace jvx
