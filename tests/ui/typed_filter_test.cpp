// A list filtered by conditions of the row-query kit over the real database: each kind
// of condition picks exactly the rows it says (a typed prefix takes % and _ as they
// stand, a pattern as wildcards, an empty date as NULL), a condition on another table's
// record is refused, and a field bound by its record member reads that table's buffer.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dictionary/reads/inv.h"
#include "dictionary/reads/service.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/service.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/ui/binding.h"
#include "platform/ui/patterns/sql_list.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

static auto* const typedFilterTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("ui_typed_filter"));

namespace {

using V = std::vector<std::string>;
using INV_R = dict::INV_Record;

class TypedFilter : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto& c = db::Connection::forThread();
    ASSERT_TRUE(c.execute("DELETE FROM inv"));
    ASSERT_TRUE(
        c.execute("INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE) VALUES (1, 'A_C', '2026-03-01'), "
                  "(2, 'ABC', '2026-03-02'), (3, 'A%X', NULL), (4, '', '2026-03-04'), (5, 'ABD', NULL)"))
        << c.lastError().describe();
  }
  static void TearDownTestSuite() { (void)db::Connection::forThread().execute("DELETE FROM inv"); }

  struct Jobs {
    Window w{"Jobs", {0, 0, 300, 200}};
    Control& list = w.list("List");
    SqlList rows{w, list, ACCESS_INV, "INV"};
    Jobs() {
      rows.addColumn("Job", rows.addSelectField(&INV_R::JOB_NO, INV_R::JOB_NO_KEY));
      rows.model().pageRows = 20;
    }
    V read() {
      EXPECT_TRUE(rows.load());
      V out;
      for (const auto& r : rows.model().rows) out.push_back(clip(r.cells[0].text));
      return out;
    }
  };
};

TEST_F(TypedFilter, EachConditionPicksTheRowsItSays) {
  const Date mar2 = Date::fromYmd(2026, 3, 2);
  struct Case {
    const char* what;
    table::Where<INV_R> where;
    V jobs;
  };
  const Case cases[] = {
      {"equal text", table::eq(&INV_R::CLIENT_CODE, "ABC"), {"2"}},
      {"not equal text", table::ne(&INV_R::CLIENT_CODE, ""), {"1", "2", "3", "5"}},
      {"prefix with _ taken as it stands", table::startsWith(&INV_R::CLIENT_CODE, "A_"), {"1"}},
      {"prefix with % taken as it stands", table::startsWith(&INV_R::CLIENT_CODE, "A%"), {"3"}},
      {"empty prefix: every row", table::startsWith(&INV_R::CLIENT_CODE, ""), {"1", "2", "3", "4", "5"}},
      {"pattern with wildcards", table::like(&INV_R::CLIENT_CODE, "A_C"), {"1", "2"}},
      {"one of, with the empty code", table::in(&INV_R::CLIENT_CODE, V{"", "ABD"}), {"4", "5"}},
      {"one of none", table::in(&INV_R::CLIENT_CODE, V{}), {}},
      {"no date", table::isNull(&INV_R::JOB_DATE), {"3", "5"}},
      {"a date", table::notNull(&INV_R::JOB_DATE), {"1", "2", "4"}},
      {"dates from, with more",
       table::ge(&INV_R::JOB_DATE, mar2) && table::startsWith(&INV_R::CLIENT_CODE, "AB"),
       {"2"}},
      {"whole numbers", table::gt(&INV_R::JOB_NO, 1) && table::le(&INV_R::JOB_NO, 3), {"2", "3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Jobs l;
    l.rows.setWhere(c.where);
    EXPECT_EQ(l.read(), c.jobs) << l.rows.lastSql();
    // Every value went in bound: the filter text holds markers, never the values.
    EXPECT_EQ(l.rows.where().find("ABC"), std::string::npos) << l.rows.where();
    EXPECT_EQ(l.rows.where().find("2026"), std::string::npos) << l.rows.where();
  }
}

TEST_F(TypedFilter, NoRowsAndClearedFilters) {
  Jobs l;
  l.rows.setNoRows();
  EXPECT_EQ(l.read(), V{});
  l.rows.clearWhere();
  EXPECT_EQ(l.read(), (V{"1", "2", "3", "4", "5"}));
  l.rows.setWhere(table::Where<INV_R>());  // no condition: every row
  EXPECT_EQ(l.read().size(), 5u);
}

TEST_F(TypedFilter, AConditionOnAnotherTableIsRefused) {
  Jobs l;
  EXPECT_THROW(l.rows.setWhere(table::eq(&dict::SERVICE_Record::SERVICE, "A00")), std::invalid_argument);
}

TEST_F(TypedFilter, AFieldBoundByItsMemberReadsItsTablesBuffer) {
  INV = INV_R{};
  INV.CLIENT_CODE = "ABC";
  INV.JOB_NO = 77;
  EXPECT_EQ(Binding::field(&INV_R::CLIENT_CODE).display("@s10"), "ABC       ");
  EXPECT_EQ(Binding::field(&INV_R::JOB_NO).display("@n6"), "    77");
  const Binding b = Binding::field(&INV_R::CLIENT_CODE);
  ASSERT_TRUE(b.accept("XYZ", "@s10"));
  EXPECT_EQ(INV.CLIENT_CODE.clip(), "XYZ");
  // A member of another table's record is no field of this table.
  EXPECT_THROW((void)Binding::field(ACCESS_INV, table::MemberField(&dict::SERVICE_Record::DESCR)),
               std::invalid_argument);
  // A field held as data is found by its name, and a wrong name is refused.
  EXPECT_EQ(Binding::fieldNamed(ACCESS_INV.meta(), ACCESS_INV.buffer(), "CLIENT_CODE").display("@s10"),
            "XYZ       ");
  EXPECT_THROW((void)Binding::fieldNamed(ACCESS_INV.meta(), ACCESS_INV.buffer(), "CLIENT_CDOE"),
               std::invalid_argument);
}

}  // namespace
