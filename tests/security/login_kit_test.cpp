// The login kit on the real server: the first administrator, logins (with quotes, case,
// long logins), the hold after wrong passwords, sessions that only their own process
// can use, expiry, the screen lock, password changes and operator maintenance.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <latch>
#include <thread>
#include <utility>
#include <vector>

#include "platform/security/password_hash.h"
#include "tests/security/kit_fixture.h"

using namespace vok;
using namespace vok::security;

static auto* const loginKitTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("seckit"));

namespace {

// Taken before any test lowers it: what a program hashes with.
const HashCost costAtStart = hashCost();

using LoginKitTest = test::KitTest;

// The most failures any row of the hold counts now.
long long mostFailuresCounted() {
  db::Statement st;
  EXPECT_TRUE(st.run("SELECT COALESCE(MAX(FAILED_LOGINS), 0) FROM secloginfail"));
  return st.fetch() ? st.integer(1).value_or(-1) : -1;
}

// Time passes for the hold: every count is `seconds` older.
void agedBy(long long seconds) {
  auto& c = db::Connection::forThread();
  EXPECT_TRUE(c.execute("UPDATE secloginfail SET LAST_FAILED = LAST_FAILED - ?", {seconds}))
      << c.lastError().describe();
}

TEST_F(LoginKitTest, FirstAdministratorOnlyOnceWithAChosenPasswordStoredAsArgon2id) {
  EXPECT_FALSE(needsFirstAdministrator());
  OperatorDetails other{"boss2", "B", "B", "", "", true, true};
  EXPECT_EQ(createFirstAdministrator(other, "another-password"), KitStatus::AlreadySetUp);

  test::emptyTables({"SECOPERATOR"});
  EXPECT_TRUE(needsFirstAdministrator());
  EXPECT_EQ(createFirstAdministrator(other, "short"), KitStatus::WeakPassword);
  EXPECT_EQ(createFirstAdministrator(other, "another-password"), KitStatus::Ok);
  auto stored = OperatorStore().byLogin("boss2");
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->admin);
  EXPECT_EQ(stored->passHash.rfind("$argon2id$", 0), 0u) << stored->passHash;
  EXPECT_EQ(stored->passHash.find("another-password"), std::string::npos);
  // A program hashes at the interactive costs: 64 MiB, two passes.
  EXPECT_EQ(costAtStart.passes, interactiveHashCost().passes);
  EXPECT_EQ(costAtStart.memory, interactiveHashCost().memory);
  setHashCost(costAtStart);
  std::string programs = hashPassword("another-password");
  EXPECT_EQ(programs.rfind("$argon2id$v=19$m=65536,t=2,", 0), 0u) << programs;
  EXPECT_TRUE(verifyPassword(programs, "another-password"));
  EXPECT_TRUE(hashNeedsRehash(stored->passHash)) << "a hash made at lower costs is made again";
}

TEST_F(LoginKitTest, LoginAnswersByCase) {
  addOperator("O'Brien", "pass-word-1");
  addOperator("a.very.long.login.name", "pass-word-2");
  std::uint32_t gone = addOperator("retired", "pass-word-3");
  sql("UPDATE secoperator SET ACTIVE = '' WHERE ID = ?", {gone});
  struct Case {
    const char* login;
    const char* password;
    KitStatus expected;
    const char* loginId;
  } cases[] = {
      {"O'Brien", "pass-word-1", KitStatus::Ok, "O'Brien"},
      {"o'brien", "pass-word-1", KitStatus::Ok, "O'Brien"},
      {"  O'Brien ", "pass-word-1", KitStatus::Ok, "O'Brien"},
      {"O'Brien", "PASS-WORD-1", KitStatus::BadLogin, ""},
      {"nobody", "pass-word-1", KitStatus::BadLogin, ""},
      {"' OR '1'='1", "x' OR '1'='1", KitStatus::BadLogin, ""},
      {"a.very.long.login.name", "pass-word-2", KitStatus::Ok, "a.very.long."},
      {"retired", "pass-word-3", KitStatus::Inactive, ""},
      {"", "", KitStatus::BadLogin, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.login);
    LoginResult r = login(c.login, c.password, "TEST");
    EXPECT_EQ(r.status, c.expected);
    EXPECT_EQ(r.handle != 0, c.expected == KitStatus::Ok);
    EXPECT_EQ(currentLogin(r.handle), c.loginId);
    if (r.handle) {
      EXPECT_EQ(currentName(r.handle), "First Last");
    }
    logout(r.handle);
  }
}

