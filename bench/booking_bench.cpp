// Web bookings per second: clients logged in once, each opening the job form and saving
// a job (two requests: the form, then its POST, which prices, numbers and inserts the
// job), against the bare SQL of the same rows with as many threads: the job row inserted
// alone, and the job row numbered as the system must number it (the job counter's row
// locked and advanced and the row inserted in one transaction), both the desktop's way
// (the counter read FOR UPDATE, then updated) and in one statement (the counter advanced
// to LAST_INSERT_ID(n + 1), the row inserted with LAST_INSERT_ID()). The server's
// statements and row-lock waits per booking come from its status counters, which count
// every client of the server: exact only on a server of the bench's own (VOK_TEST_ODBC).
// Run by hand: bench_booking [seconds] [clients] [close]
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_sql.h"
#include "dictionary/table_support.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/distfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/rates.h"
#include "dictionary/tables/service.h"
#include "platform/base/thread_start.h"
#include "platform/core/heap_tuning.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/security/password_hash.h"
#include "platform/table/schema.h"
#include "platform/web/portal_server.h"
#include "tests/support/test_db.h"
#include "web/portal/portal_pages.h"

using namespace vok;
using Clock = std::chrono::steady_clock;

namespace {

Decimal dec(const char* text) { return *Decimal::parse(text); }

bool seed() {
  (void)ACCESS_CONTROL.isOpen();
  CONTROL = {};
  CONTROL.REC_NO = 1;
  CONTROL.FUEL_RATE1_AFTER_SWITCH = dec("10");
  CONTROL.GST_PERCENT1 = dec("10");
  CONTROL.GST_START_DATE1 = Date::fromYmd(2000, 1, 1);
  CONTROL.ROUND_UP_TO = dec("0.05");
  CUSTFILE = {};
  CUSTFILE.CLIENT_CODE = "B10";
  CUSTFILE.RATE_CODE = "R1";
  CUSTFILE.JOB_DISC = dec("10");
  CUSTFILE.RATE_DATE2 = Date::fromYmd(2024, 1, 1);
  CUSTFILE.FUEL_SURCHARGE_FLAG = "1";
  SERVICE = {};
  SERVICE.SERVICE = "STD";
  SERVICE.DISPLAY_ON_WEB = "Y";
  SERVICE.CUB_CONV = 250;
  if (ACCESS_CONTROL.add() != 0 || ACCESS_CUSTFILE.add() != 0 || ACCESS_SERVICE.add() != 0) return false;
  std::uint32_t grid = 0;
  for (const char* loc : {"NORTH SIDE", "SOUTH BANK"}) {
    LOCFILE = {};
    LOCFILE.LOC = loc;
    LOCFILE.GRID_NO = ++grid;
    if (ACCESS_LOCFILE.add() != 0) return false;
  }
  (void)ACCESS_DISTFILE.isOpen();
  DISTFILE = {};
  DISTFILE.FR_GRID_NO = 1;
  DISTFILE.TO_GRID_NO = 2;
  DISTFILE.KM = 30;
  RATES = {};
  RATES.REC_ID = 1;
  RATES.RATE_DATE = Date::fromYmd(2024, 1, 1);
  RATES.SERVICE = "STD";
  RATES.RATE_CODE = "R1";
  RATES.BASIC_CHG = dec("20");
  RATES.KM_BRK = 10;
  RATES.KM_RATE1 = dec("1");
  RATES.KM_RATE2 = dec("0.5");
  RATES.MIN_CHG = dec("30");
  if (ACCESS_DISTFILE.add() != 0 || ACCESS_RATES.add() != 0) return false;
  return bench::exec("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED) VALUES ('INV', 0)") &&
         bench::exec(
             "INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, "
             "COMPANY_NAME) VALUES (7, 'ACME', 'ann', ?, 'C', 'Ann', 'Acme Ltd')",
             {security::hashPassword("Secret-1")}) &&
         bench::exec("INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (7, 1, 'B10')");
}

const httplib::Params kJob{
    {"INV:JOB_TYPE", "LCL"},     {"INV:SERVICE", "STD"},       {"INV:REFERENCE", "BENCH"},
    {"INV:FR_DET1", "Acme Ltd"}, {"INV:FR_DET2", "1 High St"}, {"INV:FR_LOC", "NORTH SIDE"},
    {"INV:TO_DET1", "Beta Pty"}, {"INV:TO_DET2", "9 Low Rd"},  {"INV:TO_LOC", "SOUTH BANK"},
    {"INV:ITEMS", "1"},          {"INV:WEIGHT", "23"},         {"save_btn", "1"}};

// One browser: its cookie and token after the login.
struct Client {
  std::string cookie;
  std::string token;
};

Client logIn(int port) {
  httplib::Client http("127.0.0.1", port);
  http.set_read_timeout(60, 0);
  Client c;
  std::smatch m;
  auto first = http.Get("/LoginForm");
  const std::string set = first->get_header_value("Set-Cookie");
  c.cookie = set.substr(0, set.find(';'));
  std::regex_search(first->body, m, std::regex("data-token=\"([0-9a-f]+)\""));
  auto login = http.Post("/LoginForm", {{"Cookie", c.cookie}},
                         httplib::Params{{"_token", m[1]},
                                         {"LOGIN_COY", "ACME"},
                                         {"LOGIN_ID", "ann"},
                                         {"LOGIN_PASSWORD", "Secret-1"},
                                         {"save_btn", "1"}});
  const std::string loggedIn = login->get_header_value("Set-Cookie");
  c.cookie = loggedIn.substr(0, loggedIn.find(';'));
  auto home = http.Get("/IndexPage", {{"Cookie", c.cookie}});
  std::regex_search(home->body, m, std::regex("data-token=\"([0-9a-f]+)\""));
  c.token = m[1];
  return c;
}

// Runs `work` on `threads` threads for `seconds`; the operations done per second.
template <class Work>
double perSecond(int threads, int seconds, Work work) {
  std::atomic<long long> done{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> pool;
  const auto start = Clock::now();
  for (int i = 0; i < threads; ++i)
    pool.emplace_back([&, i] {
      runThreadStartHooks();
      while (!stop)
        if (work(i)) ++done;
    });
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  stop = true;
  for (auto& t : pool) t.join();
  return static_cast<double>(done) / std::chrono::duration<double>(Clock::now() - start).count();
}

// The server's status counters that tell where a booking's time goes.
struct ServerCounts {
  long long statements = 0;  // Questions: every statement and command sent
  long long lockWaits = 0;   // Innodb_row_lock_waits
  long long lockWaitMs = 0;  // Innodb_row_lock_time
};

ServerCounts serverCounts() {
  auto counts = bench::statusCounters(
      "SHOW GLOBAL STATUS WHERE Variable_name IN ('Questions', 'Innodb_row_lock_waits', "
      "'Innodb_row_lock_time')");
  return {counts["Questions"], counts["Innodb_row_lock_waits"], counts["Innodb_row_lock_time"]};
}

// The row a booking writes, for the bare inserts.
dict::INV_Record bookedRow() {
  (void)ACCESS_INV.tryPrimeRecord();
  INV.CLIENT_CODE = "B10";
  INV.JOB_DATE = Date::today();
  INV.TIME_READY = Time::now();
  INV.JOB_TYPE = "LCL";
  INV.SERVICE = "STD";
  INV.REFERENCE = "BENCH";
  INV.FR_DET1 = "Acme Ltd";
  INV.FR_DET2 = "1 High St";
  INV.FR_LOC = "NORTH SIDE";
  INV.TO_DET1 = "Beta Pty";
  INV.TO_DET2 = "9 Low Rd";
  INV.TO_LOC = "SOUTH BANK";
  INV.ITEMS = 1;
  INV.WEIGHT = dec("23");
  INV.BOOKED_VIA = "W";
  INV.JOB_SOURCE = "Local";
  INV.TO_ACTION = "D";
  INV.INV_CHG = dec("34.10");
  return INV;
}

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  const int clients = argc > 2 ? std::atoi(argv[2]) : 8;
  const bool keepAlive = !(argc > 3 && std::string(argv[3]) == "close");  // "close": a connection per request
  test::TestDatabase database("webbooking");
  if (!database.ready()) {
    std::fprintf(stderr, "no database: %s\n", database.problem().c_str());
    return 1;
  }
  (void)table::createMissingTables(dict::registry(), db::Connection::forThread());
  if (!seed()) return 1;

  web::SiteSettings site = portal::clientSite();
  site.port = 0;
  site.listenAddress = "127.0.0.1";
  site.threads = 2 * clients;
  web::PortalServer server(site, portal::clientRoutes());
  if (!server.start()) {
    std::fprintf(stderr, "%s\n", server.problem().c_str());
    return 1;
  }
  std::vector<Client> sessions;
  for (int i = 0; i < clients; ++i) sessions.push_back(logIn(server.port()));
  std::vector<std::unique_ptr<httplib::Client>> http;
  for (int i = 0; i < clients; ++i) {
    // As a browser does: one connection kept open per client.
    http.push_back(std::make_unique<httplib::Client>("127.0.0.1", server.port()));
    http.back()->set_keep_alive(keepAlive);
    http.back()->set_tcp_nodelay(true);
  }

  const ServerCounts before = serverCounts();
  const double web = perSecond(clients, seconds, [&](int i) {
    auto& h = *http[static_cast<std::size_t>(i)];
    const auto& s = sessions[static_cast<std::size_t>(i)];
    const httplib::Headers cookie{{"Cookie", s.cookie}};
    auto form = h.Get("/UpdateINV?Insert_btn=Insert", cookie);
    // The save names the form's instance, as the page's hidden field does.
    std::smatch m;
    static const std::regex formState("name=\"FormState\" value=\"([^\"]+)\"");
    if (!form || !std::regex_search(form->body, m, formState)) return false;
    httplib::Params fields = kJob;
    fields.emplace("_token", s.token);
    fields.emplace("FormState", m[1]);
    auto saved = h.Post("/UpdateINV", cookie, fields);
    return form && saved && saved->status == 303;
  });
  const ServerCounts after = serverCounts();
  server.stop();

  db::Statement count;
  long long booked = 0;
  if (count.run("SELECT COUNT(*), SUM(INV_CHG > 0), COUNT(DISTINCT JOB_NO) FROM inv") && count.fetch())
    booked = count.integer(1).value_or(0);
  const long long priced = count.integer(2).value_or(0);
  const long long distinct = count.integer(3).value_or(0);
  count.closeCursor();

  const dict::INV_Record row = bookedRow();
  // The desktop's numbering: the counter row read FOR UPDATE, moved from the value read,
  // then the row with that number, all in one transaction.
  const double lockedRead = perSecond(clients, seconds, [&](int) {
    db::Transaction tx;
    auto& read =
        db::threadStatement("SELECT LAST_NUM_USED FROM counters WHERE COUNTER_NAME = 'INV' FOR UPDATE");
    if (!read.execute() || !read.fetch()) return false;
    const long long last = read.integer(1).value_or(0);
    read.closeCursor();
    auto& up = db::threadStatement(
        "UPDATE counters SET LAST_NUM_USED = ? WHERE COUNTER_NAME = 'INV' AND LAST_NUM_USED = ?");
    if (!up.execute({last + 1, last}) || up.rowsAffected() != 1) return false;
    INV = row;
    INV.JOB_NO = static_cast<std::uint32_t>(last + 1);
    return ACCESS_INV.add().done() && tx.commit();
  });
  // The fewest statements under the counter's row lock: the counter advanced in one
  // statement, the row inserted with the number the server kept, the commit.
  const double oneStatement = perSecond(clients, seconds, [&](int) {
    db::Transaction tx;
    auto& up = db::threadStatement(
        "UPDATE counters SET LAST_NUM_USED = LAST_INSERT_ID(LAST_NUM_USED + 1) WHERE COUNTER_NAME = 'INV'");
    if (!up.execute() || up.rowsAffected() != 1) return false;
    INV = row;
    return ACCESS_INV.tryAddWithServerValue("JOB_NO", "LAST_INSERT_ID()").done() && tx.commit();
  });
  std::atomic<std::uint32_t> plain{900000000};
  const double inserts = perSecond(clients, seconds, [&](int) {
    INV = row;
    INV.JOB_NO = plain++;
    return ACCESS_INV.add().done();
  });

  const double perBooking = booked > 0 ? 1.0 / static_cast<double>(booked) : 0.0;
  std::printf("web bookings, %d clients, %d s each way (%lld booked, %lld priced, %lld distinct numbers):\n",
              clients, seconds, booked, priced, distinct);
  std::printf("  through the form (GET form + POST save)        %8.0f bookings/s\n", web);
  std::printf(
      "    server statements per booking %.1f, row-lock waits per booking %.2f, %.2f ms waited each\n",
      static_cast<double>(after.statements - before.statements) * perBooking,
      static_cast<double>(after.lockWaits - before.lockWaits) * perBooking,
      static_cast<double>(after.lockWaitMs - before.lockWaitMs) * perBooking);
  std::printf("  bare: insert alone                             %8.0f rows/s   %5.2f times the bookings\n",
              inserts, inserts / web);
  std::printf("  bare: counter FOR UPDATE, update, insert       %8.0f rows/s   %5.2f times the bookings\n",
              lockedRead, lockedRead / web);
  std::printf("  bare: counter to LAST_INSERT_ID(n+1), insert   %8.0f rows/s   %5.2f times the bookings\n",
              oneStatement, oneStatement / web);
  std::printf("  within 5x of the insert alone: %s; of the numbered insert (the faster way): %s\n",
              inserts <= 5 * web ? "yes" : "no",
              std::max(lockedRead, oneStatement) <= 5 * web ? "yes" : "no");
  std::printf("  goal 1000 bookings/s: %.0f %% of it, %.1f times as fast still to go\n", web / 10.0,
              web > 0 ? 1000.0 / web : 0.0);
  return 0;
}
