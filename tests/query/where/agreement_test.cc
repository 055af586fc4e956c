// Sends generated conditions and rectangles to the same rows without an index, through each kind of
// index, and to SQLite.

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <functional>
#include <list>
#include <memory>
#include <random>
#include <string>

#include "base/text/conversion.h"
#include "query/queried_table.h"
#include "query/soundex/calculator.h"

namespace jvx {
namespace {

using enum kit::FieldType;
using kit::IndexKind;
using std::to_string;

// The 300 rows fill 18 blocks of 16 and leave 12 for a nineteenth. Points reach 947 along X (299 *
// 3 + 50) and 950 along Y, so a window starting near kSide can miss them all.
constexpr uint32_t kRowCount = 300;
constexpr uint32_t kBlockSize = 16;
constexpr int32_t kSide = 1000;
const std::vector<std::string> kWords = {"Ash",     "ash",    "Ashford", "Elm", "Elm Row", "Oak-5",
                                         "Row Oak", "1234ab", "123456",  "Z",   "Müller"};

// Writes rows, and conditions in the dialect that both sides read alike. U has nulls, which
// the two treat differently under `not`, in arithmetic and in lists.
class Generator {
 public:
  // Both ends are included, and high must not be below low, since the size of the range is the
  // divisor. The sum is unsigned and converts back: low -5 with a remainder of 2 gives -3.
  int32_t Between(int32_t low, int32_t high) { return low + random_() % (high - low + 1); }

  kit::Table Table() {
    kit::Table table = {.fields = {{"A", kInteger},
                                   {"B", kInteger},
                                   {"S", kText},
                                   {"R", kReal},
                                   {"U", kInteger},
                                   {"X", kInteger},
                                   {"Y", kInteger},
                                   {"SHAPE", kPoint}},
                        .block_size = kBlockSize};
    for (int32_t row = 0; row < int32_t{kRowCount}; ++row) {
      // Each block of 16 rows lies in one of four bands along Y, so neighbouring blocks never
      // overlap there and a window can leave whole blocks out. Row 40 is in the third band: 40 %
      // 64 / 16 * 250 = 500.
      const kit::Point point = {row * 3 + Between(0, 50), Between(0, 200) + row % 64 / 16 * 250};
      // A rises with the row number, so equal values sit close together and an index on A can
      // single out few blocks. R moves in quarters, which a double holds exactly and to_string
      // prints without loss.
      table.rows.push_back(
          {row / 10 + Between(0, 2), Between(-5, 25) * 50, Pick(kWords), Between(0, 40) / 4.0,
           Between(0, 3) == 0 ? kit::Value() : kit::Value(Between(0, 9)), point.x, point.y, point});
    }
    return table;
  }

  // Builds a tree at most depth levels deep: of six draws one ends in a comparison, one negates
  // and four join two halves. Once negated is true it is handed down, which keeps U out from under
  // a not. An or always comes back inside parentheses, so the caller may append a further and
  // without changing the meaning.
  std::string Condition(int depth, bool negated = false) {
    switch (depth == 0 ? 0 : Between(0, 5)) {
      case 0:
        return negated || Between(0, 4) > 0 ? Comparison() : NullableComparison();
      case 1:
        return "not (" + Condition(depth - 1, true) + ")";
      default:
        // The left half and the operator are drawn in statements of their own, because the
        // operands of + may be evaluated in any order and would then draw different numbers.
        const std::string left = Condition(depth - 1, negated);
        const std::string op = Pick({" and ", " or "});
        return "(" + left + op + Condition(depth - 1, negated) + ")";
    }
  }

 private:
  std::string Pick(const std::vector<std::string>& choices) {
    return choices[random_() % choices.size()];
  }
  std::string Sign() { return Pick({" = ", " = ", " = ", " <> ", " < ", " <= ", " > ", " >= "}); }

  std::string Constant(const std::string& field) {
    // Ashby is in no row, so some text constants match nothing by equality. The numbers likewise
    // reach past the rows: A is compared with -1 to 33 and holds 0 to 31.
    if (field == "S") return "'" + (Between(0, 9) == 0 ? "Ashby" : Pick(kWords)) + "'";
    if (field == "R") return to_string(Between(0, 40) / 4.0);
    if (field == "B") return to_string(Between(-6, 26) * 50);
    return to_string(field == "ObjectID" ? Between(-5, kRowCount + 5) : Between(-1, 33));
  }

  // A braced list is evaluated in order, which keeps the sequence the same for every compiler.
  static std::string Join(std::initializer_list<std::string> pieces) {
    std::string joined;
    for (const std::string& piece : pieces) joined += piece;
    return joined;
  }

