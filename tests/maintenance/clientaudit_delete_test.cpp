// The client delete on the real server: the refusals, the confirmation, and the client
// row going with its dependent rows or not at all.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "dictionary/tables/cust_client.h"
#include "dictionary/tables/custcall.h"
#include "dictionary/tables/custcont.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_can.h"
#include "dictionary/tables/pcjfile.h"
#include "dictionary/tables/pjob.h"
#include "dictionary/tables/pudeladdr.h"
#include "dictionary/tables/webusera.h"
#include "maintenance/clientaudit/client_delete.h"
#include "platform/db/statement.h"
#include "platform/ui/window.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// Both tests follow the same path: SetUp gives ACME and OTHER a client row and one row in each
// table of kOwned, the test arranges an obstacle or none, and deleteClient() runs with scripted
// answers. It takes no argument and works on the client in the CUSTFILE buffer, so RELATE_CUSTFILE
// must be open and ACME fetched before the call. Afterwards left() shows whether ACME went
// completely or stayed completely, with OTHER untouched in either case.
static auto* const clientauditDeleteTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_clientaudit_delete"));

namespace {

// The client's own tables: the five the delete empties and the call notes that its
// relation object deletes.
constexpr const char* kOwned[] = {"CUSTCONT", "INV_CAN", "PJOB", "PUDELADDR", "WEBUSERA", "CUSTCALL"};

// One row of `label` for `code`, the other columns of its identity key made unique by `n`.
void insertRow(const char* label, const std::string& code, int n) {
  const table::TableMeta& t = *dict::registry().find(label);
  std::string columns = "CLIENT_CODE";
  std::string values = "?";
  std::vector<db::Param> params{code};
  for (const auto& k : t.keys[static_cast<std::size_t>(t.identityKey())].components) {
    const table::FieldMeta& f = t.fields[k.field];
    // The client code already leads the column list, and auto-increment columns are numbered by
    // the server.
    if (std::string(f.name) == "CLIENT_CODE" || f.autoinc) continue;
    columns += std::string(", `") + f.name + "`";
    values += ", ?";
    if (f.type == table::FieldType::Text || f.type == table::FieldType::ZText)
      params.emplace_back("K" + std::to_string(n));
    else if (f.type == table::FieldType::Date)
      params.emplace_back(Date::fromYmd(2024, 1, n).toSql());
    else
      params.emplace_back(static_cast<long long>(n));
  }
  test::exec("INSERT INTO `" + std::string(t.sqlName) + "` (" + columns + ") VALUES (" + values + ")",
             params);
}

// "client owned-rows" for both clients, e.g. "ACME 6" "OTHER 6".
V left() {
  V out;
  for (const char* code : {"ACME", "OTHER"}) {
    // One sum over all the owned tables: 6 means one row in each of them, 0 that all are empty.
    long long n = 0;
    db::Statement st;
    EXPECT_TRUE(st.run("SELECT COUNT(*) FROM custfile WHERE CLIENT_CODE = ?", {std::string(code)}));
    EXPECT_TRUE(st.fetch());
    const long long client = st.integer(1).value_or(-1);
    for (const char* label : kOwned) {
      db::Statement c;
      EXPECT_TRUE(c.run("SELECT COUNT(*) FROM `" + std::string(dict::registry().find(label)->sqlName) +
                            "` WHERE CLIENT_CODE = ?",
                        {std::string(code)}));
      EXPECT_TRUE(c.fetch());
      n += c.integer(1).value_or(-1);
    }
    out.push_back(std::string(code) + " " + std::to_string(client) + " " + std::to_string(n));
  }
  return out;
}

class ClientDelete : public test::ScriptedTest {
 protected:
  // The tests also call this themselves at the start of each case, so it has to restore the full
  // starting state and not rely on a fresh database.
  void SetUp() override {
    ScriptedTest::SetUp();
    // INV, PCJFILE and CUST_CLIENT get no rows here but are emptied too, because cases put their
    // obstacles there and these would block the next delete.
    test::emptyTables({"CUSTFILE", "INV", "PCJFILE", "CUST_CLIENT", "CUSTCONT", "INV_CAN", "PJOB",
                       "PUDELADDR", "WEBUSERA", "CUSTCALL"});
    test::exec("INSERT INTO custfile (CLIENT_CODE, NAME) VALUES ('ACME', 'Acme'), ('OTHER', 'Other')");
    for (const char* label : kOwned) {
      insertRow(label, "ACME", 1);
      insertRow(label, "OTHER", 2);
    }
  }
};

TEST_F(ClientDelete, RefusesDeclinesOrDeletesWithTheDependentRows) {
  struct Case {
    const char* what;
    const char* setup;  // SQL run first, or null
    unsigned answer;    // to "Confirm Delete", 0 when not asked
    ClientDeleteResult result;
    const char* message;  // the refusal shown, or null
    int undone = 0;       // tries the server undoes (a trigger raising the deadlock error)
  };
  // A balance of one cent is enough to refuse, and so is an invoice row with status A, while one
  // with status Q does not count. Refused means stopped before the question, so those cases have
  // no answer to it. Declined covers both a No and a delete that failed after a Yes.
  const Case cases[] = {
      {"brought-forward balance", "UPDATE custfile SET BFWD = 0.01 WHERE CLIENT_CODE = 'ACME'", 0,
       ClientDeleteResult::Refused, "Client record cannot be deleted as there is an outstanding amount."},
      {"a job in accounts", "INSERT INTO inv (JOB_NO, CLIENT_CODE, STATUS) VALUES (1, 'ACME', 'A')", 0,
       ClientDeleteResult::Refused, "Client has related invoices."},
      {"a receipt", "INSERT INTO pcjfile (REC_NO, CLIENT_CODE, TYPE) VALUES (1, 'ACME', 'CSH')", 0,
       ClientDeleteResult::Refused, "Client has related credits."},
      {"declined", nullptr, Button::No, ClientDeleteResult::Declined, nullptr},
      {"refused by the relation object",
       "INSERT INTO cust_client (ID, CUSTFILE_CODE, CUST_CLIENT_CODE, NAME) VALUES (1, 'ACME', 'C1', 'C1')",
       Button::Yes, ClientDeleteResult::Declined, "Referential Integrity Delete Error"},
      {"only quotes", "INSERT INTO inv (JOB_NO, CLIENT_CODE, STATUS) VALUES (1, 'ACME', 'Q')", Button::Yes,
       ClientDeleteResult::Deleted, nullptr},
      // The delete the clerk confirmed is run again when the server undoes it, and told
      // once, in plain words, when it undoes every try.
      {"undone once", nullptr, Button::Yes, ClientDeleteResult::Deleted, nullptr, 1},
      {"undone on every try", nullptr, Button::Yes, ClientDeleteResult::Declined,
       "The client was not deleted. Other users were changing the same records at the same time; nothing of "
       "this work was saved. Please try again.",
       3},
  };
  test::exec("DROP TABLE IF EXISTS undo_left");
  // MyISAM takes no part in transactions, so a count taken down by the trigger stays down when the
  // try is rolled back. In a transactional table it would return to its old value and each try
  // would fail.
  test::exec("CREATE TABLE undo_left (n INT) ENGINE=MyISAM");  // kept by undone tries
  test::exec("INSERT INTO undo_left VALUES (0)");
  test::exec("DROP TRIGGER IF EXISTS webusera_undone");
  // While n is above 0, deleting a webusera row lowers it by one and raises error 1213, the
  // server's own deadlock error. ACME has one row there, so each try uses up one. With n = 1 the
  // second try goes through. With n = 3 three tries fail, and a fourth would find n at 0 and
  // succeed, so the expected Declined also proves that there is none.
  test::exec(
      "CREATE TRIGGER webusera_undone BEFORE DELETE ON webusera FOR EACH ROW BEGIN IF (SELECT n FROM "
      "undo_left) > 0 THEN UPDATE undo_left SET n = n - 1; SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213, "
      "MESSAGE_TEXT = 'Deadlock found when trying to get lock'; END IF; END");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // GoogleTest calls this once per test and not per case, hence the call here.
    SetUp();
    if (c.setup) test::exec(c.setup);
    // Set after SetUp, so that the trigger is not yet armed while the tables are being emptied.
    test::exec("UPDATE undo_left SET n = ?", {c.undone});
    ScriptedEventSource s;
    setEventSource(&s);
    // The answers are queued in the order the boxes appear: first the confirmation, then the
    // message.
    if (c.answer) s.answer("Confirm Delete", c.answer);
    if (c.message) s.answer(c.message, Button::Ok);
    ASSERT_EQ(RELATE_CUSTFILE.open(), 0);
    CUSTFILE.CLIENT_CODE = "ACME";
    // Loads ACME into the buffer by its code. A result other than 0 ends the test, since the
    // delete would otherwise work on whatever the buffer holds.
    ASSERT_EQ(ACCESS_CUSTFILE.tryFetch(CUSTFILE.CODE_KEY), 0);
    EXPECT_EQ(deleteClient(), c.result);
    RELATE_CUSTFILE.close();
    setEventSource(&script);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_TRUE(s.finished());
    const auto shown = s.messages();
    // With three failed tries the total is still two, one question and one message, so the clerk
    // is not asked again for each try.
    EXPECT_EQ(shown.size(), (c.answer ? 1u : 0u) + (c.message ? 1u : 0u));
    if (c.result == ClientDeleteResult::Deleted)
      EXPECT_EQ(left(), (V{"ACME 0 0", "OTHER 1 6"}));
    else
      EXPECT_EQ(left(), (V{"ACME 1 6", "OTHER 1 6"}));
    db::Statement undone;
    ASSERT_TRUE(undone.run("SELECT n FROM undo_left") && undone.fetch());
    // A count above 0 would mean that the delete gave up before the expected number of tries.
    EXPECT_EQ(undone.integer(1), 0) << "every undo was used";
  }
  // The trigger goes before the table it reads, as any delete from webusera would fail in between.
  test::exec("DROP TRIGGER webusera_undone");
  test::exec("DROP TABLE undo_left");
}