TEST_F(LoginKitTest, LoginsThatShareTheirFirstTwelveCharactersAreRefused) {
  addOperator("dispatch.north", "pass-word-1");
  OperatorDetails clash{"DISPATCH.NORTHWEST", "X", "Y", "", "", true, false};
  EXPECT_EQ(security::addOperator(adminHandle, clash, "pass-word-2"), KitStatus::Duplicate);
  OperatorDetails same{"Dispatch.North", "X", "Y", "", "", true, false};
  EXPECT_EQ(security::addOperator(adminHandle, same, "pass-word-2"), KitStatus::Duplicate);
  OperatorDetails tooLong{std::string(129, 'x'), "X", "Y", "", "", true, false};
  EXPECT_EQ(security::addOperator(adminHandle, tooLong, "pass-word-2"), KitStatus::Invalid);
}

TEST_F(LoginKitTest, FiveWrongPasswordsHoldTheLoginBackForAMinute) {
  addOperator("clerk", "right-password");
  // A new machine for the clerk, then the same one after he logged in there (its mark).
  for (const char* machine : {"new", "known"}) {
    SCOPED_TRACE(machine);
    for (int i = 0; i < kFailuresBeforeHold; ++i)
      EXPECT_EQ(login("clerk", "wrong", "TEST").status, KitStatus::BadLogin);
    EXPECT_EQ(login("clerk", "right-password", "TEST").status, KitStatus::Throttled);
    agedBy(kHoldSeconds + 1);
    LoginResult r = login("clerk", "right-password", "TEST");
    EXPECT_EQ(r.status, KitStatus::Ok);
    logout(r.handle);
  }
  EXPECT_EQ(security::desktopMarks().size(), 2u) << "the administrator's and the clerk's";
}

TEST_F(LoginKitTest, ParallelWrongGuessesCheckAtMostTheLimit) {
  addOperator("clerk", "right-password");
  constexpr int kGuesses = 16;
  for (const char* name : {"ghost", "clerk"}) {
    SCOPED_TRACE(name);
    test::emptyTables({"SECLOGINFAIL"});  // the machine's count starts again
    std::atomic<int> wrong{0}, held{0}, other{0};
    std::latch start(kGuesses);
    std::vector<std::thread> guessers;
    for (int i = 0; i < kGuesses; ++i)
      guessers.emplace_back([&, i] {
        start.arrive_and_wait();
        switch (login(name, "guess-" + std::to_string(i), "TEST").status) {
          case KitStatus::BadLogin:
            ++wrong;
            break;
          case KitStatus::Throttled:
            ++held;
            break;
          default:
            ++other;
        }
      });
    for (auto& t : guessers) t.join();
    EXPECT_GE(wrong.load(), 1);
    EXPECT_LE(wrong.load(), kFailuresBeforeHold);
    EXPECT_EQ(held.load(), kGuesses - wrong.load());
    EXPECT_EQ(other.load(), 0);
  }
  EXPECT_EQ(login("clerk", "right-password", "TEST").status, KitStatus::Throttled);
}

// Clerks who share one login and log in at the same moment are all let in, more of them
// than the wrong passwords a login may have: a good password is never refused as a
// failure, and its check is not counted once it ends. The hash is slow enough that every
// check begins before the first one ends.
TEST_F(LoginKitTest, SimultaneousRightPasswordsOfOneLoginAreAllTaken) {
  setHashCost({1, interactiveHashCost().memory / 4});
  addOperator("clerk", "right-password");
  constexpr int kClerks = kFailuresBeforeHold + 3;
  std::atomic<int> taken{0}, held{0};
  std::latch start(kClerks);
  std::vector<std::thread> clerks;
  for (int i = 0; i < kClerks; ++i)
    clerks.emplace_back([&] {
      start.arrive_and_wait();
      const LoginResult r = login("clerk", "right-password", "TEST");
      taken += r.status == KitStatus::Ok;
      held += r.status == KitStatus::Throttled;
      logout(r.handle);
    });
  for (auto& t : clerks) t.join();
  EXPECT_EQ(taken.load(), kClerks);
  EXPECT_EQ(held.load(), 0);
  EXPECT_EQ(mostFailuresCounted(), 0);
  // The wrong passwords a login may have are all still there.
  for (int i = 0; i < kFailuresBeforeHold; ++i)
    EXPECT_EQ(login("clerk", "wrong", "TEST").status, KitStatus::BadLogin) << i;
  EXPECT_EQ(login("clerk", "right-password", "TEST").status, KitStatus::Throttled);
}

