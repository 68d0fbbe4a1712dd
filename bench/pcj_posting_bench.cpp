// Posts receipts, each allocated to three statements, through the posting engine, and
// runs the same writes as bare SQL (the client held, the claims read, three lines, three
// statements, the client's balances and the entry, in one transaction) beside it.
//   build-release/bench/bench_pcj_posting [postings]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "accounts/receivables/posting.h"
#include "accounts/receivables/receivables_check.h"
#include "bench/bench_sql.h"
#include "platform/core/heap_tuning.h"
#include "platform/db/statement.h"
#include "platform/table/schema.h"
#include "tests/support/test_db.h"

using namespace vok;
using Clock = std::chrono::steady_clock;

namespace {

using bench::exec;

// Client ACME on weekly periods and three statements of 30.00 for each posting (dated a
// day apart from 2000-01-01, all in period 13), every one claimed for 10.00 by the
// posting `first` + its number / 3.
bool fixture(const char* client, int postings, std::uint32_t first) {
  // Three claims of 10.00 make 30.00 a posting, so 2000 postings open the client at 60000.00, the
  // sum of the statements inserted below. The balance and the statements must agree, because every
  // posting takes 30.00 off both.
  const double total = 30.0 * postings;
  bool ok = exec("INSERT INTO custfile (CLIENT_CODE, BILLING_PER, PER_BAL13, TOTAL_OS) VALUES (?, 'W', ?, ?)",
                 {client, total, total});
  // One transaction holds all the inserts, 6000 of them at the default count, instead of a commit
  // for each row.
  auto& c = db::Connection::forThread();
  c.begin();
  // Integer division groups the statements by three: s = 0, 1, 2 carry record number `first`, and
  // s = 3, 4, 5 carry `first` + 1.
  for (int s = 0; s < 3 * postings && ok; ++s)
    ok = exec(
        "INSERT INTO stmnt (CLIENT_CODE, STMNT_DATE, STMNT_NO, STMNT_AMT, STMNT_AMT_OS, PCJ_REC_NO, "
        "PCJ_AMT_APPLIED) "
        "VALUES (?, DATE_ADD('2000-01-01', INTERVAL ? DAY), ?, 10.00, 10.00, ?, 10.00)",
        {client, s, s + 1, static_cast<long long>(first + static_cast<std::uint32_t>(s / 3))});
  // The commit stands before `ok` so that the transaction is ended even after a failed insert,
  // which still makes the result false.
  return c.commit() && ok;
}

// The six statements are prepared once and reused by every run, so preparing them stays outside
// the timed blocks.
struct Bare {
  db::Statement client, claims, line, statement, balances, entry;
  Bare() {
    client.prepare(
        "SELECT BILLING_PER, LAST_CASH_DATE, LAST_CASH_AMT FROM custfile WHERE CLIENT_CODE = ? FOR UPDATE");
    claims.prepare(
        "SELECT STMNT_DATE, STMNT_AMT, GST_CHARGES, PCJ_AMT_APPLIED FROM stmnt WHERE PCJ_REC_NO = ? AND "
        "CLIENT_CODE = ? ORDER BY STMNT_DATE FOR UPDATE");
    line.prepare(
        "INSERT INTO pcjitems (REC_NO, CLIENT_CODE, REFERENCE, STMNT_DATE, STMNT_AMT, AMOUNT, GST_CREDIT) "
        "VALUES (?, "
        "?, '', ?, 10.00, 10.00, 0.00)");
    // The subtraction must come before kNoClaim: MariaDB by default evaluates the assignments from
    // left to right, so a claim amount changed first would be subtracted at its new value.
    statement.prepare("UPDATE stmnt SET STMNT_AMT_OS = STMNT_AMT_OS - PCJ_AMT_APPLIED, " +
                      std::string(pcj::kNoClaim) + " WHERE CLIENT_CODE = ? AND STMNT_DATE = ?");
    // The fixed 30.00 is the three claims of 10.00 from the fixture; change the amounts there and
    // here together.
    balances.prepare(
        "UPDATE custfile SET TOTAL_OS = TOTAL_OS - 30.00, PER_BAL13 = PER_BAL13 - 30.00 WHERE CLIENT_CODE = "
        "?");
    entry.prepare(
        "INSERT INTO pcjfile (REC_NO, CLIENT_CODE, TRAN_DATE, TYPE, STATUS, AMOUNT, UNALLOC_AMT) VALUES (?, "
        "?, "
        "CURDATE(), 'CSH', 'NEW', 30.00, 0.00)");
  }
  bool run(std::uint32_t recNo, const char* code) {
    auto& c = db::Connection::forThread();
    c.begin();
    client.execute({code});
    // The row's values are not used; the read is there for its cost and for the lock on the
    // client.
    while (client.fetch()) {
    }
    // The dates are collected first, so the claims are read to the end before the same connection
    // runs the inserts and updates.
    std::vector<std::string> dates;
    claims.execute({static_cast<long long>(recNo), code});
    while (claims.fetch()) dates.push_back(claims.text(1).value_or(""));
    for (const auto& d : dates) {
      line.execute({static_cast<long long>(recNo), code, d});
      statement.execute({code, d});
    }
    balances.execute({code});
    entry.execute({static_cast<long long>(recNo), code});
    // Any number of claims other than three gives false, though the transaction is committed by
    // then.
    return c.commit() && dates.size() == 3;
  }
};

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  const int postings = argc > 1 ? std::atoi(argv[1]) : 2000;
  test::TestDatabase database("pcjbench");
  if (!database.ready()) {
    std::fprintf(stderr, "%s\n", database.problem().c_str());
    return 1;
  }
  auto& c = db::Connection::forThread();
  // Weekly period ends a week apart, today in the open period: the receipts are current
  // and the statements (from 2000) age into period 13.
  std::string cols = "REC_NO, NEXT_PEND_W", marks = "1, DATE_ADD(CURDATE(), INTERVAL 3 DAY)";
  // Period 1 ended 4 days ago, a week before the next end in 3 days; period 2 ended 11 days ago
  // and period 13 ended 88 days ago.
  for (int n = 1; n <= 13; ++n) {
    cols += ", AGE_PER" + std::to_string(n) + "_W";
    marks += ", DATE_SUB(CURDATE(), INTERVAL " + std::to_string(4 + 7 * (n - 1)) + " DAY)";
  }
  // The second client's record numbers start at 1000001, apart from the engine's, which start at
  // 1.
  if (!table::createMissingTables(dict::registry(), c).empty() ||
      !exec("INSERT INTO control (" + cols + ") VALUES (" + marks + ")") || !fixture("ACME", postings, 1) ||
      !fixture("BARE", postings, 1000001))
    return 1;