// Another clerk holds one of the client's rows past the lock wait: the delete is told once,
// in plain words, whichever table the held row is in, and nothing goes.
TEST_F(ClientDelete, ARowAnotherUserHoldsIsToldInPlainWordsWhateverItsTable) {
  for (const char* label : kOwned) {
    SCOPED_TRACE(label);
    SetUp();
    // Two flags carry the handover: held tells the test that the lock is in place, and release
    // tells the thread to let go.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // The lock has to belong to another session, because a session is never blocked by its own row
    // locks. The thread therefore uses its own connection.
    std::thread other([&] {
      auto& c = db::Connection::forThread();
      // FOR UPDATE locks the rows until the transaction ends, which is why begin() comes first and
      // the rollback waits for release.
      const bool ok =
          c.begin() && c.execute("SELECT * FROM `" + std::string(dict::registry().find(label)->sqlName) +
                                 "` WHERE CLIENT_CODE = 'ACME' FOR UPDATE");
      EXPECT_TRUE(ok) << c.lastError().describe();
      // Set even when the lock failed, or the test would wait for it without end. The expectation
      // above has then already recorded the failure.
      held = true;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      (void)c.rollback();
    });
    while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Shortens the wait for a row lock to one second, for this session only.
    test::exec("SET SESSION innodb_lock_wait_timeout = 1");
    ScriptedEventSource s;
    setEventSource(&s);
    s.answer("Confirm Delete", Button::Yes)
        .answer(
            "The client was not deleted. Another user holds this record; nothing of this work was saved. "
            "Please "
            "try again.",
            Button::Ok);
    ASSERT_EQ(RELATE_CUSTFILE.open(), 0);
    CUSTFILE.CLIENT_CODE = "ACME";
    ASSERT_EQ(ACCESS_CUSTFILE.tryFetch(CUSTFILE.CODE_KEY), 0);
    EXPECT_EQ(deleteClient(), ClientDeleteResult::Declined);
    RELATE_CUSTFILE.close();
    setEventSource(&script);
    // The connection outlives this pass, so the normal lock wait is put back.
    test::exec("SET SESSION innodb_lock_wait_timeout = DEFAULT");
    // Must come before join(), since the thread ends only once it sees the flag.
    release = true;
    other.join();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_TRUE(s.finished());
    // The confirmation and one message, whichever of the six tables held the locked row.
    EXPECT_EQ(s.messages().size(), 2u);
    EXPECT_EQ(left(), (V{"ACME 1 6", "OTHER 1 6"}));
  }
}

}  // namespace
