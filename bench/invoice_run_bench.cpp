// The daily invoice run over 10 000 delivered jobs of 500 clients (20 each), every client
// confirmed and billed. Two passes over the same clients:
//   - the database side: the run itself (clients chosen, documents worked out, numbered
//     and recorded, jobs billed) with each document worked out but not drawn;
//   - the whole run: the same with each client's pages drawn and written as its PDF.
// For each: the total time against the run's round trips to the server times the
// measured round trip, with the round trips and commits per client; for the whole run
// also the PDF pages per second.
//
// Round trips are counted by the server: every statement executed (Questions) plus every
// statement prepared (Com_stmt_prepare), reset or fetched by cursor, since each of those
// waits for the server's answer too; the probe's own statements are taken off.
//   build-release/bench/bench_invoice_run [clients] [jobs per client]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "accounts/invoicing/invoice_document.h"
#include "accounts/invoicing/invoice_run.h"
#include "bench/bench_sql.h"
#include "dictionary/table_support.h"
#include "platform/core/heap_tuning.h"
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

struct Counters {
  long long trips = 0, commits = 0;
};

// The server's counts for this connection.
Counters counters() {
  Counters c;
  for (const auto& [name, n] :
       bench::statusCounters("SHOW SESSION STATUS WHERE Variable_name IN ('Questions', 'Com_stmt_prepare', "
                             "'Com_stmt_reset', 'Com_stmt_fetch', 'Com_commit')"))
    (name == "Com_commit" ? c.commits : c.trips) += n;
  return c;
}

// What one reading of the counters adds to them itself.
Counters probeCost() {
  const Counters a = counters(), b = counters();
  return {b.trips - a.trips, b.commits - a.commits};
}

// The bare round trip: a prepared SELECT 1 executed and read, the median of batches, so
// that a moment's load on a shared machine does not set the floor.
double roundTripSeconds() {
  db::Statement st;
  (void)st.prepare("SELECT 1");
  constexpr int kBatches = 15, kTimes = 200;
  std::vector<double> batches;
  for (int b = 0; b < kBatches; ++b) {
    auto t0 = Clock::now();
    for (int i = 0; i < kTimes; ++i) {
      (void)st.execute();
      while (st.fetch()) {
      }
    }
    batches.push_back(std::chrono::duration<double>(Clock::now() - t0).count() / kTimes);
  }
  std::sort(batches.begin(), batches.end());
  return batches[kBatches / 2];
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
  if (!c.begin()) return false;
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

struct Pass {
  double seconds = 0;
  Counters used;
  long billed = 0;
};

// One daily run over every client, each confirmed; `produce` empty draws the PDFs.
Pass runOnce(const std::filesystem::path& archive,
             const std::function<invoicing::InvoiceOutcome(const invoicing::InvoiceRequest&)>& produce,
             const Counters& probe) {
  invoicing::InvoiceRunSettings s;
  s.runDate = Date::today() - 1;
  s.archiveRoot = archive.string();
  s.company = "Varno Couriers";
  invoicing::InvoiceRunHooks hooks;
  hooks.confirmBilling = [](const std::string&) { return true; };
  hooks.produce = produce;
  Pass p;
  const Counters before = counters();
  const auto t0 = Clock::now();
  const auto done = invoicing::runInvoices(s, hooks);
  p.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  const Counters after = counters();
  p.used = {after.trips - before.trips - probe.trips, after.commits - before.commits - probe.commits};
  for (const auto& r : done) p.billed += r.billed;
  return p;
}

void line(const char* what, const Pass& p, double rt, int clients) {
  const double floor = static_cast<double>(p.used.trips) * rt;
  std::printf(
      "%-24s %8.2f s  round trips %7lld (%.1f per client, %.2f commits per client) x %.3f ms = %6.2f s  "
      "ratio %.2f %s\n",
      what, p.seconds, p.used.trips, static_cast<double>(p.used.trips) / clients,
      static_cast<double>(p.used.commits) / clients, rt * 1000, floor, p.seconds / floor,
      p.seconds <= 2 * floor ? "(within 2x)" : "(beyond 2x)");
}

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  const int clients = argc > 1 ? std::atoi(argv[1]) : 500;
  const int perClient = argc > 2 ? std::atoi(argv[2]) : 20;
  const std::string passes = argc > 3 ? argv[3] : "both";  // both, data (no PDFs) or pdf
  test::TestDatabase database("invoicebench");
  if (!database.ready()) {
    std::fprintf(stderr, "%s\n", database.problem().c_str());
    return 1;
  }
  auto& c = db::Connection::forThread();
  if (!table::createMissingTables(dict::registry(), c).empty() || !fixture(clients, perClient)) return 1;
  const Counters probe = probeCost();
  std::printf("%d clients, %d jobs each; round trip measured before each pass\n", clients, perClient);
  ui::ScriptedEventSource script;
  ui::setEventSource(&script);
  script.idle(24h);
  const std::filesystem::path archive = std::filesystem::temp_directory_path() / "vok_invoice_bench";
  std::filesystem::remove_all(archive);

  // The database side: each document worked out, numbered and recorded, not drawn; it
  // counts as stored so that the run bills it.
  Pass data;
  const double dataRt = roundTripSeconds();
  if (passes != "pdf")
    data = runOnce(
        archive,
        [](const invoicing::InvoiceRequest& r) {
          invoicing::InvoiceOutcome out;
          invoicing::InvoiceState state;
          invoicing::InvoiceDocument doc(r, state);
          if (doc.prepare()) doc.print([](const std::string&) {});
          out.document = doc.result();
          out.pdfWritten = out.document.produced;
          return out;
        },
        probe);
  if (passes != "pdf") line("documents and billing", data, dataRt, clients);
  reset();
  if (passes == "data") return data.billed == clients ? 0 : 1;

  const double wholeRt = roundTripSeconds();
  const Pass whole = runOnce(archive, {}, probe);
  line("invoice run with PDFs", whole, wholeRt, clients);
  const long pages = pagesIn(archive);
  std::printf("clients billed %ld and %ld of %d; PDF pages %ld, %.1f pages per second of the whole run\n",
              data.billed, whole.billed, clients, pages, static_cast<double>(pages) / whole.seconds);
  if (passes != "pdf")
    std::printf("drawing and writing the PDFs: %.1f ms per client beyond the database side\n",
                (whole.seconds - data.seconds) * 1000 / clients);
  std::filesystem::remove_all(archive);
  return (passes == "pdf" || data.billed == clients) && whole.billed == clients ? 0 : 1;
}
