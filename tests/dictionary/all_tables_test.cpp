// Walks every table of the dictionary on the real server: the DDL creates them all with
// every declared column; a primed row goes in, comes back by each of its keys, changes
// and goes away again.
#include <gtest/gtest.h>

#include <set>

#include "platform/db/statement.h"
#include "platform/table/field_value.h"
#include "tests/support/dictionary_db.h"

using namespace vok;
using namespace vok::table;

// Runs one generic round trip over the table metadata, so a new table is covered without test code
// of its own. The environment registered here provides the database for both tests. The first test
// compares the registry with information_schema. The second drives each table through its
// FileAccess and record buffer: sampleValue fills the fields, a RecordCopy keeps what was
// inserted, and the later fetches and the update start from that copy. Each table must be empty
// when its turn comes, because the closing queries carry no WHERE.
static auto* const allTablesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("alltables"));

namespace {

// A value that passes the field's rules and differs by `seed`.
std::string sampleValue(const TableMeta& t, int fieldIndex, int seed) {
  const FieldMeta& f = t.fields[fieldIndex];
  // A rule on the field decides the value before its type does, and then the seed plays no part.
  for (const auto& r : t.rules) {
    if (r.field != fieldIndex) continue;
    if (r.kind == CheckKind::List) {
      std::string_view l = r.list;
      // Takes what lies between the first character and the first '['. A list of ]D[]P[ has its
      // first '[' at 2, so substr(1, 1) gives D.
      return std::string(l.substr(1, l.find('[') - 1));
    }
    if (r.kind == CheckKind::Range || r.kind == CheckKind::Lower) return r.low;
    if (r.kind == CheckKind::Upper) return "1";
  }
  switch (f.type) {
    case FieldType::Text:
    case FieldType::ZText: {
      std::string s = "v" + std::to_string(seed) + "'x";
      // The length of a ZText counts its terminator, so one character less fits: with length 3,
      // "v7'x" is cut to "v7".
      size_t cap = f.type == FieldType::ZText ? f.length - 1u : f.length;
      return s.substr(0, cap);
    }
    case FieldType::Date:
      return Date(Date::fromYmd(2026, 1, 1).value() + seed).toSql();
    case FieldType::Time:
      return Time::fromHms(10, seed % 60, 5, 25).toSql();
    case FieldType::Decimal:
      // With 5 digits and 2 places this gives 1.55. When all digits are decimal places there is no
      // room for a leading 1, hence 0.5.
      return f.digits > f.places ? "1." + std::string(f.places, '5') : "0.5";
    default:
      // Stays within 1 to 100, which fits even a signed byte; seed 7 gives 8.
      return std::to_string(seed % 100 + 1);
  }
}

}  // namespace

TEST(AllTables, DdlCreatesEveryDatabaseTableWithEveryColumn) {
  int databaseTables = 0;
  std::set<std::string> sqlNames;
  for (const TableMeta* t : dict::registry().tables) {
    // An alias would count the same database table a second time.
    if (t->local || t->aliasOf >= 0) continue;
    ++databaseTables;
    sqlNames.insert(t->sqlName);
    db::Statement st;
    ASSERT_TRUE(
        st.run("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = DATABASE() "
               "AND table_name = ?",
               {t->sqlName}));
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(*st.integer(1), static_cast<long long>(t->fields.size())) << t->label;
  }
  EXPECT_EQ(dict::registry().tables.size(), 116u);
  EXPECT_EQ(databaseTables, 113);
  // As many distinct names as tables counted means that no two of them share an SQL name.
  EXPECT_EQ(sqlNames.size(), 113u);
}

TEST(AllTables, PrimedRowInsertsFetchesByEveryKeyUpdatesAndDeletes) {
  const Registry& reg = dict::registry();
  for (const TableMeta* t : reg.tables) {
    SCOPED_TRACE(t->label);
    FileAccess& a = reg.access(t->index);
    ASSERT_EQ(a.open(), Level::Benign);
    ASSERT_EQ(a.primeRecord(), Level::Benign) << a.errorText();
    void* rec = a.buffer();
    for (size_t i = 0; i < t->fields.size(); ++i) {
      if (t->fields[i].autoinc) continue;
      bool autoNumbered = false;
      // autoNumber is the 1-based position of the numbered component and 0 when the key has none.
      // Such a field keeps the number that priming gave it.
      for (const auto& k : t->keys)
        if (k.autoNumber && k.components[k.autoNumber - 1].field == i) autoNumbered = true;
      if (autoNumbered) continue;
      ASSERT_TRUE(setFieldFromValue(rec, t->fields[i], sampleValue(*t, static_cast<int>(i), 7)))
          << t->fields[i].name;
    }
    ASSERT_EQ(a.insert(), Level::Benign) << a.errorText();
    RecordCopy stored(rec, t->recordSize);

    for (size_t k = 0; k < t->keys.size(); ++k) {
      SCOPED_TRACE(t->keys[k].name);
      // Only the key's own fields are put back after clearing, so a match in the others proves
      // that the fetch read them.
      clearRecord(rec, *t);
      for (const auto& c : t->keys[k].components)
        copyField(rec, t->fields[c.field], stored.get(), t->fields[c.field]);
      ASSERT_EQ(a.tryFetch(KeyId{t->index, static_cast<std::uint16_t>(k)}), Level::Benign) << a.errorText();
      for (const auto& f : t->fields) EXPECT_TRUE(fieldsEqual(rec, stored.get(), f)) << f.name;
    }

    // Change one field that no key uses, then read the row back.
    int plain = -1;
    for (size_t i = 0; i < t->fields.size() && plain < 0; ++i) {
      bool inKey = false;
      for (const auto& k : t->keys)
        for (const auto& c : k.components) inKey = inKey || c.field == i;
      auto type = t->fields[i].type;
      if (!inKey && (type == FieldType::Text || type == FieldType::ZText)) {
        bool ruled = false;
        for (const auto& r : t->rules) ruled = ruled || r.field == i;
        if (!ruled) plain = static_cast<int>(i);
      }
    }
    stored.copyTo(rec);
    if (plain >= 0) {
      const FieldMeta& pf = t->fields[plain];
      // Cut to what the field can hold, or the comparison with the stored text would fail for
      // short fields.
      std::string changed =
          std::string("changed").substr(0, pf.type == FieldType::ZText ? pf.length - 1 : pf.length);
      ASSERT_TRUE(setFieldFromValue(rec, pf, changed));
      ASSERT_EQ(a.update(), Level::Benign) << a.errorText();
      db::Statement st;
      // No WHERE is needed, since the row under test is the only one in the table.
      ASSERT_TRUE(st.run("SELECT `" + std::string(t->fields[plain].name) + "` FROM `" + t->sqlName + "`"));
      ASSERT_TRUE(st.fetch());
      EXPECT_EQ(st.text(1), changed);
    }
    ASSERT_EQ(a.deleteRecord(), Level::Benign) << a.errorText();
    db::Statement count;
    ASSERT_TRUE(count.run(std::string("SELECT COUNT(*) FROM `") + t->sqlName + "`"));
    ASSERT_TRUE(count.fetch());
    EXPECT_EQ(*count.integer(1), 0);
    a.close();
  }
}
