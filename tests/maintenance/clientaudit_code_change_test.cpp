// The client code change on the real server: every table that holds the client's code
// is rewritten, the checks at OK, all-or-nothing on a failure, and the rights.
#include <gtest/gtest.h>

#include <algorithm>

#include "dictionary/tables/cust_client.h"
#include "dictionary/tables/custcall.h"
#include "dictionary/tables/custcont.h"
#include "dictionary/tables/custdisc.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/custfile_audit.h"
#include "dictionary/tables/custpayx.h"
#include "dictionary/tables/custrates.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_can.h"
#include "dictionary/tables/notify.h"
#include "dictionary/tables/pcjfile.h"
#include "dictionary/tables/pjob.h"
#include "dictionary/tables/pudeladdr.h"
#include "dictionary/tables/stmnt.h"
#include "dictionary/tables/stmsum.h"
#include "dictionary/tables/webusera.h"
#include "maintenance/clientaudit/client_code_change.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/table/field_value.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Everything here is driven by clientCodeColumns(): the fixture puts one row for OLD and one for
// OTHER into each table listed, and counts() reads the same list back. A test scripts the window,
// runs ChangeCUSTFILEcode and compares counts() with expected(0, 1) for a completed change or
// expected(1, 0) for one that must leave no trace. A column added to the list is thereby covered
// without new test code, as long as insertRow can fill the unique keys of its table.
static auto* const clientauditCodeChangeTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_clientaudit_code"));

namespace {

// Table and column names cannot be bound as parameters, so they are joined into the text, while
// the code itself is bound. A missing number gives -1, which cannot be mistaken for an empty
// table.
long long count(const ClientCodeColumn& c, const std::string& code) {
  db::Statement st;
  EXPECT_TRUE(st.run("SELECT COUNT(*) FROM `" + c.sqlName + "` WHERE `" + c.column + "` = ?", {code}));
  EXPECT_TRUE(st.fetch());
  return st.integer(1).value_or(-1);
}

// "TABLE old new other" counts for every table the rename reaches.
V counts() {
  V out;
  for (const auto& c : clientCodeColumns())
    out.push_back(c.table + " " + std::to_string(count(c, "OLD")) + " " + std::to_string(count(c, "NEW")) +
                  " " + std::to_string(count(c, "OTHER")));
  return out;
}

// The closing 1 is the row of OTHER, which must survive whatever happens to OLD. For STMSUM,
// expected(0, 1) gives "STMSUM 0 1 1".
V expected(int old, int fresh) {
  V out;
  for (const auto& c : clientCodeColumns())
    out.push_back(c.table + " " + std::to_string(old) + " " + std::to_string(fresh) + " 1");
  return out;
}

// One row for the client `code` in `t`, the other columns of its unique keys made unique
// by `n`.
void insertRow(const ClientCodeColumn& c, const std::string& code, int n) {
  // The result is dereferenced at once, so the table has to be present in the dictionary registry.
  const table::TableMeta& t = *dict::registry().find(c.table);
  std::string columns = "`" + c.column + "`";
  std::string values = "?";
  std::vector<db::Param> params{code};
  // Remembers the columns already named, because a column can belong to several keys and an INSERT
  // may name it only once.
  std::vector<std::string> done{c.column};
  for (const auto& key : t.keys) {
    // Keys that allow duplicates cannot collide, so their columns need no value of their own.
    if (key.kind == table::KeyKind::Duplicates) continue;
    for (const auto& k : key.components) {
      const table::FieldMeta& f = t.fields[k.field];
      // The server numbers auto-increment columns itself.
      if (f.autoinc || std::find(done.begin(), done.end(), f.name) != done.end()) continue;
      done.emplace_back(f.name);
      columns += ", `" + std::string(f.name) + "`";
      values += ", ?";
      // The value follows the field's type: with n = 2 a text becomes "K2", a date 2024-01-02 and
      // any other type the number 2. As n is also the day in January, it must stay between 1 and
      // 31.
      if (f.type == table::FieldType::Text || f.type == table::FieldType::ZText)
        params.emplace_back("K" + std::to_string(n));
      else if (f.type == table::FieldType::Date)
        params.emplace_back(Date::fromYmd(2024, 1, n).toSql());
      else
        params.emplace_back(static_cast<long long>(n));
    }
  }
  test::exec("INSERT INTO `" + c.sqlName + "` (" + columns + ") VALUES (" + values + ")", params);
}

class CodeChange : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    // A run that stopped halfway may have left the trigger behind, and it would make the rename
    // fail in the other tests.
    test::exec("DROP TRIGGER IF EXISTS stmsum_refuses");
    for (const auto& c : clientCodeColumns()) {
      test::exec("DELETE FROM `" + c.sqlName + "`");
      // The different numbers, 1 here and 2 for OTHER, keep the two rows apart in keys that do not
      // include the client code.
      insertRow(c, "OLD", 1);
      insertRow(c, "OTHER", 2);
    }
    test::exec("UPDATE custfile SET STATUS = 'A'");  // the client selection offers active clients
  }
};

