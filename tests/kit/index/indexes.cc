/*
 * Turns table rows into index files and writes the list that names them. WriteIndexes resolves
 * each Index against the table through a TableIndex, which gathers ids under their keys and passes
 * them to the encoder for the table's format. An index's position in the vector goes into its
 * default file name and, in format 2, into its stored id and the ids that queries refer to, so
 * these have to stay in step. The list is a profile for format 1 and an XML descriptor otherwise.
 */
#include "kit/index/indexes.h"

#include <algorithm>

#include "kit/profile.h"
#include "kit/temp_folder.h"

namespace kit {
namespace {

namespace fs = std::filesystem;

// Runs of delimiters yield no empty words: "St. John-Bay" gives "St", "John" and "Bay", and a text
// of delimiters alone gives nothing.
std::vector<Value> Words(const std::string& text) {
  constexpr char kDelimiters[] = " -.,";
  std::vector<Value> words;
  for (size_t at = text.find_first_not_of(kDelimiters); at != text.npos;) {
    const size_t end = text.find_first_of(kDelimiters, at);
    words.emplace_back(text.substr(at, end - at));
    at = text.find_first_not_of(kDelimiters, end);
  }
  return words;
}

// An index of a table, with its defaults filled in.
class TableIndex {
 public:
  // Keeps references to both arguments, so they must outlive the object.
  TableIndex(const Table& table, const Index& index) : table_(table), index_(index) {
    const auto named = [&](const Field& field) { return field.name == index.field; };
    const auto found = std::find_if(table.fields.begin(), table.fields.end(), named);
    if (found != table.fields.end()) field_ = static_cast<size_t>(found - table.fields.begin());
    // A field name that the table lacks fails even when row_keys is given. Keys relies on this
    // when it dereferences field_.
    Require(field_ || (index.field.empty() && index.row_keys), "an index needs a field or keys");

    // Testing field_ first keeps found from being dereferenced at the end of the fields.
    const bool text =
        field_ && (found->type == FieldType::kText || found->type == FieldType::kTextAsInteger);
    code_ = index.format1.encoder_code.value_or(text ? 2 : 0);
    // A code that EncoderOfCode doesn't know falls back to integer keys here, while
    // AddProfileLines still writes the code itself.
    encoder_ = table.format == Format::k2 && index.format2.encoder
                   ? *index.format2.encoder
                   : EncoderOfCode(code_).value_or(KeyEncoder{});
  }

  std::string Encode(size_t number) const {
    if (table_.format == Format::k1)
      return EncodeLowLevelIndex(Lists(false), index_.format1.layout);
    const Format2Index& index = index_.format2;
    // With one key per block, IntoIndexBlocks merges the lists of 256 neighbouring integers, so a
    // list no longer belongs to a single integer and the index is not exact.
    const bool exact = encoder_.function == KeyFunction::kInteger && index.layout.record_ids &&
                       index.layout.keys_per_block > 1;
    return EncodeIndexFile(Lists(index.layout.record_ids),
                           {.id = IndexId(number),
                            .table_id = index.table_id.value_or(table_.id),
                            .table_version = index.table_version,
                            .field_id = field_ ? FieldId(*field_) : kNoGuid,
                            .encoder = encoder_,
                            .exact = index.exact.value_or(exact),
                            .code_page = index.code_page.value_or(table_.code_page),
                            .states_code_page = index.code_page.has_value()},
                           index.layout);
  }

  // Format 1.
  void AddProfileLines(const std::string& moniker, std::vector<std::string>& lines) const {
    if (field_) {
      const std::string key = "Field" + std::to_string(*field_);
      lines.push_back(key + "Path=" + moniker);
      lines.push_back(key + "Encoder=" + std::to_string(code_));
      if (index_.format1.separated) lines.push_back(key + "Separated=1");
    }
    for (const std::string& query : index_.queries) lines.push_back(query + "=" + moniker);
  }

 private:
  std::vector<uint64_t> Keys(const Row& row) const {
    if (index_.row_keys) return index_.row_keys(row);
    // From here on field_ is set, since the constructor accepts an index without a field only if
    // it has row_keys.
    std::vector<Value> values = {row[*field_]};
    if (table_.format == Format::k1) {
      // A null text is read back as an empty one.
      if (values[0].is_null() && table_.fields[*field_].type == FieldType::kText) values = {""};
      // Splitting applies to texts only. An empty text has no words, so with separated set a null
      // text ends up without a key after all.
      const auto* text = values[0].As<std::string>();
      if (text && index_.format1.separated) values = Words(*text);
    }
    std::vector<uint64_t> keys;
    for (const Value& value : values) {
      if (!value.is_null()) keys.push_back(index_.key ? index_.key(value) : KeyOf(encoder_, value));
    }
    return keys;
  }

