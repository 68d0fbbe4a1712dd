// The client change audit on the real server: which changes are written, in what order
// and as what text, and the window that lists one client's rows.
#include <gtest/gtest.h>

#include <functional>

#include "dictionary/library/glo.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/custfile_audit.h"
#include "maintenance/clientaudit/client_audit.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/window.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;
using Record = vok::dict::CUSTFILE_Record;

// Registering this at static initialisation makes the environment known to GoogleTest before any
// test runs, and GoogleTest owns the object from then on. Both tests start from the same client()
// record, change a copy and hand the pair to auditClientChanges. The first compares the rows that
// stored() reads back with the expected text, while the second reads them through the window
// ViewClientAudit opens. The fixture empties the audit table and sets GLO.LOGIN_ID, the name
// expected in the changed-by column.
static auto* const clientauditAuditTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_clientaudit_audit"));

namespace {

// The stored rows as "client|by|label|before|after", in the order written.
V stored() {
  db::Statement st;
  // Without ORDER BY the server may return the rows in any order, and the comparisons below depend
  // on position.
  EXPECT_TRUE(
      st.run("SELECT CLIENT_CODE, CHANGED_BY, FIELD_CHANGED, VALUE_BEFORE_CHANGE, VALUE_AFTER_CHANGE "
             "FROM custfile_audit ORDER BY AUD_ID"));
  V out;
  while (st.fetch())
    out.push_back(st.text(1).value_or("") + "|" + st.text(2).value_or("") + "|" + st.text(3).value_or("") +
                  "|" + st.text(4).value_or("") + "|" + st.text(5).value_or(""));
  return out;
}

// Apart from the fuel percentage, the values set here reappear as "before" texts in the cases, so
// changing one means changing the expected rows too. Fields not set stay at their zero value.
Record client() {
  Record r{};
  r.CLIENT_CODE = "ACME";
  r.NAME = "Acme Freight";
  r.RATE_CODE = "R1";
  r.JOB_DISC2 = 1.5;
  r.FUEL_SURCHARGE_FLAG = "C";
  // No case changes this, so no row for it may appear, even when the flag beside it goes from C to
  // N.
  r.FUEL_PERCENT_BEFORE_SWITCH = 4.0;
  r.RATE_DATE1 = Date::fromYmd(2024, 1, 1);
  r.CREDIT_LIMIT = 1000;
  r.EMAIL_INVOICE_TO_ADDRESS = "ap@acme.test";
  return r;
}

class ClientAudit : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"CUSTFILE_AUDIT"});
    GLO.LOGIN_ID = "AUDITOR";
  }
  void TearDown() override {
    // GLO is shared by the whole program, so the name is taken back before another test can
    // inherit it.
    GLO.LOGIN_ID.clear();
    ScriptedTest::TearDown();
  }
};