  // Blocks of each in turn, so that the load of the machine falls on both alike.
  Bare bare;
  double engine = 0, plain = 0;
  unsigned long long engineCount = 0, plainCount = 0;
  constexpr int kBlock = 100;
  // The last block may be shorter: 250 postings run as 100, 100 and 50.
  for (int from = 0; from < postings; from += kBlock) {
    const int to = std::min(postings, from + kBlock);
    auto t0 = Clock::now();
    // The counter runs on for the whole connection, which both sides share, so each block adds
    // only its own difference.
    auto s0 = c.statementCount();
    for (int p = from; p < to; ++p) {
      dict::PCJFILE_Record e{};
      // This number must match the fixture's claims, which start at 1 for ACME; the amount equals
      // their sum.
      e.REC_NO = static_cast<std::uint32_t>(p + 1);
      e.CLIENT_CODE = "ACME";
      e.TYPE = "CSH";
      e.AMOUNT = 30;
      e.TRAN_DATE = Date::today();
      auto r = pcj::postEntry(e, true, nullptr);
      if (!r.done) {
        std::fprintf(stderr, "posting %d: %s\n", p + 1, r.message.c_str());
        return 1;
      }
    }
    engine += std::chrono::duration<double>(Clock::now() - t0).count();
    engineCount += c.statementCount() - s0;
    t0 = Clock::now();
    s0 = c.statementCount();
    for (int p = from; p < to; ++p)
      if (!bare.run(static_cast<std::uint32_t>(1000001 + p), "BARE")) return 1;
    plain += std::chrono::duration<double>(Clock::now() - t0).count();
    plainCount += c.statementCount() - s0;
  }
  const double engineTrips = static_cast<double>(engineCount) / postings;
  const double plainTrips = static_cast<double>(plainCount) / postings;

  // The check runs after the timing, so its reads enter neither side's figures. A fault is printed
  // but leaves the exit status at 0.
  const auto faults = pcj::checkReceivables("ACME");
  std::printf("postings: %d, each a receipt on three statements (books %s)\n", postings,
              faults.empty() ? "agree" : faults.front().c_str());
  std::printf("engine:   %8.0f postings/s (%.2f ms each, %.1f SQL round trips)\n", postings / engine,
              1000 * engine / postings, engineTrips);
  std::printf("bare SQL: %8.0f postings/s (%.2f ms each, %.1f SQL round trips)\n", postings / plain,
              1000 * plain / postings, plainTrips);
  // Time over time, so above 1 the engine is slower: 3.0 s against 2.0 s prints 1.50.
  std::printf("ratio: %.2f\n", engine / plain);
  return 0;
}