  KeyLists Lists(bool record_ids) const {
    KeyLists lists;
    uint32_t block = 0;
    uint32_t record = 0;
    ForEachBlock(table_, [&](std::span<const Row> rows) {
      // The record number advances even for a row without keys, as the block number does for a
      // block without any, so ids keep matching positions in the table.
      for (const Row& row : rows) {
        const uint32_t id = record_ids ? record++ : block;
        for (const uint64_t key : Keys(row)) {
          std::vector<uint32_t>& ids = lists[key];
          // Ids arrive in ascending order, so comparing with the last one is enough to drop
          // repeats, such as two rows of a block with the same key or a word that occurs twice in
          // a row.
          if (ids.empty() || ids.back() != id) ids.push_back(id);
        }
      }
      ++block;
    });
    return lists;
  }

  const Table& table_;
  const Index& index_;
  std::optional<size_t> field_;
  uint32_t code_;
  KeyEncoder encoder_;
};

std::string Attribute(const std::string& name, const std::string& value) {
  std::string xml = " " + name + "=\"";
  for (const char c : value) {
    const bool markup = c == '&' || c == '<' || c == '"';
    // The character is written as its decimal code, so "A&B" becomes "A&#38;B".
    xml += markup ? "&#" + std::to_string(c) + ";" : std::string(1, c);
  }
  return xml + '"';
}

}  // namespace

std::vector<fs::path> WriteIndexes(const fs::path& table_path, const Table& table,
                                   const std::vector<Index>& indexes) {
  // For towns.jvx the folder is towns.idx, and an unnamed first index on NAME becomes NAME_0.ind
  // in it.
  const std::string folder = table_path.stem().string() + ".idx";
  std::vector<fs::path> paths;
  ProfileSection profile = {"Index", {}};
  IndexDescriptor descriptor;
  for (size_t i = 0; i < indexes.size(); ++i) {
    const Index& index = indexes[i];
    const TableIndex resolved(table, index);
    const std::string file =
        (index.name.empty() ? index.field + "_" + std::to_string(i) : index.name) + ".ind";
    paths.push_back(table_path.parent_path() / folder / file);
    if (!index.missing) WriteFile(paths.back(), resolved.Encode(i));

    // Profile and descriptor are both filled whatever the format, and the choice between them
    // falls after the loop. A missing index is listed in them like the others.
    resolved.AddProfileLines("FLDG:/SMDG:" + folder + "\\" + file, profile.lines);
    descriptor.paths.push_back("./" + folder + "/" + file);
    for (const std::string& query : index.queries)
      descriptor.queries.push_back({query, IndexId(i)});
  }
  // replace_extension changes the path it is called on, hence the copy.
  WriteFile(fs::path(table_path).replace_extension(".idi"),
            table.format == Format::k1 ? Profile({profile}) : descriptor.Xml());
  return paths;
}

std::u16string WriteTable(const fs::path& path, const Table& table,
                          const std::vector<Index>& indexes) {
  WriteIndexes(path, table, indexes);
  return WriteTable(path, table);
}

std::string IndexDescriptor::Xml() const {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JVXINDEXDESCRIPTORFILE>\n";
  xml += "  <ATTRIBUTEINDEXES>\n";
  for (const std::string& path : paths) {
    xml += "    <ATTRIBUTEINDEX" + Attribute("path", path) + "/>\n";
  }
  xml += "  </ATTRIBUTEINDEXES>\n  <QUERIES>\n";
  for (const Query& query : queries) {
    xml += "    <QUERY><FORMULA" + Attribute("VALUE", query.formula) + "/><INDEX" +
           Attribute("GUID", GuidText(query.index)) + "/></QUERY>\n";
  }
  // WriteIndexes adds no lookups, so its descriptors have this element empty.
  xml += "  </QUERIES>\n  <LOOKUPINDEXES>\n";
  for (const Lookup& lookup : lookups) {
    xml +=
        "    <LOOKUPINDEX" + Attribute("path", lookup.path) + Attribute("id", lookup.id) + "/>\n";
  }
  return xml + "  </LOOKUPINDEXES>\n</JVXINDEXDESCRIPTORFILE>\n";
}

}  // namespace kit
