// The daily invoice run over 10 000 delivered jobs of 500 clients (20 each), every client
// confirmed and billed. Two passes over the same clients:
//   - the database side: the run itself (clients chosen, documents worked out, numbered
//     and recorded, jobs billed) with each document worked out but not drawn;
//   - the whole run: the same with each client's pages drawn and written as its PDF.
// The database side is timed in rounds against the bare SQL of the same reads, locks and
// writes (the client row and its unbilled jobs read and locked, their legs read; the
// statement number taken from the control row; the summary, the statement, the jobs'
// billing and the client's balances written) in one transaction per client, each round's
// ratio printed; for each pass also the round trips and commits per client; for the whole
// run the PDF pages per second and the time per client that drawing and writing the PDFs
// adds (cairo against our PDF output on the same pages is bench_report_pdf's comparison).
// A fifth argument, "ours" or "bare", times that side of the database pass alone, with the
// bench's processor time per client (to profile one side).
//
// Round trips are counted by the server: every statement executed (Questions) plus every
// statement prepared (Com_stmt_prepare), reset or fetched by cursor, since each of those
// waits for the server's answer too; the probe's own statements are taken off.
//   build-release/bench/bench_invoice_run [clients] [jobs per client] [both|data|pdf] [rounds] [ours|bare]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "accounts/invoicing/invoice_document.h"
#include "accounts/invoicing/invoice_run.h"
#include "bench/bench_sql.h"
#include "bench/rounds.h"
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
  exec("UPDATE custfile SET CURR_OS = 0, TOTAL_OS = 0, PER_BAL1 = 0");
}

// The processor time of this process so far, user and system, in seconds.
double processorSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  auto s = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return s(use.ru_utime) + s(use.ru_stime);
}

// The same reads, locks and writes as the run, as plain prepared statements, one
// transaction per client: the run locks the client row and the jobs it bills (the billing's
// reads, after the operator's confirmation); here the reads of the one transaction lock
// them. The run's balances move the billed jobs off the current balance; so do these.
struct BareBilling {
  db::Statement client, jobs, legs, number, takeNumber, summary, statement, billed, balances, dropSummary;
  BareBilling() {
    (void)client.prepare("SELECT * FROM custfile WHERE CLIENT_CODE = ? FOR UPDATE");
    (void)jobs.prepare(
        "SELECT JOB_NO, JOB_DATE, CASH_JOB, QUOTED_JOB, FR_LOC, TO_LOC, FR_DET1, TO_DET1, REFERENCE, "
        "CON_NOTE, "
        "SERVICE, COMMENT, ITEMS, WEIGHT, CUBIC, INV_CHG, GST_AMT, FUEL_SURCHARGE_AMT, TOLL_CHG, LEG_CHG, "
        "WAIT_TIME, HIRE_TIME FROM inv FORCE INDEX (UNBILLED_KEY) WHERE STATUS = 'A' AND DATE_BILLED IS NULL "
        "AND CLIENT_CODE = ? AND JOB_DATE <= ? ORDER BY JOB_DATE, JOB_NO FOR UPDATE");
    (void)legs.prepare(
        "SELECT JOB_NO, POSITION, TO_LOC, TO_DET1, SERVICE, ITEMS, WEIGHT, CUBIC, LEG_CHG, WAIT_TIME, "
        "HIRE_TIME "
        "FROM inv_foj WHERE JOB_NO BETWEEN ? AND ? ORDER BY JOB_NO, POSITION");
    (void)number.prepare("SELECT LAST_STMNT FROM control WHERE REC_NO = 1 FOR UPDATE");
    (void)takeNumber.prepare("UPDATE control SET LAST_STMNT = ? WHERE REC_NO = 1");
    (void)summary.prepare(
        "INSERT INTO stmsum (STMNT_AMT, GST_CHARGES, GST_CREDITS, ADMIN_CHARGE, FUEL_CHARGE, "
        "TRANSPORT_TOTAL, "
        "WAREHOUSE_TOTAL, CC_CHARGE, TOLL_CHARGE, CLIENT_CODE, STMNT_NO) VALUES (?, ?, 0, 0, 0, ?, 0, 0, 0, "
        "?, ?)");
    (void)statement.prepare(
        "INSERT INTO stmnt (CLIENT_CODE, STMNT_DATE, STMNT_NO, STMNT_AMT, STMNT_AMT_OS, CC_CHARGE, "
        "GST_CHARGES, "
        "GST_CREDITS, ADMIN_CHARGE, FUEL_CHARGE, TRANSPORT_TOTAL, WAREHOUSE_TOTAL, TOLL_CHARGE) VALUES (?, "
        "?, ?, "
        "?, ?, 0, ?, 0, 0, 0, ?, 0, 0)");
    (void)billed.prepare(
        "UPDATE inv SET DATE_BILLED = ?, INVOICE_BILLED = ? WHERE STATUS = 'A' AND DATE_BILLED IS NULL AND "
        "CLIENT_CODE = ? AND JOB_DATE <= ?");
    (void)balances.prepare(
        "UPDATE custfile SET CURR_OS = CURR_OS - ?, TOTAL_OS = TOTAL_OS + ? - ?, PER_BAL1 = PER_BAL1 + ? "
        "WHERE CLIENT_CODE = ?");
    (void)dropSummary.prepare("DELETE FROM stmsum WHERE CLIENT_CODE = ?");
  }
  static void drain(db::Statement& st) {
    while (st.fetch())
      for (int c = 1; c <= st.columnCount(); ++c) (void)st.textView(c);
  }
  bool bill(const std::string& code, const std::string& runDate) {
    auto& c = db::Connection::forThread();
    if (!c.begin()) return false;
    client.execute({code}), drain(client);
    (void)jobs.execute({code, runDate});
    long long first = 0, last = 0;
    double charges = 0, gst = 0;
    while (jobs.fetch()) {
      const long long job = jobs.integer(1).value_or(0);
      first = first ? first : job, last = job;
      charges += std::atof(jobs.text(16).value_or("0").c_str());
      gst += std::atof(jobs.text(17).value_or("0").c_str());
      for (int col = 2; col <= jobs.columnCount(); ++col) (void)jobs.textView(col);
    }
    legs.execute({first, last}), drain(legs);
    if (!number.execute() || !number.fetch()) return false;
    const long long statementNo = number.integer(1).value_or(0) + 1;
    number.closeCursor();
    const std::string total = std::to_string(charges + gst), tax = std::to_string(gst),
                      transport = std::to_string(charges);
    const bool ok = takeNumber.execute({statementNo}) &&
                    summary.execute({total, tax, transport, code, statementNo}) &&
                    statement.execute({code, runDate, statementNo, total, total, tax, transport}) &&
                    billed.execute({runDate, statementNo, code, runDate}) &&
                    balances.execute({total, total, total, total, code}) && dropSummary.execute({code});
    return ok ? c.commit() : (c.rollback(), false);
  }
};

