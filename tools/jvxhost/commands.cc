/*
 * Writes the datasets of a folder, the make-up of one dataset or network, and the rows of a class
 * as text. A name that IsNetwork accepts goes to DescribeNetwork; any other opens as a
 * host::Table, whose classes DescribeClass prints one after another. Rows run from a cursor either
 * to FeatureLine, a line for each, or through RowTable, which turns them into the cells of a
 * TextTable. A TextTable is given its columns, then its rows, then Finish.
 */
#include "tools/jvxhost/commands.h"

#include <algorithm>
#include <limits>

#include "host/api/network_dataset.h"
#include "host/objects/table.h"
#include "host/objects/text.h"
#include "tools/jvxhost/escaped_text.h"
#include "tools/jvxhost/feature.h"
#include "tools/jvxhost/folder_checks.h"
#include "tools/jvxhost/formatting.h"
#include "tools/jvxhost/network_open.h"
#include "tools/jvxhost/output.h"
#include "tools/jvxhost/text_table.h"
#include "tools/jvxhost/values.h"

namespace jvxhost {
namespace {

using host::ToUtf8;

// Rows are handed on in batches, so that a reader at the other end of a pipe sees them soon.
constexpr uint64_t kRowsPerFlush = 256;
// The longest key printed here, "spatial reference", has 17 letters, so two spaces still part it
// from its value.
constexpr size_t kKeyWidth = 19;
// A table's file of time-dependent data, which the library names by its own extension too.
constexpr std::u16string_view kTimedDataExtension = u".rdc";

// The words of the sample descriptions, which a script may rely on.
std::string TypeName(HostFieldType type) {
  const std::string_view name = host::FieldTypeName(type);
  // A type that the library has no name for shows its number, so that the column is never blank.
  return name.empty() ? "type " + std::to_string(static_cast<int32_t>(type)) : std::string(name);
}

std::string ShapeTypeName(GeometryType type) {
  if (type == GeometryType::kNone) return "none";
  const std::string_view name = host::GeometryTypeName(type);
  return name.empty() ? "type " + std::to_string(static_cast<int32_t>(type)) : std::string(name);
}

// Decides the alignment of a column in RowTable: these types go to the right, all others to the
// left.
bool IsNumeric(HostFieldType type) {
  return type == HostFieldType::kInteger || type == HostFieldType::kDouble ||
         type == HostFieldType::kObjectId;
}

// The name of the dataset's file, else the name by which it was opened.
std::string FileName(const ComPtr<IPlugInDatasetHelper>& dataset) {
  if (const auto files = dataset.TryAs<IPlugInFileSystemDataset>()) {
    const std::u16string path = Ask(files, &IPlugInFileSystemDataset::GetFilePath);
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // kept; "a\b.c" gives "b.c".
    return EscapedText(std::u16string_view(path).substr(path.find_last_of(u"\\/") + 1));
  }
  return EscapedText(Ask(dataset.As<IPlugInDatasetInfo>(), &IPlugInDatasetInfo::GetLocalName));
}

void PrintProperty(std::ostream& out, std::string_view key, std::string_view value) {
  // The min keeps the unsigned subtraction from wrapping for a key longer than the column; such a
  // key gets no padding at all.
  out << "  " << key << std::string(kKeyWidth - std::min(kKeyWidth, key.size()), ' ') << value
      << '\n';
}

std::string ExtentText(const EnvelopeBounds& extent) {
  if (extent.empty()) return "empty";
  return FormatNumber(extent.xmin) + " " + FormatNumber(extent.ymin) + " " +
         FormatNumber(extent.xmax) + " " + FormatNumber(extent.ymax) + "  (xmin ymin xmax ymax)";
}

std::string SpatialReferenceText(const ComPtr<ISpatialReference>& reference) {
  if (!reference) return "none";
  std::string text = EscapedText(Ask(reference, &ISpatialReference::GetName));
  std::vector<std::string> notes;
  if (reference.TryAs<IGeographicReference>()) notes.push_back("geographic");
  // A code of 0 adds no note.
  if (const int32_t code = Ask(reference, &ISpatialReference::GetCode)) {
    notes.push_back("code " + std::to_string(code));
  }
  // The first note opens the bracket and the later ones follow a comma, so a geographic reference
  // with code 4326 reads "NAME (geographic, code 4326)". With no notes there is no bracket to
  // close.
  for (size_t i = 0; i < notes.size(); ++i) text += (i == 0 ? " (" : ", ") + notes[i];
  return notes.empty() ? text : text + ")";
}

void PrintFields(const host::Table& table, std::ostream& out) {
  TextTable fields(out,
                   {{"FIELD"},
                    {"TYPE"},
                    {"LENGTH", TextTable::kRight},
                    {"PRECISION", TextTable::kRight},
                    {"SCALE", TextTable::kRight},
                    {"NULLABLE"}},
                   "  ");
  for (const host::FieldInfo& field : table.fields()) {
    fields.Add({EscapedText(field.name), TypeName(field.type), std::to_string(field.length),
                std::to_string(field.precision), std::to_string(field.scale),
                field.nullable ? "yes" : "no"});
  }
  fields.Finish();
}

void PrintIndexes(host::Table& table, std::ostream& out) {
  const std::vector<host::IndexInfo> indexes = table.ListIndexes();
  if (indexes.empty()) {
    out << "  no indexes\n";
    return;
  }
  TextTable listing(out, {{"INDEX"}, {"FIELDS"}}, "  ");
  for (const host::IndexInfo& index : indexes) {
    std::string fields;
    for (const std::u16string& field : index.fields) {
      // An index over several fields lists them in the index's own order, as "A,B".
      fields += (fields.empty() ? "" : ",") + EscapedText(field);
    }
    listing.Add({EscapedText(index.name), fields});
  }
  listing.Finish();
}

void DescribeClass(host::Table& table, std::ostream& out) {
  out << EscapedText(table.name()) << '\n';
  // The geometry questions are put just to a table with a shape; for a plain table the description
  // starts at its row count.
  if (table.has_shape()) {
    PrintProperty(out, "shape type", ShapeTypeName(Ask(&table, &IFeatureClass::GetGeometryType)));
    const ComPtr<IEnvelope> extent = Ask(&table, &IGeoDataset::GetExtent);
    PrintProperty(out, "extent", ExtentText(Ask(extent, &IEnvelope::GetBounds)));
    PrintProperty(out, "spatial reference",
                  SpatialReferenceText(Ask(&table, &IGeoDataset::GetSpatialReference)));
  }
  PrintProperty(out, "rows", std::to_string(Ask(&table, &ITable::GetRowCount)));
  out << '\n';
  PrintFields(table, out);
  out << '\n';
  PrintIndexes(table, out);
}

std::string ElementTypeName(NetworkElementType type) {
  switch (type) {
    case NetworkElementType::kJunction:
      return "junctions";
    case NetworkElementType::kEdge:
      return "edges";
    case NetworkElementType::kTurn:
      return "turns";
  }
  // Reached by a value outside the cases above, which an enum filled in by the library can hold;
  // it is shown as its number. UsageName and DataTypeName end in the same way.
  return "type " + std::to_string(static_cast<int32_t>(type));
}

std::string UsageName(NetworkAttributeUsageType usage) {
  switch (usage) {
    case NetworkAttributeUsageType::kCost:
      return "cost";
    case NetworkAttributeUsageType::kDescriptor:
      return "descriptor";
    case NetworkAttributeUsageType::kRestriction:
      return "restriction";
    case NetworkAttributeUsageType::kHierarchy:
      return "hierarchy";
  }
  return "usage " + std::to_string(static_cast<int32_t>(usage));
}

std::string DataTypeName(NetworkAttributeDataType type) {
  switch (type) {
    case NetworkAttributeDataType::kInteger:
      return "integer";
    case NetworkAttributeDataType::kFloat:
      return "float";
    case NetworkAttributeDataType::kDouble:
      return "double";
    case NetworkAttributeDataType::kBoolean:
      return "boolean";
  }
  return "type " + std::to_string(static_cast<int32_t>(type));
}

// A name is a network's where the library would open one by it, but for a name that ends in the
// extension of a table's file, which the library keeps for the table.
bool IsNetwork(host::Workspace& workspace, std::u16string_view name) {
  // The extension is tested before the disk, so a name with a table's extension is taken for a
  // table even where a network description of that name exists.
  const FileSystemPath named(name);
  const std::u16string_view extension = named.GetExtension();
  if (host::SameName(extension, kTableExtension) ||
      host::SameName(extension, kTimedDataExtension)) {
    return false;
  }
  // Rests on the description file being there, not on what it holds; a description that cannot be
  // used comes to light in OpenNetwork.
  return NetworkDescription(Ask(&workspace, &IWorkspace::GetPath), name).IsFile();
}

// Its sources of elements and its attributes, as a solver would choose among them.
void DescribeNetwork(host::Workspace& workspace, std::u16string_view name, std::ostream& out) {
  // Opened before anything is written, so a network that fails to open leaves no half-written
  // heading on the output.
  const ComPtr<INetworkDataset> network = OpenNetwork(workspace, name);
  out << EscapedText(Ask(network.As<IDataset>(), &IDataset::GetName)) << ": "
      << ToUtf8(workspace.KindText(DatasetType::kNetworkDataset)) << "\n\n";
  PrintProperty(out, "turns", Ask(network, &INetworkDataset::GetSupportsTurns) ? "yes" : "no");
  out << '\n';

  TextTable sources(out, {{"SOURCE"}, {"ID", TextTable::kRight}, {"ELEMENTS"}}, "  ");
  for (uint32_t i = 0, count = Ask(network, &INetworkDataset::GetSourceCount); i < count; ++i) {
    const auto source = Ask(network, &INetworkDataset::GetSource, static_cast<int32_t>(i));
    sources.Add({EscapedText(Ask(source, &INetworkSource::GetName)),
                 std::to_string(Ask(source, &INetworkSource::GetID)),
                 ElementTypeName(Ask(source, &INetworkSource::GetElementType))});
  }
  sources.Finish();
  out << '\n';

  TextTable attributes(out, {{"ATTRIBUTE"}, {"USAGE"}, {"TYPE"}, {"UNITS"}, {"BY DEFAULT"}}, "  ");
  for (uint32_t i = 0, count = Ask(network, &INetworkDataset::GetAttributeCount); i < count; ++i) {
    const auto attribute = Ask(network, &INetworkDataset::GetAttribute, static_cast<int32_t>(i));
    // The default is asked for through a second interface, which an attribute may lack. The &&
    // below then skips the question, and the attribute is shown as "no".
    const auto described = attribute.TryAs<INetworkAttribute2>();
    attributes.Add(
        {EscapedText(Ask(attribute, &INetworkAttribute::GetName)),
         UsageName(Ask(attribute, &INetworkAttribute::GetUsageType)),
         DataTypeName(Ask(attribute, &INetworkAttribute::GetDataType)),
         HostUnitName(Ask(attribute, &INetworkAttribute::GetUnits)),
         described && Ask(described, &INetworkAttribute2::GetUseByDefault) ? "yes" : "no"});
  }
  attributes.Finish();
  out.flush();
}

// Turns the cursor's current row into one line of an aligned table. Columns settles the layout
// once, in the constructor, and Add fills the cells in that same order, so the two must change
// together. For the fields NAME and SHAPE, with no id among them, a row has three cells: the
// object id, the name and the summary of the shape.
class RowTable {
 public:
  RowTable(const host::Table& table, const host::Cursor& cursor, std::ostream& out)
      : fields_(cursor.fields()), text_(out, Columns(table)) {}