TEST_F(ClientAudit, EachWatchedChangeIsOneRowInTheFieldOrder) {
  // The expected texts come from the same Date type instead of typed-in numbers. The two days lie
  // 182 apart.
  const std::string day1 = std::to_string(Date::fromYmd(2024, 1, 1).value());
  const std::string day2 = std::to_string(Date::fromYmd(2024, 7, 1).value());
  struct Case {
    const char* what;
    std::function<void(Record&)> change;
    V rows;
  };
  const std::vector<Case> cases = {
      {"branch, state, site postcode and notes are not watched",
       [](Record& r) {
         r.BRANCH = "SYD";
         r.STATE = "NSW";
         r.OP_PCODE = "2000";
         r.NOTES = "a note";
       },
       {}},
      {"name and first rate code, name first",
       [](Record& r) {
         // The rate code is assigned before the name, yet the name's row is expected first: the
         // order of assignment has no influence.
         r.RATE_CODE = "R2";
         r.NAME = "Acme Logistics";
       },
       {"ACME|AUDITOR|Client Name|Acme Freight|Acme Logistics", "ACME|AUDITOR|Rate Code 1|R1|R2"}},
      {"a rate date as its day number",
       [](Record& r) { r.RATE_DATE1 = Date::fromYmd(2024, 7, 1); },
       {"ACME|AUDITOR|Rate Date 1|" + day1 + "|" + day2}},
      {"the second discount", [](Record& r) { r.JOB_DISC2 = 2.25; }, {"ACME|AUDITOR|Discount 2|1.50|2.25"}},
      {"fuel flag and a number, label cut to 30",
       [](Record& r) {
         r.FUEL_SURCHARGE_FLAG = "N";
         // client() leaves this at zero, hence the "0" before the change. The label "Deduct
         // Settlement Disc. On Inv" is exactly 30 characters long.
         r.DEDUCT_SETTL_DISC_ON_INV = 1;
         r.CREDIT_LIMIT = 999999;
       },
       {"ACME|AUDITOR|Credit Limit|1000|999999", "ACME|AUDITOR|Deduct Settlement Disc. On Inv|0|1",
        "ACME|AUDITOR|Fuel Surcharge Flag|C|N"}},
      {"a zero-terminated text, emptied",
       [](Record& r) { r.EMAIL_INVOICE_TO_ADDRESS = ""; },
       {"ACME|AUDITOR|Email Invoice To Address|ap@acme.test|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs an empty table, because stored() reads all rows and not just those of one
    // case.
    test::emptyTables({"CUSTFILE_AUDIT"});
    const Record saved = client();
    CUSTFILE = client();
    c.change(CUSTFILE);
    // The return value is the number of rows written, 0 when only unwatched fields differ.
    EXPECT_EQ(auditClientChanges(saved, CUSTFILE), static_cast<int>(c.rows.size()));
    EXPECT_EQ(stored(), c.rows);
  }
  // Each row is dated now.
  db::Statement st;
  ASSERT_TRUE(
      st.run("SELECT COUNT(*) FROM custfile_audit WHERE AUD_DATE = CURDATE() AND AUD_TIME IS NOT NULL"));
  ASSERT_TRUE(st.fetch());
  // The table was emptied before each case, so only the single row of the last one is left to
  // count.
  EXPECT_EQ(st.integer(1).value_or(0), 1);
  // A field that is not watched has an empty label.
  EXPECT_EQ(clientAuditLabel("BRANCH"), "");
  EXPECT_EQ(clientAuditLabel("MSG_ON_INVOICE"), "Print on client invoice");
}

TEST_F(ClientAudit, ViewerListsOneClientsRowsInTheOrderWritten) {
  // A code holding a quote is bound, not spliced into the condition.
  for (const char* code : {"O'BRIEN", "ACME", "O'BRIEN"}) {
    // Each pass changes the phone number alone and so writes one row. The code is set before the
    // copy is made, so it does not count as a change itself. ACME's row falls between the two for
    // O'BRIEN, and the list has to leave it out.
    Record saved = client();
    saved.CLIENT_CODE = std::string_view(code);
    Record current = saved;
    current.PHONE = "02 9999 0000";
    auditClientChanges(saved, current);
  }
  auto column = [](Window& w, int c) {
    V out;
    for (const auto& r : w.listOf(w["List"]).rows)
      out.push_back(clip(r.cells[static_cast<std::size_t>(c)].text));
    return out;
  };
  // The steps are queued first and played when ViewClientAudit opens its window below.
  script.expectWindow("Client Master record changes")
      .check([&](Window& w) {
        const auto& m = w.listOf(w["List"]);
        ASSERT_EQ(m.columns.size(), 8u);
        EXPECT_EQ(m.columns[0].header, "Date");
        EXPECT_EQ(m.columns[6].header, "Aud ID");
        EXPECT_EQ(column(w, 7), (V{"O'BRIEN", "O'BRIEN"}));
        EXPECT_EQ(column(w, 3), (V{"Phone Number", "Phone Number"}));
        EXPECT_EQ(column(w, 5), (V{"02 9999 0000", "02 9999 0000"}));
        EXPECT_EQ(column(w, 2), (V{"AUDITOR", "AUDITOR"}));
        const V ids = column(w, 6);
        // The ids are compared as numbers, since as text "10" would sort before "9".
        EXPECT_LT(std::stoi(ids[0]), std::stoi(ids[1]));
      })
      .press("&Close");
  // The code is passed with three trailing blanks and must still find both rows stored without
  // them.
  ViewClientAudit("O'BRIEN   ");
  expectCleanRun();
}

}  // namespace