TEST_F(CodeChange, ReachesEveryTableThatHoldsTheCodeInOneGo) {
  // The client row and the nine tables that refer to it lead, in their order.
  V first;
  for (const auto& c : clientCodeColumns()) first.push_back(c.table);
  // Cuts the list to its first ten names. A shorter list would be filled up with empty names and
  // fail the comparison as well.
  first.resize(10);
  EXPECT_EQ(first, (V{"CUSTFILE", "CUSTCONT", "INV", "INV_CAN", "PCJFILE", "PJOB", "PUDELADDR", "STMNT",
                      "STMSUM", "WEBUSERA"}));
  // And every other table with a client's code follows.
  V all;
  for (const auto& c : clientCodeColumns()) all.push_back(c.table);
  for (const char* more :
       {"CUSTRATES", "CUSTDISC", "CUSTPAYX", "CUSTCALL", "CUSTFILE_AUDIT", "NOTIFY", "CUST_CLIENT"})
    EXPECT_NE(std::find(all.begin(), all.end(), more), all.end()) << more;

  script.expectWindow("Change Client  Code")
      .type("ExistingCode", "OL")  // no such client: chosen from those beginning with it
      .expectWindow("Select Client")
      .chooseText("List", "OLD")
      .press("&Select")
      .expectWindow("Change Client  Code")
      .check([](Window& w) { EXPECT_EQ(clip(w["ExistingCode"].value), "OLD"); })
      .type("NewCode", "NEW")
      .focus("OK")
      .press("OK");
  ChangeCUSTFILEcode();
  expectCleanRun();
  EXPECT_TRUE(script.messages().empty());
  EXPECT_EQ(counts(), expected(0, 1));
}

// Each case makes one attempt, expects one error box and the focus on the entry at fault, and then
// cancels.
TEST_F(CodeChange, ChecksAtOkRefuseInTheirOrder) {
  struct Case {
    const char* existing;
    const char* fresh;
    const char* text;
    const char* focus;
  };
  // The sequence of the checks shows where two could apply: with both codes blank, the message is
  // the one about the new code. A code counts as in use when it equals the existing one, and also
  // when typed in small letters, as "other" for OTHER.
  const Case cases[] = {
      {"OLD", "", "New Code is blank.Please select a new code.", "NewCode"},
      {"", "", "New Code is blank.Please select a new code.", "NewCode"},
      {"OLD", "OLD", "This Code is already in use. Please select a new code.", "NewCode"},
      {"OLD", "other", "This Code is already in use. Please select a new code.", "NewCode"},
      {"", "NEW", "Existing Code is blank.Please select an existing Client/Prospect.", "ExistingCode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.existing) + "/" + c.fresh);
    // A new source for each case keeps its messages apart, so exactly one can be expected below.
    ScriptedEventSource s;
    setEventSource(&s);
    s.type("ExistingCode", c.existing)
        .type("NewCode", c.fresh)
        .press("OK")
        .answer("Error", Button::Ok)
        .check([&c](Window& w) { EXPECT_EQ(w.focus, w[c.focus].id); })
        .press("Cancel");
    ChangeCUSTFILEcode();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    const auto shown = s.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, c.text);
  }
  // The sources of the loop no longer exist at this point, so the fixture's own is put back.
  setEventSource(&script);
  EXPECT_EQ(counts(), expected(1, 0));
}

TEST_F(CodeChange, AFailureAnywhereLeavesEveryTableAsItWas) {
  // The trigger fails any update of a stmsum row but leaves reading alone, so counts() can still
  // look at the table. SQLSTATE 45000 is the general state for errors raised by SQL code itself.
  test::exec(
      "CREATE TRIGGER stmsum_refuses BEFORE UPDATE ON stmsum FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'statement summaries are locked'");
  script.type("ExistingCode", "OLD").type("NewCode", "NEW").press("OK").answer("Error", Button::Ok);
  ChangeCUSTFILEcode();
  // Dropped before the checks, so that a failing assertion cannot leave it in place.
  test::exec("DROP TRIGGER stmsum_refuses");
  expectCleanRun();
  const auto shown = script.messages();
  ASSERT_EQ(shown.size(), 1u);
  // Why, in plain words: the server's own text reaches nobody.
  EXPECT_EQ(shown[0].text,
            "Change rolled back: The database refused the operation; nothing of this work was saved.");
  // OLD still has its row in each table and NEW has none, so no update made before the refusal was
  // kept.
  EXPECT_EQ(counts(), expected(1, 0));
}

TEST_F(CodeChange, WithoutChangeTheOkButtonIsDisabled) {
  test::TestRights rights;
  // The lowest bit is "Access" and the next one "Change", so the window opens but the right to
  // change is missing.
  rights.set("ChangeCUSTFILEcode", 0b01);
  script.check([](Window& w) { EXPECT_TRUE(w["OK"].disabled); })
      .type("ExistingCode", "OLD")
      .type("NewCode", "NEW")
      .press("OK")  // dropped
      .key(Key::CtrlF8)
      .press("Cancel");
  ChangeCUSTFILEcode();
  expectCleanRun();
  EXPECT_EQ(counts(), expected(1, 0));
  ASSERT_EQ(rights.edited.size(), 1u);
  // The text handed to the rights editor holds the procedure's name followed by its rights, here
  // two names with the remaining places empty.
  EXPECT_EQ(rights.edited[0], "ChangeCUSTFILEcode Access|Change||||||||||||||||||||||||||||||");
  // Without any right the window must not open at all: only the AccessRestricted message is
  // answered, and opened() stays empty.
  rights.set("ChangeCUSTFILEcode", 0);
  ScriptedEventSource s;
  setEventSource(&s);
  s.answer("AccessRestricted", Button::Ok);
  ChangeCUSTFILEcode();
  setEventSource(&script);
  EXPECT_TRUE(s.opened().empty());
}

}  // namespace
