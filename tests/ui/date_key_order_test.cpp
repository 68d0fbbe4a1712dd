// Lists in the order of a key with a date component (empty dates are NULL and sort
// first): every page is read through the key's index, never by sorting the table, and
// pages still follow each other in key order across the empty dates.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dictionary/tables/inv.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/table/field_value.h"
#include "platform/table/sql_text.h"
#include "platform/ui/patterns/sql_list.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

static auto* const dateKeyOrderTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("ui_date_order"));

namespace {

struct Plan {
  std::string key, extra;
};

// The plan of the statement's access to `inv`.
Plan explain(const std::string& sql, const std::vector<db::Param>& params) {
  db::Statement st;
  EXPECT_TRUE(st.run("EXPLAIN " + sql, params)) << st.error().describe();
  Plan p;
  int key = -1, extra = -1, table = -1;
  for (int i = 1; i <= st.columnCount(); ++i) {
    std::string n = st.columnName(i);
    if (n == "key") key = i;
    if (n == "Extra") extra = i;
    if (n == "table") table = i;
  }
  while (st.fetch()) {
    if (st.text(table).value_or("") != "INV" && st.text(table).value_or("") != "inv") continue;
    p.key = st.text(key).value_or("");
    p.extra = st.text(extra).value_or("");
  }
  return p;
}

class DateKeyOrder : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto& c = db::Connection::forThread();
    ASSERT_TRUE(c.execute("DELETE FROM inv"));
    // 100 000 jobs, one in ten without a date; 30 of client FEW for walking pages.
    ASSERT_TRUE(
        c.execute("INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, CON_NOTE) SELECT seq, "
                  "IF(seq <= 30, 'FEW', 'ACME'), IF(seq % 10 = 0 OR seq % 7 = 1, NULL, "
                  "DATE'2020-01-01' + INTERVAL (seq % 900) DAY), CONCAT('C', seq % 3) FROM seq_1_to_100000"))
        << c.lastError().describe();
    ASSERT_TRUE(c.execute("ANALYZE TABLE inv"));
  }
  static void TearDownTestSuite() { (void)db::Connection::forThread().execute("DELETE FROM inv"); }

  // A list of jobs sorted by date through DATE_KEY, `rows` to a page.
  struct DateList {
    Window w{"Jobs by date", {0, 0, 300, 200}};
    Control& list = w.list("List");
    SqlList rows{w, list, ACCESS_INV, "INV"};
    explicit DateList(int pageRows) {
      rows.addColumn("Date", rows.addSelectField(&dict::INV_Record::JOB_DATE, dict::INV_Record::DATE_KEY),
                     "@D6");
      rows.addColumn("Job", rows.addSelectField(&dict::INV_Record::JOB_NO));
      rows.model().pageRows = pageRows;
    }
    std::vector<std::string> jobs() {
      std::vector<std::string> out;
      for (const auto& r : rows.model().rows) out.push_back(clip(r.cells[1].text));
      return out;
    }
  };
};

TEST_F(DateKeyOrder, EveryPageIsReadThroughTheKeyWithoutSorting) {
  DateList l(20);
  struct Step {
    const char* what;
    std::function<bool()> go;
  };
  const Step steps[] = {
      {"first page", [&] { return l.rows.load(); }},
      {"next page among empty dates", [&] { return l.rows.pageDown(); }},
      {"page before", [&] { return l.rows.pageUp(); }},
      {"last page", [&] { return l.rows.loadEnd(true); }},
      {"page before the last (dated rows)", [&] { return l.rows.pageUp(); }},
      {"next page (dated rows)", [&] { return l.rows.pageDown(); }},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    ASSERT_TRUE(s.go());
    ASSERT_EQ(l.rows.model().rows.size(), 20u);
    Plan p = explain(l.rows.lastSql(), l.rows.lastParams());
    EXPECT_EQ(p.key, "DATE_KEY") << l.rows.lastSql();
    EXPECT_EQ(p.extra.find("filesort"), std::string::npos) << p.extra << "\n" << l.rows.lastSql();
  }
  // The access object's reading in key order, from an empty and from a dated boundary.
  const auto& meta = ACCESS_INV.meta();
  const auto& key = meta.keys[dict::INV_Record::DATE_KEY.key];
  for (const char* date : {"", "2020-06-01"}) {
    SCOPED_TRACE(std::string("from '") + date + "'");
    dict::INV_Record boundary{};
    table::setFieldFromText(&boundary, meta.fields[meta.fieldIndex("JOB_DATE")],
                            *date ? std::optional<std::string>(date) : std::nullopt);
    for (bool backwards : {false, true}) {
      std::vector<db::Param> params;
      table::KeyPage page = table::keyPage(meta, key, backwards, false, &boundary, params);
      std::string sql = table::selectSql(meta, page.where, page.order, 64);
      Plan p = explain(sql, params);
      EXPECT_EQ(p.key, "DATE_KEY") << sql;
      EXPECT_EQ(p.extra.find("filesort"), std::string::npos) << p.extra << "\n" << sql;
    }
  }
}

TEST_F(DateKeyOrder, PagesFollowTheKeyAcrossEmptyDatesBothWays) {
  // The order the key gives: empty dates first, then by date, note and job number.
  std::vector<std::string> expected;
  {
    db::Statement st;
    ASSERT_TRUE(
        st.run("SELECT JOB_NO FROM inv WHERE CLIENT_CODE = 'FEW' ORDER BY JOB_DATE, CON_NOTE, JOB_NO"));
    while (st.fetch()) expected.push_back(st.text(1).value_or(""));
  }
  ASSERT_EQ(expected.size(), 30u);
  for (int page : {4, 7}) {
    SCOPED_TRACE("page of " + std::to_string(page));
    DateList l(page);
    l.rows.setWhereText("INV.CLIENT_CODE = ?", {"FEW"});
    ASSERT_TRUE(l.rows.load());
    std::vector<std::string> forward = l.jobs();
    while (l.rows.pageDown())
      for (auto& j : l.jobs())
        if (std::find(forward.begin(), forward.end(), j) == forward.end()) forward.push_back(j);
    EXPECT_EQ(forward, expected);
    ASSERT_TRUE(l.rows.loadEnd(true));
    std::vector<std::string> backward = l.jobs();
    while (l.rows.pageUp()) {
      auto p = l.jobs();
      std::vector<std::string> fresh;
      for (auto& j : p)
        if (std::find(backward.begin(), backward.end(), j) == backward.end()) fresh.push_back(j);
      backward.insert(backward.begin(), fresh.begin(), fresh.end());
    }
    EXPECT_EQ(backward, expected);
  }
}

}  // namespace
