// The daily invoice run over 10 000 delivered jobs of 500 clients (20 each): the total
// time against the run's round trips to the server times the measured round trip, the
// round trips per client, and the PDF pages written per second. The database side alone
// (every document worked out and billed, no pages) is measured the same way, so the
// cost of the pages and the cost of the conversation can be told apart.
//   build-release/bench/bench_invoice_run [clients] [jobs per client]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "accounts/invoicing/invoice_billing.h"
#include "accounts/invoicing/invoice_document.h"
#include "accounts/invoicing/invoice_run.h"
#include "bench/bench_sql.h"
#include "dictionary/library/glo.h"
#include "dictionary/table_support.h"
#include "platform/db/statement.h"
#include "platform/report/pdf_edit.h"
#include "platform/table/schema.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"
#include "tests/support/test_db.h"

using namespace vok;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

using bench::exec;

std::string code(int client) {
  char text[16];
  std::snprintf(text, sizeof text, "C%05d", client);
  return text;
}

// Statements the server has been sent on this connection (prepares and executions).
long long questions() {
  db::Statement st;
  if (!st.run("SHOW SESSION STATUS LIKE 'Questions'") || !st.fetch()) return 0;
  return std::atoll(st.text(2).value_or("0").c_str());
}

double roundTripSeconds() {
  db::Statement st;
  st.prepare("SELECT 1");
  constexpr int kTimes = 2000;
  auto t0 = Clock::now();
  for (int i = 0; i < kTimes; ++i) {
    st.execute();
    while (st.fetch()) {
    }
  }
  return std::chrono::duration<double>(Clock::now() - t0).count() / kTimes;
}

bool fixture(int clients, int perClient) {
  const Date yesterday = Date::today() - 1;
  std::string cols = "REC_NO, COY_NAME, LAST_STMNT, GST_PERCENT1, GST_START_DATE1, NEXT_PEND_W";
  std::string marks = "1, 'Varno Couriers', 1000, 10.00, '2000-01-01', ?";
  std::vector<db::Param> values{(Date::today() + 3).toSql()};
  for (int n = 1; n <= 13; ++n) {
    cols += ", AGE_PER" + std::to_string(n) + "_W";
    marks += ", ?";
    values.emplace_back((Date::today() + 3 - 7 * n).toSql());
  }
  if (!exec("INSERT INTO control (" + cols + ") VALUES (" + marks + ")", values)) return false;
  auto& c = db::Connection::forThread();
  c.begin();
  std::uint32_t job = 1;
  for (int i = 1; i <= clients; ++i) {
    if (!exec("INSERT INTO custfile (CLIENT_CODE, NAME, BILLING_PER) VALUES (?, ?, 'D')",
              {code(i), "Client " + code(i)}))
      return false;
    std::string sql =
        "INSERT INTO inv (JOB_NO, CLIENT_CODE, STATUS, JOB_DATE, INV_CHG, GST_AMT, FR_LOC, TO_LOC, "
        "REFERENCE) VALUES ";
    for (int j = 0; j < perClient; ++j, ++job)
      sql += (j ? ", (" : "(") + std::to_string(job) + ", '" + code(i) + "', 'A', '" + yesterday.toSql() +
             "', 100.00, 10.00, 'Alpha', 'Beta', 'PO-" + std::to_string(job) + "')";
    if (!exec(sql)) return false;
  }
  return c.commit();
}

void reset() {
  exec("UPDATE inv SET DATE_BILLED = NULL, INVOICE_BILLED = 0");
  exec("DELETE FROM stmnt");
  exec("DELETE FROM stmsum");
  exec("UPDATE custfile SET TOTAL_OS = 0, PER_BAL1 = 0");
}

long pagesIn(const std::filesystem::path& folder) {
  long pages = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file() || e.path().extension() != ".pdf") continue;
    report::PdfEdit pdf;
    if (pdf.read(e.path().string()) == 0) pages += pdf.pageCount();
  }
  return pages;
}

void line(const char* what, double seconds, long long trips, double rt, int clients) {
  const double floor = static_cast<double>(trips) * rt;
  std::printf("%-22s %8.2f s  round trips %8lld (%.1f per client) x %.3f ms = %7.2f s  ratio %.2f%s\n", what,
              seconds, trips, static_cast<double>(trips) / clients, rt * 1000, floor, seconds / floor,
              seconds <= 2 * floor ? "" : "  (beyond 2x)");
}

}  // namespace

int main(int argc, char** argv) {
  const int clients = argc > 1 ? std::atoi(argv[1]) : 500;
  const int perClient = argc > 2 ? std::atoi(argv[2]) : 20;
  test::TestDatabase database("invoicebench");
  if (!database.ready()) {
    std::fprintf(stderr, "%s\n", database.problem().c_str());
    return 1;
  }
  auto& c = db::Connection::forThread();
  if (!table::createMissingTables(dict::registry(), c).empty() || !fixture(clients, perClient)) return 1;
  const double rt = roundTripSeconds();
  std::printf("%d clients, %d jobs each; measured round trip %.3f ms\n", clients, perClient, rt * 1000);

  // The database side: every document worked out (number taken, jobs read, summary
  // written) and billed, without pages.
  {
    const long long q0 = questions();
    auto t0 = Clock::now();
    for (int i = 1; i <= clients; ++i) {
      invoicing::InvoiceRequest req;
      req.client = code(i);
      req.runDate = Date::today() - 1;
      invoicing::InvoiceState state;
      invoicing::InvoiceDocument doc(req, state);
      if (!doc.prepare()) return 1;
      doc.print([](const std::string&) {});
      if (!invoicing::markClientBilled(
              {req.client, req.runDate, doc.result().statementNo, doc.result().jobs}))
        return 1;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    line("documents and billing", seconds, questions() - q0 - 1, rt, clients);
  }
  reset();

  // The whole run: the same work with each client's pages written as its PDF.
  const std::filesystem::path archive = std::filesystem::temp_directory_path() / "vok_invoice_bench";
  std::filesystem::remove_all(archive);
  ui::ScriptedEventSource script;
  ui::setEventSource(&script);
  script.idle(24h);
  invoicing::InvoiceRunSettings s;
  s.runDate = Date::today() - 1;
  s.archiveRoot = archive.string();
  s.company = "Varno Couriers";
  invoicing::InvoiceRunHooks hooks;
  hooks.confirmBilling = [](const std::string&) { return true; };
  const long long q0 = questions();
  auto t0 = Clock::now();
  auto done = invoicing::runInvoices(s, hooks);
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  const long long trips = questions() - q0 - 1;
  long billed = 0;
  for (const auto& r : done) billed += r.billed;
  line("invoice run with PDFs", seconds, trips, rt, clients);
  const long pages = pagesIn(archive);
  std::printf("clients billed %ld of %d; PDF pages %ld, %.1f pages per second\n", billed, clients, pages,
              static_cast<double>(pages) / seconds);
  std::filesystem::remove_all(archive);
  return billed == clients ? 0 : 1;
}