// An attacker learns nothing from the answers: an unknown login is counted, held back
// and released like a real one, and a wrong password costs a hash check either way.
TEST_F(LoginKitTest, UnknownAndKnownLoginsAnswerAlike) {
  // About the cost: the decoy check must cost what a real one does, so the hash has to
  // outweigh the database's round trips by far; a quarter of the programs' costs does.
  setHashCost({1, interactiveHashCost().memory / 2});
  addOperator("clerk", "right-password");
  // The work the login does on this thread (the hash runs on it), not the time it takes:
  // on a busy machine the wall clock measures the other programs as much as the check.
  using Duration = std::chrono::nanoseconds;
  auto threadTime = [] {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return std::chrono::seconds(ts.tv_sec) + Duration(ts.tv_nsec);
  };
  auto timed = [&threadTime](const char* name, Duration& fastest) {
    const Duration t0 = threadTime();
    KitStatus s = login(name, "wrong-password", "TEST").status;
    fastest = std::min(fastest, threadTime() - t0);
    return s;
  };
  Duration known = Duration::max(), unknown = Duration::max();
  for (int i = 0; i < kFailuresBeforeHold; ++i) {
    EXPECT_EQ(timed("clerk", known), KitStatus::BadLogin) << i;
    EXPECT_EQ(timed("ghost", unknown), KitStatus::BadLogin) << i;
  }
  EXPECT_GT(unknown * 2, known) << "an unknown login must cost a password check too";
  for (const char* name : {"clerk", "ghost"}) {
    SCOPED_TRACE(name);
    LoginResult r = login(name, "right-password", "TEST");
    EXPECT_EQ(r.status, KitStatus::Throttled);
    EXPECT_STREQ(statusText(r.status), "too many wrong passwords, try again in a minute");
  }
  // A minute on, one failure has faded: each gets one more try and is held back again
  // after it.
  agedBy(kHoldSeconds + 1);
  for (const char* name : {"clerk", "ghost"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(login(name, "wrong-password", "TEST").status, KitStatus::BadLogin);
    EXPECT_EQ(login(name, "wrong-password", "TEST").status, KitStatus::Throttled);
  }
  // Once every failure has faded, all the tries are there again.
  agedBy(kFailuresBeforeHold * kHoldSeconds);
  for (const char* name : {"clerk", "ghost"})
    for (int i = 0; i < kFailuresBeforeHold; ++i)
      EXPECT_EQ(login(name, "wrong-password", "TEST").status, KitStatus::BadLogin) << name << i;
}

// A stranger at another machine who knows a login name holds back only his own machine;
// guesses from many machines meet the login's own ceiling, which holds back every machine
// the operator has not logged in from, never one he has (it carries his mark).
TEST_F(LoginKitTest, GuessesAreHeldBackPerMachineUnderACeilingOfTheLogin) {
  addOperator("clerk", "right-password");
  auto guessFrom = [](const std::string& machine, const std::string& mark = {}) {
    CheckInFlight check;  // ends as a failure: the guess was wrong
    return grantPasswordCheck({"clerk", machine, mark}, check);
  };
  for (int i = 0; i < 3 * kFailuresBeforeHold; ++i)
    EXPECT_EQ(guessFrom("stranger-pc"), i < kFailuresBeforeHold ? CheckGrant::Granted : CheckGrant::HeldBack)
        << i;
  LoginResult r = login("clerk", "right-password", "TEST");
  EXPECT_EQ(r.status, KitStatus::Ok) << "a stranger elsewhere never keeps the login's users out";
  logout(r.handle);
  EXPECT_EQ(guessFrom("stranger-pc"), CheckGrant::HeldBack)
      << "a good password elsewhere frees no other machine";

  // Each machine has its own few guesses until the login's ceiling is reached (the
  // stranger's count: a good password forgets no one else's failures).
  int granted = kFailuresBeforeHold;
  for (int m = 0; granted < kFailuresOfOneLogin; ++m) {
    ASSERT_LT(m, kFailuresOfOneLogin) << "the ceiling was never reached";
    for (int i = 0; i <= kFailuresBeforeHold; ++i)
      granted += guessFrom("pc-" + std::to_string(m)) == CheckGrant::Granted;
  }
  EXPECT_EQ(granted, kFailuresOfOneLogin);
  EXPECT_EQ(guessFrom("yet-another-pc"), CheckGrant::HeldBack);

  // The stranger keeps it there with a guess a minute, for longer than the ceiling's
  // hold; the clerk at his own machine, which carries his mark, always gets in; a machine
  // without it, or with a mark that is not his, does not.
  const std::string good = newMark("clerk");
  std::string forged = good;
  forged.back() = forged.back() == '0' ? '1' : '0';
  for (int minute = 0; minute < 3; ++minute) {
    SCOPED_TRACE(minute);
    agedBy(kHoldSeconds + 1);
    EXPECT_EQ(guessFrom("pc-" + std::to_string(100 + minute)), CheckGrant::Granted);
    EXPECT_EQ(guessFrom("pc-" + std::to_string(200 + minute)), CheckGrant::HeldBack);
    r = login("clerk", "right-password", "TEST");
    EXPECT_EQ(r.status, KitStatus::Ok);
    logout(r.handle);
    for (const std::string& mark : {std::string(), newMark("admin"), forged}) {
      CheckInFlight check;
      EXPECT_EQ(grantPasswordCheck({"clerk", "clerk-pc", mark}, check), CheckGrant::HeldBack) << mark;
    }
    CheckInFlight check;
    EXPECT_EQ(grantPasswordCheck({"clerk", "clerk-pc", good}, check), CheckGrant::Granted);
    check.passed();
  }
}

// A password typed into the login box, on a known login's or as an unknown name, is never
// kept where the counts of the hold can be read: a name that is no user is counted under
// the machine alone. Nothing keys the counts, so no setting lifts a hold.
TEST_F(LoginKitTest, ASecretTypedAsTheLoginCannotBeReadBackFromTheCounts) {
  addOperator("clerk", "right-password");
  const std::string secret = "adminAdmin#2026";
  auto rowsKept = [] {
    db::Statement st;
    EXPECT_TRUE(st.run("SELECT COUNT(*) FROM secloginfail"));
    return st.fetch() ? st.integer(1).value_or(-1) : -1;
  };
  const std::string another = "otherSecret#77";
  EXPECT_EQ(login("clerk", secret, "TEST").status, KitStatus::BadLogin);
  EXPECT_EQ(login(secret, "clerk", "TEST").status, KitStatus::BadLogin);
  const long long kept = rowsKept();
  EXPECT_EQ(login("  " + another + " ", "", "TEST").status, KitStatus::BadLogin);
  EXPECT_EQ(rowsKept(), kept) << "no row of its own for a name that is no user";
  db::Statement st;
  ASSERT_TRUE(st.run("SELECT * FROM secloginfail"));
  const int columns = st.columnCount();
  ASSERT_GE(columns, 3);
  int rows = 0;
  auto lower = [](std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  while (st.fetch()) {
    ++rows;
    for (int c = 1; c <= columns; ++c) {
      const std::string value = lower(st.text(c).value_or(""));
      EXPECT_EQ(value.find(lower(secret)), std::string::npos) << st.columnName(c) << ": " << value;
      EXPECT_EQ(value.find("admin#"), std::string::npos) << st.columnName(c) << ": " << value;
      EXPECT_EQ(value.find(lower(another)), std::string::npos) << st.columnName(c) << ": " << value;
    }
  }
  st.closeCursor();
  EXPECT_GE(rows, 2) << "the failures are counted all the same";
  // Counted all the same: the names that are no user (two wrong so far) are held back at
  // the machine after their five, and then every name there is, a user's too.
  for (int i = 2; i < kFailuresBeforeHold; ++i)
    EXPECT_EQ(login(secret, "x", "TEST").status, KitStatus::BadLogin);
  EXPECT_EQ(login(another, "x", "TEST").status, KitStatus::Throttled);
  EXPECT_EQ(login("clerk", "right-password", "TEST").status, KitStatus::Throttled);
  // A settings window that changes or blanks a secret lifts no hold.
  sql("UPDATE systable SET VARIABLEVALUE = '' WHERE VARIABLENAME LIKE '%Secret%'");
  sql("INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES ('Login Hold Secret', 'chosen') "
      "ON DUPLICATE KEY UPDATE VARIABLEVALUE = 'chosen'");
  EXPECT_EQ(login("clerk", "right-password", "TEST").status, KitStatus::Throttled);
}

// However many rows the counts hold, a check reads a few: the clearing of faded rows goes
// by the time's index, a few of the oldest at a time, and the counts by their names.
TEST_F(LoginKitTest, ACheckReadsAFewRowsWhateverTheTableHolds) {
  addOperator("clerk", "right-password");
  // Rows of 200,000 addresses, recent and faded, as a crowd of guessers leaves them.
  constexpr long long kRows = 200000;
  sql("INSERT INTO secloginfail (LOGIN, FAILED_LOGINS, LAST_FAILED) "
      "SELECT SHA2(CONCAT('address\n10.', seq), 256), 3, "
      "UNIX_TIMESTAMP() - IF(seq % 2 = 0, 10, ?) FROM seq_1_to_" +
          std::to_string(kRows),
      {kFailuresForgottenSeconds + 10});
  // The rows this connection's statements have read (the asking statement's own
  // reading is the same each time, and is taken off).
  auto counter = [] {
    db::Statement st;
    EXPECT_TRUE(
        st.run("SELECT SUM(VARIABLE_VALUE) FROM information_schema.SESSION_STATUS WHERE "
               "VARIABLE_NAME LIKE 'HANDLER_READ%'"));
    return st.fetch() ? st.integer(1).value_or(-1) : -1;
  };
  const long long asking = [&] {
    const long long first = counter();
    return counter() - first;
  }();
  auto rowsRead = [&, last = 0LL]() mutable {
    const long long now = counter();
    const long long was = std::exchange(last, now);
    return was == 0 ? 0 : now - was - asking;
  };
  auto rowsLeft = [] {
    db::Statement st;
    EXPECT_TRUE(st.run("SELECT COUNT(*) FROM secloginfail"));
    return st.fetch() ? st.integer(1).value_or(-1) : -1;
  };
  for (const std::string& user : {std::string("clerk"), std::string()}) {
    SCOPED_TRACE(user);
    const long long before = rowsLeft();
    rowsRead();
    {
      CheckInFlight check;
      ASSERT_EQ(grantPasswordCheck({user, "192.0.2.1", {}}, check), CheckGrant::Granted);
    }
    EXPECT_LT(rowsRead(), 100);
    EXPECT_GE(before - rowsLeft(), 1) << "faded rows go";
  }
  EXPECT_EQ(login("clerk", "right-password", "TEST").status, KitStatus::Ok);
}

TEST_F(LoginKitTest, ASessionLivesOnlyInItsProcessUntilLogoutOrExpiry) {
  addOperator("clerk", "right-password");
  LoginHandle h = login("clerk", "right-password", "TEST").handle;
  ASSERT_NE(h, 0);
  EXPECT_TRUE(keepAlive(h));

  // A session row of another process: its handle is known here, its token is not.
  LoginHandle foreign = h == 77 ? 78 : 77;
  sql("INSERT INTO secsession (HANDLE, TOKEN, OPERATOR_ID, LAST_SEEN) SELECT ?, 'abc', ID, UNIX_TIMESTAMP() "
      "FROM secoperator WHERE LOGIN = 'admin'",
      {foreign});
  EXPECT_EQ(currentLogin(foreign), "");
  EXPECT_FALSE(keepAlive(foreign));
  EXPECT_EQ(currentlyLoggedIn(h).size(), 3u);  // admin, clerk and the other process

  sql("UPDATE secsession SET LAST_SEEN = LAST_SEEN - 700 WHERE HANDLE = ?", {h});
  EXPECT_FALSE(keepAlive(h));
  EXPECT_EQ(currentLogin(h), "");

  LoginHandle again = login("clerk", "right-password", "TEST").handle;
  EXPECT_EQ(currentLogin(again), "clerk");
  logout(again);
  EXPECT_EQ(currentLogin(again), "");
  EXPECT_FALSE(callerOf(0));

  // An operator made inactive loses its live session at the next call.
  LoginHandle third = login("clerk", "right-password", "TEST").handle;
  sql("UPDATE secoperator SET ACTIVE = '' WHERE LOGIN = 'clerk'");
  EXPECT_FALSE(callerOf(third));
}

TEST_F(LoginKitTest, LockedScreenNeedsThePasswordAgain) {
  addOperator("clerk", "right-password");
  LoginHandle h = login("clerk", "right-password", "TEST").handle;
  ASSERT_EQ(lockScreen(h), KitStatus::Ok);
  EXPECT_TRUE(isLocked(h));
  EXPECT_FALSE(callerOf(h));
  EXPECT_EQ(currentName(h), "First Last");  // the lock screen names who is locked out
  EXPECT_EQ(unlockScreen(h, "wrong"), KitStatus::BadLogin);
  EXPECT_TRUE(isLocked(h));
  EXPECT_EQ(unlockScreen(h, "right-password"), KitStatus::Ok);
  EXPECT_FALSE(isLocked(h));
  EXPECT_TRUE(callerOf(h));
}

TEST_F(LoginKitTest, PasswordChangeByCase) {
  addOperator("clerk", "right-password");
  LoginHandle h = login("clerk", "right-password", "TEST").handle;
  struct Case {
    const char *oldPw, *newPw, *confirm;
    KitStatus expected;
  } cases[] = {
      {"wrong", "new-password", "new-password", KitStatus::BadLogin},
      {"right-password", "new-password", "new-passwort", KitStatus::Mismatch},
      {"right-password", "short", "short", KitStatus::WeakPassword},
      {"right-password", "        ", "        ", KitStatus::WeakPassword},
      {"right-password", "new-password", "new-password", KitStatus::Ok},
  };
  for (const Case& c : cases)
    EXPECT_EQ(changePassword(h, c.oldPw, c.newPw, c.confirm), c.expected) << c.newPw;
  EXPECT_EQ(login("clerk", "right-password", "TEST").status, KitStatus::BadLogin);
  EXPECT_EQ(login("clerk", "new-password", "TEST").status, KitStatus::Ok);
  EXPECT_EQ(changePassword(0, "new-password", "x-password", "x-password"), KitStatus::NoSession);
}

TEST_F(LoginKitTest, OnlyAdministratorsMaintainOperatorsAndOneAlwaysStays) {
  std::uint32_t clerkId = addOperator("clerk", "right-password");
  LoginHandle clerk = login("clerk", "right-password", "TEST").handle;
  OperatorDetails d{"intruder", "I", "N", "", "", true, true};
  EXPECT_EQ(security::addOperator(clerk, d, "pass-word-9"), KitStatus::NotAllowed);
  EXPECT_EQ(resetPassword(clerk, clerkId, "pass-word-9"), KitStatus::NotAllowed);
  EXPECT_TRUE(listOperators(clerk).empty());

  auto listed = listOperators(adminHandle);
  ASSERT_EQ(listed.size(), 2u);
  for (const auto& o : listed) EXPECT_TRUE(o.passHash.empty());

  std::uint32_t adminId = OperatorStore().byLogin("admin")->id;
  OperatorDetails demoted{"admin", "Ada", "Admin", "", "", true, false};
  EXPECT_EQ(changeOperator(adminHandle, adminId, demoted), KitStatus::LastAdministrator);
  EXPECT_EQ(deleteOperator(adminHandle, adminId), KitStatus::LastAdministrator);

  EXPECT_EQ(resetPassword(adminHandle, clerkId, "reset-password"), KitStatus::Ok);
  EXPECT_EQ(login("clerk", "reset-password", "TEST").status, KitStatus::Ok);
  EXPECT_EQ(deleteOperator(adminHandle, clerkId), KitStatus::Ok);
  EXPECT_FALSE(callerOf(clerk));  // its sessions went with it
  EXPECT_EQ(login("clerk", "reset-password", "TEST").status, KitStatus::BadLogin);
}

}  // namespace
