// The typed row queries: conditions and order by record members, values always bound,
// reads that clear their record when no row is left, updates and deletes by condition.
#include "platform/table/row_query.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "dictionary/reads/custfile.h"
#include "dictionary/reads/inv.h"
#include "platform/db/work.h"
#include "tests/support/dictionary_db.h"

using namespace vok;
using R = dict::CUSTFILE_Record;

// Checks the typed queries on CUSTFILE against four known clients. Tests that read rows begin with
// storeQueryClients, because others update and delete them. A query is built from Where
// conditions, order and limit on a Rows object, and codesOf reads it to its end and returns the
// client codes for comparison. Changes go through updateWhere and deleteWhere, alone or as steps
// of a db::Work. The concepts at the end are checked at compile time and need no database.
static auto* const rowQueryTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("dict_query"));

namespace {

// The rows are chosen for their edges: BETA has no date and a credit limit of 0, two clients share
// NSW, and DELTA's name contains quotes and SQL text. The doubled quotes in the literal are stored
// as single ones.
void storeQueryClients() {
  test::emptyTables({"CUSTFILE"});
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(
      c.execute("INSERT INTO custfile (CLIENT_CODE, NAME, STATE, ID, CREDIT_LIMIT, JOB_DISC, CREATED) VALUES "
                "('ACME', 'ACME PTY LTD', 'NSW', 7, 5000, 2.50, '2026-03-01'), "
                "('BETA', 'BETA TRADING', 'VIC', 8, 0, 0, NULL), "
                "('GAMMA', 'GAMMA & SONS', 'NSW', 9, 12000, 10.25, '2026-06-30'), "
                "('DELTA', 'O''BRIEN''S; DROP TABLE custfile', 'QLD', 10, 700, 1.00, '2025-12-31')"))
      << c.lastError().describe();
}

std::vector<std::string> codesOf(table::Rows<R>& rows) {
  std::vector<std::string> codes;
  R client;
  while (rows.next(client)) codes.push_back(client.CLIENT_CODE.clip());
  // next returns false at the end of the rows and also on an error, so a failed read would
  // otherwise look like a short result.
  EXPECT_FALSE(rows.failed()) << rows.error().describe();
  EXPECT_EQ(client.NAME.clip(), "");  // the end of the rows leaves nothing of the last one
  return codes;
}

using Codes = std::vector<std::string>;

}  // namespace