  // Reads the row that the cursor stands on, so a call of Next() that returned true must come
  // first. The strings in cells_ are reused from row to row; as each cell is assigned anew,
  // nothing of the previous row remains.
  void Add(const host::Cursor& cursor) {
    size_t cell = 0;
    if (id_column_) cells_[cell++] = std::to_string(cursor.object_id());
    for (const host::FieldInfo& field : fields_) {
      std::string& text = cells_[cell++];
      switch (field.type) {
        // The id and the shape have accessors of their own on the cursor; the other types are read
        // by field through value().
        case HostFieldType::kObjectId:
          text = std::to_string(cursor.object_id());
          break;
        case HostFieldType::kGeometry:
          text = ShapeSummary(cursor.shape());
          break;
        default:
          text = CellText(cursor.value(field));
      }
    }
    text_.Add(cells_);
  }

  void Finish() { text_.Finish(); }

 private:
  // The object id comes first, whether or not it was asked for.
  std::vector<TextTable::Column> Columns(const host::Table& table) {
    std::vector<TextTable::Column> columns;
    const auto is_id = [](const host::FieldInfo& field) {
      return field.type == HostFieldType::kObjectId;
    };
    // True where the query's fields include no object id, so that the id gets a column of its own
    // in front. Where they do include it, it keeps its place among them and is not shown twice.
    id_column_ = std::none_of(fields_.begin(), fields_.end(), is_id);
    if (id_column_) {
      // The heading is the table's own name for its id field, looked up among all its fields since
      // the cursor's have none; a table without such a field gets "ObjectID".
      const auto id = std::find_if(table.fields().begin(), table.fields().end(), is_id);
      columns.push_back(
          {id == table.fields().end() ? "ObjectID" : EscapedText(id->name), TextTable::kRight});
    }
    for (const host::FieldInfo& field : fields_) {
      columns.push_back(
          {EscapedText(field.name), IsNumeric(field.type) ? TextTable::kRight : TextTable::kLeft});
    }
    cells_.resize(columns.size());
    return columns;
  }