struct Pass {
  double seconds = 0, processor = 0;
  Counters used;
  long billed = 0;
};

Pass barePass(BareBilling& bare, int clients, const std::string& runDate, const Counters& probe) {
  Pass p;
  const Counters before = counters();
  const double cpu = processorSeconds();
  const auto t0 = Clock::now();
  for (int i = 1; i <= clients; ++i) {
    if (bare.bill(code(i), runDate))
      ++p.billed;
    else
      std::fprintf(stderr, "the bare billing of %s failed\n", code(i).c_str());
  }
  p.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  p.processor = processorSeconds() - cpu;
  const Counters after = counters();
  p.used = {after.trips - before.trips - probe.trips, after.commits - before.commits - probe.commits};
  return p;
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
  const double cpu = processorSeconds();
  const auto t0 = Clock::now();
  const auto done = invoicing::runInvoices(s, hooks);
  p.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  p.processor = processorSeconds() - cpu;
  const Counters after = counters();
  p.used = {after.trips - before.trips - probe.trips, after.commits - before.commits - probe.commits};
  for (const auto& r : done) p.billed += r.billed;
  return p;
}

void line(const char* what, const Pass& p, int clients) {
  std::printf(
      "%-24s %8.2f s  round trips %7lld (%.1f per client, %.2f commits per client), bench's processor %.2f "
      "ms "
      "per client\n",
      what, p.seconds, p.used.trips, static_cast<double>(p.used.trips) / clients,
      static_cast<double>(p.used.commits) / clients, p.processor * 1000 / clients);
}

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  const int clients = argc > 1 ? std::atoi(argv[1]) : 500;
  const int perClient = argc > 2 ? std::atoi(argv[2]) : 20;
  const std::string passes = argc > 3 ? argv[3] : "both";  // both, data (no PDFs) or pdf
  const int rounds = std::max(1, argc > 4 ? std::atoi(argv[4]) : 3);
  const std::string side = argc > 5 ? argv[5] : "";  // "ours" or "bare" alone; both by default
  const bool runOurs = side != "bare", runBare = side != "ours";
  test::TestDatabase database("invoicebench");
  if (!database.ready()) {
    std::fprintf(stderr, "%s\n", database.problem().c_str());
    return 1;
  }
  auto& c = db::Connection::forThread();
  if (!table::createMissingTables(dict::registry(), c).empty() || !fixture(clients, perClient)) return 1;
  const Counters probe = probeCost();
  std::printf("%d clients, %d jobs each\n", clients, perClient);
  ui::ScriptedEventSource script;
  ui::setEventSource(&script);
  script.idle(24h);
  const std::filesystem::path archive = std::filesystem::temp_directory_path() / "vok_invoice_bench";
  std::filesystem::remove_all(archive);

  // The database side: each document worked out, numbered and recorded, not drawn; it
  // counts as stored so that the run bills it. Rounds against the bare SQL.
  Pass data, plain;
  bench::Rounds ratios("documents and billing against the bare SQL");
  BareBilling bare;
  const std::string runDate = (Date::today() - 1).toSql();
  std::fflush(stdout);  // a profiler attached from here on sees only the timed work
  for (int round = 0; passes != "pdf" && round < rounds; ++round) {
    if (runOurs) {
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
      line("documents and billing", data, clients);
      reset();
    }
    if (runBare) {
      plain = barePass(bare, clients, runDate, probe);
      line("bare SQL", plain, clients);
      reset();
    }
    if (runOurs && runBare)
      ratios.add(data.seconds * 1000 / clients, plain.seconds * 1000 / clients, "ms per client");
  }
  if (passes != "pdf" && runOurs && runBare) ratios.report();
  if (passes == "data" || !side.empty())
    return (!runOurs || data.billed == clients) && (!runBare || plain.billed == clients) ? 0 : 1;

  const Pass whole = runOnce(archive, {}, probe);
  line("invoice run with PDFs", whole, clients);
  const long pages = pagesIn(archive);
  std::printf("clients billed %ld and %ld of %d; PDF pages %ld, %.1f pages per second of the whole run\n",
              data.billed, whole.billed, clients, pages, static_cast<double>(pages) / whole.seconds);
  if (passes != "pdf")
    std::printf("drawing and writing the PDFs: %.1f ms per client beyond the database side\n",
                (whole.seconds - data.seconds) * 1000 / clients);
  std::filesystem::remove_all(archive);
  return (passes == "pdf" || data.billed == clients) && whole.billed == clients ? 0 : 1;
}