TEST(RowQuery, ConditionsPickTheRowsInTheOrderAsked) {
  storeQueryClients();
  // The cases fix the limits of each condition. DELTA's credit limit is exactly 700, so lt 700
  // finds BETA alone and le 700 finds both. An empty Where picks every row, while an empty in list
  // or anyOf picks none. Of the IDs 7 to 10, only 10 begins with 1.
  struct Case {
    const char* what;
    table::Where<R> where;
    Codes codes;
  } cases[] = {
      {"every row", {}, {"ACME", "BETA", "DELTA", "GAMMA"}},
      {"eq text", table::eq(&R::STATE, "NSW"), {"ACME", "GAMMA"}},
      {"eq ignores case as the column does", table::eq(&R::CLIENT_CODE, "beta"), {"BETA"}},
      {"ne", table::ne(&R::STATE, "NSW"), {"BETA", "DELTA"}},
      // Not equal on a nullable date is SQL's <>: a row without a date is not picked by a
      // date given, only by the form that names it.
      {"ne date leaves the rows without one",
       table::ne(&R::CREATED, Date::fromSql("2026-03-01")),
       {"DELTA", "GAMMA"}},
      {"neOrNull date takes them too",
       table::neOrNull(&R::CREATED, Date::fromSql("2026-03-01")),
       {"BETA", "DELTA", "GAMMA"}},
      {"ne an empty date: the rows with one", table::ne(&R::CREATED, Date()), {"ACME", "DELTA", "GAMMA"}},
      {"ne with eq",
       table::ne(&R::CREATED, Date::fromSql("2026-03-01")) && table::eq(&R::STATE, "NSW"),
       {"GAMMA"}},
      {"lt number", table::lt(&R::CREDIT_LIMIT, 700), {"BETA"}},
      {"le number", table::le(&R::CREDIT_LIMIT, 700), {"BETA", "DELTA"}},
      {"gt decimal", table::gt(&R::JOB_DISC, Decimal::parse("2.5").value()), {"GAMMA"}},
      {"ge decimal", table::ge(&R::JOB_DISC, Decimal::parse("2.5").value()), {"ACME", "GAMMA"}},
      {"ge date", table::ge(&R::CREATED, Date::fromSql("2026-01-01")), {"ACME", "GAMMA"}},
      {"empty date is null", table::isNull(&R::CREATED), {"BETA"}},
      {"not null", table::notNull(&R::CREATED), {"ACME", "DELTA", "GAMMA"}},
      {"eq an empty date", table::eq(&R::CREATED, Date()), {"BETA"}},
      {"in", table::in(&R::CLIENT_CODE, {"GAMMA", "ACME", "NONE"}), {"ACME", "GAMMA"}},
      {"in nothing", table::in(&R::CLIENT_CODE, std::vector<std::string>{}), {}},
      {"and", table::eq(&R::STATE, "NSW") && table::gt(&R::CREDIT_LIMIT, 5000), {"GAMMA"}},
      {"longer than the field matches nothing", table::eq(&R::CLIENT_CODE, "ACMEACMEACME"), {}},
      {"a value with quotes stays a value", table::eq(&R::NAME, "O'BRIEN'S; DROP TABLE custfile"), {"DELTA"}},
      {"no such row", table::eq(&R::NAME, "' OR '1'='1"), {}},
      {"any of, each alternative an and",
       table::anyOf(
           {table::eq(&R::STATE, "VIC"), table::lt(&R::CREDIT_LIMIT, 1000) && table::eq(&R::STATE, "QLD")}),
       {"BETA", "DELTA"}},
      {"any of, across a date without a value",
       table::anyOf({table::isNull(&R::CREATED), table::gt(&R::CREDIT_LIMIT, 10000)}),
       {"BETA", "GAMMA"}},
      {"any of, and another condition",
       table::eq(&R::STATE, "NSW") &&
           table::anyOf({table::isNull(&R::CREATED), table::gt(&R::CREDIT_LIMIT, 10000)}),
       {"GAMMA"}},
      {"any of nothing", table::anyOf(std::vector<table::Where<R>>{}), {}},
      {"any of an empty alternative: every row",
       table::anyOf({table::Where<R>{}, table::eq(&R::STATE, "VIC")}),
       {"ACME", "BETA", "DELTA", "GAMMA"}},
      {"a number begins with its digits", table::startsWith(&R::ID, "1"), {"DELTA"}},
      {"a number is its digits", table::startsWith(&R::ID, "8"), {"BETA"}},
      {"a number never begins with a letter", table::startsWith(&R::ID, "x"), {}},
      {"a number never begins with a zero", table::startsWith(&R::ID, "0"), {}},
      {"text begins with its own %", table::startsWith(&R::NAME, "%"), {}},
  };
  for (const auto& c : cases) {
    table::Rows<R> rows;
    // Ordering by the code makes the result comparable as a list, since SQL promises no order
    // without it.
    rows.where(c.where).orderBy(&R::CLIENT_CODE);
    EXPECT_EQ(codesOf(rows), c.codes) << c.what << ": " << rows.sql();
  }
  table::Rows<R> all;
  EXPECT_EQ(all.count(), 4);  // the quoted value dropped nothing
}

