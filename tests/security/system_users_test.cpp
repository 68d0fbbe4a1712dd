// The system users on the real server: the window's rights, the synchronisation with
// the kit's operators (long logins keep their row, branch and e-mail address), the
// change of a row and GETSYSUSEREMAIL.
#include "services/users/system_users.h"

#include <gtest/gtest.h>

#include "dictionary/library/glo.h"
#include "platform/security/rights.h"
#include "services/users/system_user_edit.h"
#include "services/users/system_user_sync.h"
#include "tests/security/kit_fixture.h"

using namespace vok;
using namespace vok::security;

// Exercises the sysuser table against the kit's operators: each test adds operators through the
// fixture, runs the synchronisation, a change or GETSYSUSEREMAIL, and then reads the rows back
// with plain SQL. The table stores a login cut to 12 characters, so the tests look long logins up
// by their short form. Both tables are emptied before each test, which makes the exact row counts
// meaningful.
static auto* const systemUsersTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("sysusers"));

namespace {

struct Row {
  long long recId;
  std::string name, email, branch;
};

// Gives nullopt both when the query fails and when no row has the login; a NULL name, address or
// branch reads as an empty string.
std::optional<Row> rowOf(const std::string& login) {
  db::Statement st;
  if (!st.run("SELECT REC_ID, NAME, EMAIL_ADDR, BRANCH_ACCESS FROM sysuser WHERE LOGIN = ?", {login}) ||
      !st.fetch())
    return std::nullopt;
  return Row{*st.integer(1), st.text(2).value_or(""), st.text(3).value_or(""), st.text(4).value_or("")};
}

long long rowCount() {
  db::Statement st;
  // A failed query gives -1, which can't be mistaken for an expected count.
  return st.run("SELECT COUNT(*) FROM sysuser") && st.fetch() ? *st.integer(1) : -1;
}

class SystemUsersTest : public test::KitTest {
 protected:
  void SetUp() override {
    test::KitTest::SetUp();
    test::emptyTables({"SYSUSER", "BRANCHES"});
    // These are the two branches that a change of a row can name; other codes count as unknown.
    sql("INSERT INTO branches (BRANCH, COY_NAME) VALUES ('SYD', 'Sydney'), ('MEL', 'Melbourne')");
  }
};

TEST_F(SystemUsersTest, LongLoginKeepsItsRowBranchAndEmailAcrossOpenings) {
  addOperator("dispatch.sydney.night", "pass-word-1", false, "SYD", "night@example.com");
  addOperator("short", "pass-word-2");
  // A row made at that operator's first login, since limited to branch SYD.
  sql("INSERT INTO sysuser (LOGIN, NAME, EMAIL_ADDR, BRANCH_ACCESS) VALUES ('dispatch.syd', 'N', 'n@x.com', "
      "'SYD')");
  sql("INSERT INTO sysuser (LOGIN, NAME) VALUES ('left.company', 'Gone')");
  // The quote in this login checks that the deletion copes with it as a value.
  sql("INSERT INTO sysuser (LOGIN, NAME) VALUES ('Old''Timer', 'Gone too')");
  // Kept to tell a row that stayed from one deleted and added again, which could look the same
  // otherwise.
  long long recId = rowOf("dispatch.syd")->recId;

  users::SyncOutcome first = users::syncSystemUsers(adminHandle);
  EXPECT_EQ(first.deleted, 2);
  EXPECT_EQ(first.added, 2);  // admin and short
  EXPECT_EQ(first.failed, 0);
  // Comparing the full 21-character login with the stored "dispatch.syd" would find no match and
  // replace the row at each opening, so repeated runs must count nothing.
  for (int opening = 0; opening < 3; ++opening) {
    users::SyncOutcome again = users::syncSystemUsers(adminHandle);
    EXPECT_EQ(again.deleted + again.added + again.failed, 0);
  }
  auto kept = rowOf("dispatch.syd");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->recId, recId);
  EXPECT_EQ(kept->branch, "SYD");
  EXPECT_EQ(kept->email, "n@x.com");
  EXPECT_FALSE(rowOf("left.company"));
  // Three rows at the start, two deleted and two added, leave three.
  EXPECT_EQ(rowCount(), 3);
  EXPECT_EQ(rowOf("short")->name, "First Last");
  EXPECT_EQ(rowOf("short")->branch, "");
}