  std::string Comparison() {
    const std::string field = Pick({"A", "A", "B", "S", "S", "R", "ObjectID"});
    const auto constant = [&] { return Constant(field); };
    switch (Between(0, 9)) {
      case 0:
        return Join({constant(), Sign(), field});
      case 1:
        return Join({field, Pick({"", " not"}), " between ", constant(), " and ", constant()});
      case 2:
      case 3:
        return Join({field, Pick({"", " not"}), " in (", constant(), ", ", constant(), ", ",
                     constant(), ")"});
      case 4:
        return Pick({"S like 'A%'", "S not like '%_ Ro%'", "UPPER(S) = 'ASH'", "A = 2 * 3 + 1",
                     "A * 50 - 100 > B", "A = 7.5", "A <> 7.5", "A = 7.0", "A = B"});
      default:
        return Join({field, Sign(), constant()});
    }
  }

  std::string NullableComparison() {
    if (Between(0, 3) == 0) return Pick({"U is NULL", "U is not NULL"});
    return Join({"U", Sign(), to_string(Between(0, 9))});
  }

  // The seed is fixed, so both formats meet the same rows and conditions and a failure can be
  // repeated. Adding or moving a draw changes what is generated after it.
  std::mt19937 random_{19700101};
};

class Sqlite {
 public:
  // ObjectID is that of the table's format.
  explicit Sqlite(const kit::Table& table) {
    sqlite3* handle = nullptr;
    sqlite3_open(":memory:", &handle);
    database_.reset(handle);
    // SQLite's LIKE ignores the case of ASCII letters unless told otherwise. The columns have no
    // declared type, so SQLite stores the values as given and converts none of them.
    Run("pragma case_sensitive_like = on; create table t(Number, ObjectID, A, B, S, R, U, X, Y)");
    for (uint32_t row = 0; row < table.rows.size(); ++row) {
      // In format 2 the id is the row number. Otherwise the block is in the upper bits and the
      // place within it in the lower 16: row 20 becomes 1 << 16 | 4 = 65540.
      const uint32_t id =
          table.format == kit::Format::k2 ? row : row / kBlockSize << 16 | row % kBlockSize;
      std::string values = to_string(row) + ", " + to_string(id);
      // The first seven values are A, B, S, R, U, X and Y, in the order of the columns. The eighth
      // is the point, which Literal has no form for.
      for (const kit::Value& value : std::span(table.rows[row]).first(7)) {
        values += ", " + Literal(value);
      }
      Run("insert into t values (" + values + ")");
    }
  }

  Numbers Rows(const std::string& condition) {
    return Run("select Number from t where " + condition + " order by Number");
  }

 private:
  // Text is quoted as it stands, which works because no word in kWords contains an apostrophe.
  static std::string Literal(const kit::Value& value) {
    if (const auto* integer = value.As<int64_t>()) return to_string(*integer);
    if (const auto* real = value.As<double>()) return to_string(*real);
    return value.is_null() ? "NULL" : "'" + *value.As<std::string>() + "'";
  }

  Numbers Run(const std::string& sql) {
    Numbers rows;
    const auto add = [](void* numbers, int, char** columns, char**) {
      static_cast<Numbers*>(numbers)->push_back(std::stoul(columns[0]));
      return 0;
    };
    EXPECT_EQ(sqlite3_exec(database_.get(), sql.c_str(), add, &rows, nullptr), SQLITE_OK) << sql;
    return rows;
  }