  // A view that owns nothing: the fields it points to must outlive this object.
  std::span<const host::FieldInfo> fields_;
  bool id_column_ = false;
  std::vector<std::string> cells_;
  // Must stay the last member. Its initializer calls Columns, which reads fields_ and writes
  // id_column_ and cells_, and members are initialized in the order of their declaration. Declared
  // earlier, it would have Columns use members whose lifetime had not begun.
  TextTable text_;
};

}  // namespace

void ListDatasets(const host::Workspace& workspace, std::u16string_view folder, std::ostream& out,
                  std::ostream& notes) {
  const std::vector<host::DatasetSummary> datasets = workspace.ListDatasets();
  TextTable table(out, {{"NAME"}, {"KIND"}, {"BYTES", TextTable::kRight}});
  for (const host::DatasetSummary& dataset : datasets) {
    // A dataset whose size is not known gets an empty cell rather than a 0.
    table.Add({EscapedText(dataset.name), ToUtf8(dataset.kind),
               dataset.bytes ? std::to_string(*dataset.bytes) : ""});
  }
  table.Finish();
  // Flushed before the notes are written, so that the listing comes first where both streams end
  // in the same place.
  out.flush();
  // Compares what lies in the folder with what the host listed; a table file whose exact name is
  // missing from the list gets a note.
  for (const std::u16string& file : TableFiles(folder)) {
    const bool listed =
        std::any_of(datasets.begin(), datasets.end(),
                    [&](const host::DatasetSummary& dataset) { return dataset.name == file; });
    if (!listed) {
      notes << "jvxhost: left out " << EscapedText(file) << ", which does not open as a table\n";
    }
  }
}

void DescribeDataset(host::Workspace& workspace, std::u16string_view dataset, std::ostream& out) {
  // Networks are sorted out first, as the rest of the function treats the name as that of a table.
  if (IsNetwork(workspace, dataset)) return DescribeNetwork(workspace, dataset, out);
  ComPtr<host::Table> table = workspace.OpenClass(dataset);
  // May be 0, for a table that is not divided into classes; the heading then leaves the count out.
  const int32_t class_count = Ask(table->helper(), &IPlugInDatasetHelper::GetClassCount);
  const auto info = table->helper().As<IPlugInDatasetInfo>();
  out << FileName(table->helper()) << ": "
      << ToUtf8(workspace.KindText(Ask(info, &IPlugInDatasetInfo::GetDatasetType)));
  if (class_count > 0) {
    out << ", " << class_count << (class_count == 1 ? " class" : " classes");
  }
  out << '\n';

  // At least one round, so that a table with a class count of 0 is described too. The first round
  // uses the table opened above; with three classes just 1 and 2 are opened here, each taking the
  // place of the one before.
  for (int32_t i = 0; i < std::max(class_count, 1); ++i) {
    if (i > 0) table = workspace.OpenClass(dataset, i);
    out << '\n';
    DescribeClass(*table, out);
  }
  out.flush();
}

void PrintRows(host::Workspace& workspace, const RowsRequest& request, std::ostream& out) {
  const ComPtr<host::Table> table = workspace.OpenClass(request.dataset, request.class_index);
  host::Cursor cursor(*table, request.query);
  // No limit becomes the largest count, so that both loops below need a single test.
  const uint64_t limit = request.limit.value_or(std::numeric_limits<uint64_t>::max());

  if (request.json) {
    // The limit is tested before Next(), so no row is read beyond it, and a limit of 0 reads none.
    for (uint64_t count = 0; count < limit && cursor.Next();) {
      out << FeatureLine(cursor) << '\n';
      // Flushes after rows 256, 512 and so on. FlushOutput is also where a failed output is
      // noticed, which ends the reading of a long table early.
      if (++count % kRowsPerFlush == 0) FlushOutput(out);
    }
    // Hands on the rows since the last full batch; after 300 rows these are the last 44.
    FlushOutput(out);
    return;
  }

  // Built after the cursor, whose fields give it its columns.
  RowTable rows(*table, cursor, out);
  try {
    for (uint64_t count = 0; count < limit && cursor.Next();) {
      rows.Add(cursor);
      if (++count % kRowsPerFlush == 0) FlushOutput(out);
    }
  } catch (...) {
    // The rows before the failure are shown.
    rows.Finish();
    // Passed on unchanged, so that the caller still learns of the failure after the partial table.
    throw;
  }
  rows.Finish();
}

}  // namespace jvxhost