TEST_F(SystemUsersTest, NewRowTakesTheKitsBranchAndNeverWidensIt) {
  addOperator("melbourne.counter", "pass-word-1", false, "MEL", "mc@example.com");
  users::syncSystemUsers(adminHandle);
  auto row = rowOf("melbourne.co");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->branch, "MEL");
  EXPECT_EQ(row->email, "mc@example.com");

  // Without a live login the kit lists nobody, and nothing is deleted.
  users::SyncOutcome none = users::syncSystemUsers(0);
  EXPECT_EQ(none.deleted, 0);
  // The rows of admin and "melbourne.co" remain.
  EXPECT_EQ(rowCount(), 2);
}

TEST_F(SystemUsersTest, ChangeNeedsTheChangeRightAndAKnownBranch) {
  std::uint32_t clerkId = addOperator("clerk", "pass-word-1");
  LoginHandle clerk = login("clerk", "pass-word-1", "TEST").handle;
  users::syncSystemUsers(adminHandle);
  long long recId = rowOf("clerk")->recId;
  std::vector<std::string> sent;
  // The sender holds a reference to the local list, so it has to be removed before this test
  // returns.
  users::setRefreshSender([&](std::string_view l) { sent.emplace_back(l); });

  EXPECT_FALSE(users::sysuserRights(clerk).access);
  ASSERT_EQ(setRights(adminHandle, clerkId, users::kBrowseSysuser, 1u), KitStatus::Ok);
  EXPECT_TRUE(users::sysuserRights(clerk).access);
  // Mask 1 is the access bit alone, so the window opens but the change below is refused.
  EXPECT_FALSE(users::sysuserRights(clerk).change);
  EXPECT_EQ(users::changeSystemUser(clerk, recId, "c@x.com", "SYD"), KitStatus::NotAllowed);
  ASSERT_EQ(setRights(adminHandle, clerkId, users::kBrowseSysuser, 1u | users::kChangeRight), KitStatus::Ok);

  struct Case {
    long long recId;
    const char *email, *branch;
    KitStatus expected;
  } cases[] = {
      {recId, "o'brien@x.com", "SYD", KitStatus::Ok},
      {recId, "o'brien@x.com", "XYZ", KitStatus::Invalid},
      {recId, "o'brien@x.com", "SYDN", KitStatus::Invalid},
      {recId, "o'brien@x.com", "", KitStatus::Ok},
      {999999, "a@b.c", "MEL", KitStatus::NotFound},
  };
  // The order matters: the first case sets SYD and the fourth clears it, which the checks on the
  // stored row rely on. "SYDN" must be refused, not shortened to the known "SYD".
  for (const Case& c : cases)
    EXPECT_EQ(users::changeSystemUser(clerk, c.recId, c.email, c.branch), c.expected);
  EXPECT_EQ(rowOf("clerk")->email, "o'brien@x.com");
  EXPECT_EQ(rowOf("clerk")->branch, "");
  // Two of the five cases succeed, and each sends one refresh; the refused changes send none.
  EXPECT_EQ(sent, (std::vector<std::string>{"|SYSUSER|BRANCHES|", "|SYSUSER|BRANCHES|"}));
  users::setRefreshSender(nullptr);
  EXPECT_EQ(users::sysuserRightNames(), "Access||Change|||||||||||||||||||||||||||||");
}

TEST_F(SystemUsersTest, GetSysuserEmailReadsOrAddsTheLoggedInOperatorsRow) {
  addOperator("perth.depot.manager", "pass-word-1", false, "MEL", "pdm@example.com");
  sql("INSERT INTO sysuser (LOGIN, NAME, EMAIL_ADDR, BRANCH_ACCESS) VALUES ('short', 'S', 's@x.com', 'SYD')");
  struct Case {
    const char *loginId, *name, *email, *branch;
  } cases[] = {
      {"short", "S", "s@x.com", "SYD"},
      {"perth.depot.", "First Last", "pdm@example.com", "MEL"},  // added with the kit's values
      {"perth.depot.", "First Last", "pdm@example.com", "MEL"},  // found again, not added twice
      {"O'Unknown", "Someone", "", ""},
  };
  // GLO carries over from case to case, so the empty values expected for "O'Unknown" also show
  // that the previous operator's address and branch are cleared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loginId);
    GLO.LOGIN_ID = c.loginId;
    GLO.LOGIN_NAME = c.name;
    GETSYSUSEREMAIL();
    EXPECT_EQ(GLO.LOGIN_EMAIL_ADDR.clip(), c.email);
    EXPECT_EQ(GLO.LOGIN_BRANCH.clip(), c.branch);
  }
  // No synchronisation runs here: one row was inserted above, and GETSYSUSEREMAIL added the other
  // two.
  EXPECT_EQ(rowCount(), 3);
  EXPECT_EQ(rowOf("O'Unknown")->name, "Someone");
}

}  // namespace