  std::unique_ptr<sqlite3, int (*)(sqlite3*)> database_ = {nullptr, sqlite3_close};
};

// How the numbers and the texts of one copy of the table are indexed.
struct Indexing {
  kit::Index numbers;
  kit::Index texts;
};

// The kit computes no Soundex keys; these are those of the rule set that the encoder names.
std::function<uint64_t(const kit::Value&)> SoundexKeys(std::u16string_view rule_set) {
  // The lambda keeps its own copy of the calculator, so it can outlive this call. The rule set
  // must be one that the cache finds.
  const St_Sndx::CSndxVLCalc calculator(*St_Sndx::GetSndxDescCache().Find(rule_set));
  return [calculator](const kit::Value& value) {
    return uint64_t{calculator.CalcKey(FromUtf8(*value.As<std::string>())).value()};
  };
}

std::vector<kit::Index> IndexesOf(const Indexing& indexing) {
  std::vector<kit::Index> indexes = {indexing.numbers, indexing.numbers, indexing.numbers,
                                     indexing.texts};
  const char* const fields[] = {"A", "B", "U", "S"};
  for (size_t i = 0; i < indexes.size(); ++i) indexes[i].field = fields[i];
  return indexes;
}

void ExpectAgreement(kit::Format format, const std::vector<Indexing>& indexings) {
  Generator generator;
  kit::Table rows = generator.Table();
  // The format has to be set before SQLite is filled, because the ids stored there follow it.
  rows.format = format;
  Sqlite sqlite(rows);
  std::list<QueriedTable> tables;
  tables.emplace_back(rows);
  for (const Indexing& indexing : indexings) {
    QueriedTable& table = tables.emplace_back(rows, IndexesOf(indexing));
    // An index that did not open would agree too.
    for (const char* selective : {"A = 7", "S = 'Q'"}) {
      // A = 7 can occur in rows 50 to 79 alone, which lie in blocks 3 and 4, and no row holds 'Q'.
      // With scanning refused, a table without a working index would offer all 19 blocks instead.
      ASSERT_LT(BlocksOf(*table.Query(selective, Scanning::kRefused).browser).size(), 4)
          << selective << " in table " << tables.size() - 1;
    }
  }

  // Depths 0 to 3 take turns, 100 rounds each.
  for (int round = 0; round < 400; ++round) {
    const std::string condition = generator.Condition(round % 4);
    const int32_t x = generator.Between(-50, kSide);
    const int32_t y = generator.Between(-50, kSide);
    const int32_t side = generator.Between(0, 400);
    const std::string in_window = condition + " and X between " + to_string(x) + " and " +
                                  to_string(x + side) + " and Y between " + to_string(y) + " and " +
                                  to_string(y + side);
    const Numbers expected = sqlite.Rows(condition);
    const Numbers expected_in_window = sqlite.Rows(in_window);

    int number = 0;
    for (QueriedTable& table : tables) {
      SCOPED_TRACE("table " + to_string(number++));
      ASSERT_EQ(table.Rows(condition), expected) << condition;
      // Since between includes both ends, the upper sides passed to Window are one higher: x = 100
      // and side = 50 give 100 and 151. A point let in beyond 150 is still dropped by the tests on
      // X and Y in in_window.
      const Selection within = table->GetQueryProcessor()->QueryWithin(
          FromUtf8(in_window), Scanning::kAllowed,
          table.Window(x, y, x + side + 1, y + side + 1).browser);
      ASSERT_EQ(RowsOf(*table, *within.browser), expected_in_window) << in_window;
    }
  }
}

TEST(Agreement, HoldsInFormat1) {
  const auto both = [](kit::LowLevelLayout layout, uint32_t text_encoder, bool separated = false) {
    // Numbers and texts share the layout; the encoder and the separation apply to the texts alone.
    return Indexing{{.format1 = {.layout = layout}},
                    {.format1 = {text_encoder, separated, layout}}};
  };
  const auto soundex = [&](kit::LowLevelLayout layout, uint32_t code, std::u16string_view rule_set,
                           bool separated = false) {
    Indexing indexing = both(layout, code, separated);
    indexing.texts.key = SoundexKeys(rule_set);
    return indexing;
  };
  ExpectAgreement(
      kit::Format::k1,
      {both({}, 2), both({.cracker = kit::Cracker::k100, .direct = true, .narrow = true}, 28),
       both({.kind = IndexKind::kAggregate}, 2, true),
       both({.kind = IndexKind::kAggregate, .nested = IndexKind::kBitmap}, 41),
       both({.kind = IndexKind::kBitmap, .cracker = kit::Cracker::k16}, 30, true),
       both({.kind = IndexKind::kBitmap, .bitmap = kit::BitmapCoding::kValueList}, 41),
       soundex({}, 44, u"CENSUS-EUR-16"),
       soundex({.kind = IndexKind::kBitmap}, 45, u"CENSUS-EUR-32", true)});
}

TEST(Agreement, HoldsInFormat2) {
  using enum kit::KeyFunction;
  using enum kit::ListMethod;
  const auto both = [](kit::IndexLayout layout, kit::KeyFunction text_keys) {
    return Indexing{{.format2 = {.layout = layout}}, {.format2 = {{{text_keys}}, layout}}};
  };
  // The width of the keys chooses the rule set.
  const auto soundex = [](kit::KeyWidth width, std::u16string_view rule_set) {
    return Indexing{
        {}, {.format2 = {{{kSoundex}}, {.key_width = width}}, .key = SoundexKeys(rule_set)}};
  };
  ExpectAgreement(
      kit::Format::k2,
      {both({}, kCharCode), both({.record_ids = false}, kFixedShift),
       both({.numbers = kit::IndexNumbers::kRaw, .keys_per_block = 4}, kVariableShift),
       both({.region_per_key = true, .methods = {kRaw, kRunBitmap, kNumLen}}, kPostalCode),
       both({.record_ids = false, .region_per_key = true, .keys_per_block = 16}, kCharCode),
       soundex(kit::KeyWidth::k64, u"CENSUS-16"), soundex(kit::KeyWidth::k32, u"CENSUS-32")});
}

}  // namespace
}  // namespace jvx