TEST(RowQuery, NumbersBeginningWithDigitsAreRanges) {
  using Ranges = std::vector<std::pair<long long, long long>>;
  // The digits stand for themselves and for every longer number that starts with them, with one
  // range for each added digit, cut at highest. For 327 up to 32767 these are 327 alone, 3270 to
  // 3279, and 32700 to 32767 instead of 32799. For 4 up to 255, 400 is already too high. Text that
  // no number is written as, such as 07 or 1a, gives no range.
  struct Case {
    const char* digits;
    long long highest;
    Ranges ranges;
  } cases[] = {
      {"1", 32767, {{1, 1}, {10, 19}, {100, 199}, {1000, 1999}, {10000, 19999}}},
      {"3", 32767, {{3, 3}, {30, 39}, {300, 399}, {3000, 3999}, {30000, 32767}}},
      {"327", 32767, {{327, 327}, {3270, 3279}, {32700, 32767}}},
      {"4", 255, {{4, 4}, {40, 49}}},
      {"99999", 32767, {}},
      {"0", 32767, {{0, 0}}},
      {"07", 32767, {}},
      {"1a", 32767, {}},
      {"-1", 32767, {}},
      {"", 32767, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(table::query_detail::numbersBeginning(c.digits, c.highest), c.ranges) << c.digits;
}

TEST(RowQuery, OrdersByMembersAndKeysAndLimits) {
  storeQueryClients();
  table::Rows<R> byState;
  // A second orderBy adds to the first. VIC, QLD and NSW come in falling order, and within NSW the
  // limit of 12000 puts GAMMA before ACME.
  byState.orderBy(&R::STATE, table::Descending).orderBy(&R::CREDIT_LIMIT, table::Descending);
  EXPECT_EQ(codesOf(byState), (Codes{"BETA", "DELTA", "GAMMA", "ACME"}));

  table::Rows<R> byNameKey;
  // The key sorts by name and not by code: DELTA comes first because its name begins with O.
  byNameKey.orderBy(R::NAME_KEY, table::Descending).limit(2);
  EXPECT_EQ(codesOf(byNameKey), (Codes{"DELTA", "GAMMA"}));
}

TEST(RowQuery, FirstCountExistsAndSum) {
  storeQueryClients();
  R client;
  // An old value in the record shows whether a read really replaces or clears it.
  client.NAME = "left from before";
  table::Rows<R> nsw;
  nsw.where(table::eq(&R::STATE, "NSW")).orderBy(&R::CREDIT_LIMIT, table::Descending);
  table::RowRead read = nsw.first(client);
  EXPECT_TRUE(read.found);
  EXPECT_EQ(client.CLIENT_CODE.clip(), "GAMMA");
  EXPECT_EQ(client.JOB_DISC.toSql(), "10.25");
  EXPECT_EQ(client.CREATED.toSql(), "2026-06-30");
  EXPECT_EQ(nsw.count(), 2);
  EXPECT_TRUE(nsw.exists().found);
  // 5000 + 12000 for the two NSW clients; their discounts 2.50 and 10.25 make the 12.75 below.
  EXPECT_EQ(nsw.sum(&R::CREDIT_LIMIT).value().toString(), "17000");
  EXPECT_EQ(nsw.sum(&R::JOB_DISC).value().toString(), "12.75");

  table::Rows<R> none;
  none.where(table::eq(&R::STATE, "WA"));
  read = none.first(client);
  EXPECT_FALSE(read.found);
  // found and failed are separate, so a caller can tell a missing row from a statement that went
  // wrong.
  EXPECT_FALSE(read.failed);
  EXPECT_EQ(client.CLIENT_CODE.clip(), "");  // no earlier row stays in the record
  EXPECT_EQ(client.CREDIT_LIMIT, 0);
  EXPECT_EQ(none.count(), 0);
  EXPECT_FALSE(none.exists().found);
  // SQL's SUM over no rows is NULL; here it arrives as zero.
  EXPECT_TRUE(none.sum(&R::JOB_DISC).value().isZero());
}

TEST(RowQuery, NestedReadingsOfOneQueryKeepTheirOwnCursors) {
  storeQueryClients();
  int pairs = 0;
  table::Rows<R> outer;
  outer.where(table::eq(&R::STATE, "NSW"));
  R a;
  while (outer.next(a)) {
    table::Rows<R> inner;
    // Both queries have identical text, so a cursor shared by text would let the inner loop use up
    // the outer one's rows. Two outer rows times two inner rows give the 4 pairs.
    inner.where(table::eq(&R::STATE, "NSW"));  // the same text, read inside the loop
    R b;
    while (inner.next(b)) ++pairs;
    // Statements run between rows do not end the outer reading.
    EXPECT_TRUE(table::Rows<R>().where(table::eq(&R::CLIENT_CODE, a.CLIENT_CODE)).exists().found);
  }
  EXPECT_EQ(pairs, 4);
}

// Two workers taking rows off one table: while this thread's work holds two rows, a
// locking read that skips held rows takes the other two at once on another connection
// (a plain locking read would wait for the holder's commit instead).
TEST(RowQuery, ALockingReadThatSkipsHeldRowsTakesTheOthers) {
  storeQueryClients();
  // The row locks taken below last until this work finishes, so it has to stay open while the
  // other thread reads.
  db::Work holder;
  ASSERT_TRUE(holder.ok());
  table::Rows<R> held;
  held.where(table::in(&R::CLIENT_CODE, {"ACME", "GAMMA"})).orderBy(&R::CLIENT_CODE).forUpdate();
  ASSERT_EQ(codesOf(held), (Codes{"ACME", "GAMMA"}));

  Codes taken;
  std::string sql;
  // Each thread has its own connection, and row locks only keep out other connections.
  std::thread other([&] {
    db::Work work;
    ASSERT_TRUE(work.ok());
    table::Rows<R> rows;
    rows.orderBy(&R::CLIENT_CODE).forUpdateSkipLocked();
    taken = codesOf(rows);
    sql = rows.sql();
    (void)work.finish();
  });
  // Joining before holder.finish() ensures that the other read happened while ACME and GAMMA were
  // still held. It also makes taken and sql ready to read.
  other.join();
  EXPECT_EQ(taken, (Codes{"BETA", "DELTA"}));
  EXPECT_NE(sql.find(" FOR UPDATE SKIP LOCKED"), std::string::npos) << sql;
  ASSERT_TRUE(holder.finish());

  // Once the holder's work ended, nothing is passed over.
  table::Rows<R> all;
  all.orderBy(&R::CLIENT_CODE).forUpdateSkipLocked();
  EXPECT_EQ(codesOf(all), (Codes{"ACME", "BETA", "DELTA", "GAMMA"}));
}

TEST(RowQuery, UpdatesAndDeletesCountTheRowsTheyChanged) {
  storeQueryClients();
  table::Changed changed = table::updateWhere<R>(
      {table::set(&R::TERMS, 30), table::set(&R::NAME, "NEW'S NAME")}, table::eq(&R::STATE, "NSW"));
  EXPECT_TRUE(changed.done);
  EXPECT_EQ(changed.rows, 2);
  table::Rows<R> renamed;
  renamed.where(table::eq(&R::NAME, "NEW'S NAME") && table::eq(&R::TERMS, 30));
  EXPECT_EQ(renamed.count(), 2);

  changed = table::updateWhere<R>({table::set(&R::TERMS, 45)}, table::eq(&R::STATE, "TAS"));
  // Matching no row is still a change that was done; only the row count tells the difference.
  EXPECT_TRUE(changed.done);
  EXPECT_EQ(changed.rows, 0);

  // A text longer than the field is stored cut to the field, as a record stores it.
  changed = table::updateWhere<R>({table::set(&R::CLIENT_CODE, "BETA-LONGER-CODE")}, table::eq(&R::ID, 8));
  EXPECT_EQ(changed.rows, 1);
  R beta;
  // The field holds 10 characters, so BETA-LONGER-CODE is stored as BETA-LONGE. In a condition a
  // value that is too long is not cut and matches nothing.
  ASSERT_TRUE(dict::readRow(beta, "BETA-LONGE").found);

  changed = table::deleteWhere(table::lt(&R::CREDIT_LIMIT, 1000));
  EXPECT_TRUE(changed.done);
  EXPECT_EQ(changed.rows, 2);  // BETA (0) and DELTA (700)
  EXPECT_EQ(table::Rows<R>().count(), 2);
  EXPECT_EQ(table::deleteWhere(table::eq(&R::CLIENT_CODE, "NONE")).rows, 0);

  // Every row only by a condition: an empty one is a mistake of the caller.
  EXPECT_THROW(table::deleteWhere(table::Where<R>{}), std::invalid_argument);
  // The empty braces are an empty Where, which in a read would mean every row.
  EXPECT_THROW(table::updateWhere<R>({table::set(&R::TERMS, 1)}, {}), std::invalid_argument);
}

TEST(RowQuery, AFailedChangeStopsTheWorkWithItsStatement) {
  storeQueryClients();
  auto& c = db::Connection::forThread();
  // A temporary table hides the permanent one only on its own connection. It has no STATE column,
  // so the delete in the work fails.
  ASSERT_TRUE(c.execute("CREATE TEMPORARY TABLE custfile (CLIENT_CODE INT)"));  // hides the real one
  const db::Outcome o = db::runWork([](db::Work& work) {
    // step returns false when its change failed, and the work's code must then return; the outcome
    // carries the failed statement.
    if (!work.step(table::deleteWhere(table::eq(&R::STATE, "NSW")))) return;
    ADD_FAILURE() << "the work went on after a failed step";
  });
  // Dropped before counting, or the count would read the temporary table.
  ASSERT_TRUE(c.execute("DROP TEMPORARY TABLE custfile"));
  EXPECT_FALSE(o.done);
  // The operator <=> is MySQL's equality that also matches NULL with NULL, which lets eq with an
  // empty date find rows without one. The ? shows that the value is bound.
  EXPECT_NE(o.statement.find("DELETE FROM `custfile` WHERE `STATE` <=> ?"), std::string::npos) << o.statement;
  EXPECT_EQ(table::Rows<R>().count(), 4);  // nothing was deleted

  const db::Outcome done = db::runWork([](db::Work& work) {
    work.step(table::deleteWhere(table::eq(&R::STATE, "NSW")));
    work.step(table::updateWhere<R>({table::set(&R::STATE, "SA")}, table::eq(&R::STATE, "VIC")));
  });
  EXPECT_TRUE(done.done);
  EXPECT_EQ(table::Rows<R>().where(table::eq(&R::STATE, "SA")).count(), 1);
  // The two NSW clients are gone; BETA, now in SA, and DELTA remain.
  EXPECT_EQ(table::Rows<R>().count(), 2);
}

// A condition or a value on a member of another table's record does not compile.
template <class Query, class Conditions>
concept TakesConditions = requires(Query q, Conditions w) {
  // Inside a requires expression the call is only checked for validity and never run.
  q.where(w);
};
static_assert(TakesConditions<table::Rows<R>, table::Where<R>>);
// The mismatch has to show in the declaration of where. An error inside its body would not make
// the concept false.
static_assert(!TakesConditions<table::Rows<R>, table::Where<dict::INV_Record>>);
template <class Record, class Member>
concept OrdersBy = requires(table::Rows<Record> q, Member m) {
  q.orderBy(m);
};
static_assert(OrdersBy<R, decltype(&R::NAME)>);
static_assert(!OrdersBy<R, decltype(&dict::INV_Record::JOB_NO)>);
template <class Record, class Conditions>
concept Deletes = requires(Conditions w) {
  // Record is named explicitly; left to deduction, it could follow the condition's own record type
  // and the call would be accepted.
  table::deleteWhere<Record>(w);
};
static_assert(!Deletes<R, table::Where<dict::INV_Record>>);
