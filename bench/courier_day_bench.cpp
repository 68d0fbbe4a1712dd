// A day of a mid-sized courier company: N jobs (default 20 000) worked at once by several
// operator threads, each on its own connection and with its own record buffers, through
// the system's own business functions:
//   - the desktop job form's save (a new job: number from the counter, the job row, the
//     client's running totals, the audit rows), with the driver booked on the form;
//   - every few jobs, a second driver given to the job on the despatch board (the
//     allocation: driver line, revenue split, cost, audit row, device queue row);
//   - the pickup and the delivery reported from the driver's device, each handled by the
//     device server's reply dispatch in one transaction as the server's reply reader does;
//   - the job moved to accounts (the Move button of the job lists);
//   - beside the operators, web clients booking through the client portal: its own HTTP
//     server in this process on loopback, browsers that log in once and then open the
//     new-job form and save it, one booking in ten of the operators' spread over the day;
//   - and clients' XML files booked by the import service's cycle.
// Then, over the day, the daily invoice run (every client confirmed, PDFs drawn) and the
// weekly client period end; last, the receivables invariants. Printed: jobs per second
// of the day, the invoice run's and the period end's time, and the invariants' result
// (the exit status is non-zero when a step failed or an invariant is broken).
//   build-release/bench/bench_courier_day [jobs] [threads] [clients] [browsers]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "accounts/invoicing/invoice_run.h"
#include "accounts/periodend/client_period_end.h"
#include "accounts/receivables/receivables_check.h"
#include "bench/bench_sql.h"
#include "bench/day_web_bookings.h"
#include "devices/messages/device_message.h"
#include "devices/server/device_server.h"
#include "devices/server/reply_handlers.h"
#include "dictionary/library/glo.h"
#include "dictionary/library/vokglob.h"
#include "dictionary/table_support.h"
#include "integration/library/older_xml_import.h"
#include "jobs/booking/job_opening.h"
#include "jobs/booking/job_save.h"
#include "jobs/despatch/boards/allocation_steps.h"
#include "jobs/despatch/joblists/job_move.h"
#include "platform/base/message_sink.h"
#include "platform/core/heap_tuning.h"
#include "platform/db/statement.h"
#include "platform/table/schema.h"
#include "platform/ui/event.h"
#include "platform/ui/event_source.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"
#include "platform/web/portal_server.h"
#include "services/settings/settings_access.h"
#include "tests/support/test_db.h"
#include "web/portal/portal_pages.h"

using namespace vok;
using Clock = std::chrono::steady_clock;

namespace {

using bench::exec;

constexpr int kDayDrivers = 40;

std::string dayClientCode(int client) {
  char text[16];
  std::snprintf(text, sizeof text, "C%04d", client);
  return text;
}

// An operator's messages: every question answered Yes, every message counted, the first
// few kept for the log (refusals in a busy office are expected; a flood of them is not).
class DayOperatorAnswers : public ui::EventSource {
 public:
  std::optional<ui::Event> next(ui::Window&, ui::Clock::time_point, ui::Mailbox&) override {
    ui::Event e;
    e.kind = ui::EventKind::Abort;  // no window is expected to open; one that does is given up
    return e;
  }
  unsigned message(const ui::MessageRequest& r) override {
    if (++told <= 3) kept.push_back(r.caption + ": " + r.text);
    return (r.buttons & Button::Yes) ? Button::Yes : r.defaultButton;
  }
  int told = 0;
  std::vector<std::string> kept;
};

bool dayFixture(int clients) {
  const Date today = Date::today();
  std::string cols = "REC_NO, COY_NAME, LAST_STMNT, GST_PERCENT1, GST_START_DATE1, NEXT_PEND_W, NEXT_PEND_M";
  std::string marks = "1, 'Varno Couriers', 1000, 10.00, '2000-01-01', ?, '2040-01-31'";
  std::vector<db::Param> values{(today + 3).toSql()};
  for (int n = 1; n <= 13; ++n) {
    cols += ", AGE_PER" + std::to_string(n) + "_W";
    marks += ", ?";
    values.emplace_back((today + 3 - 7 * n).toSql());
  }
  if (!exec("INSERT INTO control (" + cols + ") VALUES (" + marks + ")", values)) return false;
  if (!exec("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED) VALUES ('INV', 100000)")) return false;
  auto& c = db::Connection::forThread();
  if (!c.begin()) return false;
  for (int i = 1; i <= clients; ++i)
    if (!exec(
            "INSERT INTO custfile (CLIENT_CODE, NAME, STATUS, CREDIT_LIMIT, BILLING_PER) VALUES (?, ?, 'A', "
            "999999, 'D')",
            {dayClientCode(i), "Client " + dayClientCode(i)}))
      return false;
  for (int d = 1; d <= kDayDrivers; ++d) {
    if (!exec("INSERT INTO drivfile (DRIVER_CODE, NAME) VALUES (?, ?)", {d, "Driver " + std::to_string(d)}))
      return false;
    for (int back : {0, 1})
      if (!exec("INSERT INTO drivlog (DRIVER_CODE, LOG_DATE) VALUES (?, ?)", {d, (today - back).toSql()}))
        return false;
  }
  return c.commit();
}

// What one operator thread did.
struct DayDesk {
  long booked = 0, allocated = 0, delivered = 0, moved = 0, failed = 0;
  DayOperatorAnswers answers;
};

std::string deviceReply(const char* type, std::uint32_t job, int atPos, const std::string& day) {
  return std::string("MsgType=") + type + "\nUID=1\nJobID=" + std::to_string(job) + "\nDate=" + day +
         "\nTime=14:30:00\nAtPos=" + std::to_string(atPos) + "\nPOD=R SMITH\nRecvInfo=Good";
}

// The device's reply as the message gateway leaves it for the device server.
bool queueReply(const std::string& text) {
  db::Statement st;
  return st.run("INSERT INTO ws_message_in (REF_ID, MSG) VALUES (0, ?)", {text});
}

// One job of the day, from booking to accounts.
void workOneJob(DayDesk& desk, int n, int clients) {
  const Date day = Date::today() - 1;
  booking::JobFormState form;
  form.request = booking::Request::Insert;
  if (!booking::primeNewJob(form)) {
    ++desk.failed;
    return;
  }
  booking::takeOpeningCopy(form);
  INV.CLIENT_CODE = dayClientCode(1 + n % clients);
  INV.JOB_DATE = day;
  INV.QUOTED_JOB = "Y";
  INV.FR_LOC = "Alpha";
  INV.TO_LOC = "Beta";
  INV.REFERENCE = "PO-" + std::to_string(n);
  INV_DRIV = {};
  INV_DRIV.JOB_NO = INV.JOB_NO;
  const auto driver = static_cast<std::int16_t>(1 + n % kDayDrivers);
  INV_DRIV.DRIVER_CODE = driver;
  form.driverLines.push_back({INV_DRIV, -1});
  const Decimal charge = Decimal::fromUnits(2000 + (n * 37) % 6000, 2);
  if (booking::okJob(form, charge) != booking::SaveOutcome::Saved) {
    ++desk.failed;
    return;
  }
  ++desk.booked;
  const std::uint32_t jobNo = INV.JOB_NO;
  if (n % 4 == 0) {
    INV = {};
    INV.JOB_NO = jobNo;
    const auto second = static_cast<std::int16_t>(1 + (n + 1) % kDayDrivers);
    if (ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY) == 0 &&
        despatch::allocateJobToDriver(jobNo, second, day, Time::fromHms(9, 0, 0)))
      ++desk.allocated;
    else
      ++desk.failed;
  }
  const std::string stamp = day.toSql();
  if (queueReply(deviceReply("P", jobNo, 1, stamp)) && queueReply(deviceReply("D", jobNo, 2, stamp)))
    ++desk.delivered;
  else
    ++desk.failed;
  if (despatch::moveJobBetweenOpsAndAccts(jobNo))
    ++desk.moved;
  else
    ++desk.failed;
}

long long dayCount(const char* sql) {
  db::Statement st;
  return st.run(sql) && st.fetch() ? st.integer(1).value_or(-1) : -1;
}

// The clients whose own systems send their jobs as XML files, a file of
// kDayXmlJobsAFile jobs at a time, into the import folder each has.
constexpr int kDayXmlClients = 10;
constexpr int kDayXmlJobsAFile = 20;

std::filesystem::path xmlFolderOf(const std::filesystem::path& root, int client) {
  return root / "xml" / dayClientCode(client);
}

bool dayXmlFolders(const std::filesystem::path& root) {
  for (int i = 1; i <= kDayXmlClients; ++i) {
    std::filesystem::create_directories(xmlFolderOf(root, i));
    if (!exec("UPDATE custfile SET QGT_DIRECTORY = ? WHERE CLIENT_CODE = ?",
              {xmlFolderOf(root, i).string(), dayClientCode(i)}))
      return false;
  }
  return exec("INSERT INTO service (SERVICE) VALUES ('ROAD')");
}

// File `n` of the day: the next client's jobs, dated the day; written under another
// name and renamed, and its time set a minute back, as a finished upload looks.
void dropXmlFile(const std::filesystem::path& root, int n) {
  const int client = 1 + n % kDayXmlClients;
  const auto folder = xmlFolderOf(root, client);
  const auto part = folder / ("upload-" + std::to_string(n) + ".part");
  {
    std::ofstream f(part, std::ios::binary);
    f << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<jobs>\n";
    for (int j = 0; j < kDayXmlJobsAFile; ++j)
      f << "<job><CLIENT_CODE>" << dayClientCode(client) << "</CLIENT_CODE><JOB_DATE>"
        << (Date::today() - 1).toSql() << "</JOB_DATE><TIME_READY>08:30:00</TIME_READY><REFERENCE>X" << n
        << "-" << j
        << "</REFERENCE><CONTACT>SAM</CONTACT><COD_AMOUNT>0</COD_AMOUNT><PU_SUBURB>BOTANY</PU_SUBURB>"
           "<PU_COMPANY>DEPOT</PU_COMPANY><PU_ADDR1>12 DOCK ROAD</PU_ADDR1><SERVICE_CODE>ROAD</SERVICE_CODE>"
           "<ITEMS>2</ITEMS><WEIGHT>30.5</WEIGHT><CUBIC>0.12</CUBIC><DEL_SUBURB>RYDE</DEL_SUBURB>"
           "<DEL_COMPANY>SHOP</DEL_COMPANY><DEL_ADDR1>1 MAIN ST</DEL_ADDR1></job>\n";
    f << "</jobs>\n";
  }
  const auto file = folder / ("jobs-" + std::to_string(n) + ".xml");
  std::filesystem::rename(part, file);
  std::filesystem::last_write_time(file,
                                   std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
}

// One client's balances and statements, to show where an invariant broke.
void showClientBooks(const char* when) {
  db::Statement st;
  if (st.run(
          "SELECT CURR_OS, PER_BAL1, PER_BAL2, TOTAL_OS, (SELECT COUNT(*) FROM stmnt s WHERE s.CLIENT_CODE = "
          "c.CLIENT_CODE), (SELECT SUM(STMNT_AMT_OS) FROM stmnt s WHERE s.CLIENT_CODE = c.CLIENT_CODE) FROM "
          "custfile c WHERE CLIENT_CODE = 'C0001'") &&
      st.fetch())
    std::printf("  C0001 %s: current %s, period 1 %s, period 2 %s, total %s; %s statements owing %s\n", when,
                st.text(1).value_or("").c_str(), st.text(2).value_or("").c_str(),
                st.text(3).value_or("").c_str(), st.text(4).value_or("").c_str(),
                st.text(5).value_or("").c_str(), st.text(6).value_or("").c_str());
}

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  const int jobs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 20000);
  const int threads = std::max(1, argc > 2 ? std::atoi(argv[2]) : 8);
  const int clients = std::max(1, argc > 3 ? std::atoi(argv[3]) : 300);
  // The web clients are the ones after the XML clients.
  const int browsers =
      std::clamp(argc > 4 ? std::atoi(argv[4]) : 4, 1, std::max(1, clients - kDayXmlClients));
  const auto webClientOf = [clients](int browser) {
    return dayClientCode(1 + (kDayXmlClients + browser - 1) % clients);
  };
  test::TestDatabase database("courierday");
  if (!database.ready()) {
    std::fprintf(stderr, "%s\n", database.problem().c_str());
    return 1;
  }
  auto& c = db::Connection::forThread();
  if (!table::createMissingTables(dict::registry(), c).empty() || !dayFixture(clients)) return 1;
  dict::DictionaryInit();
  GLO.LOGIN_ID = "BENCH";
  const auto folder =
      std::filesystem::temp_directory_path() / ("vok-day-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  services::writeSystableValue("Message Exchange Log Folder", folder.string());
  services::writeSystableValue("Job Signature Folder", folder.string());
  services::writeSystableValue("Job Images Folder", folder.string());
  if (!dayXmlFolders(folder)) return 1;
  services::writeSystableValue("XML Jobs Log Folder", folder.string());
  const int xmlFiles = std::max(1, jobs / 200);
  if (!bench::seedDayWebBookings(browsers, webClientOf)) return 1;
  web::SiteSettings site = portal::clientSite();
  site.port = 0;
  site.listenAddress = "127.0.0.1";
  site.threads = 2 * browsers;
  web::PortalServer portalServer(site, portal::clientRoutes());
  if (!portalServer.start()) {
    std::fprintf(stderr, "%s\n", portalServer.problem().c_str());
    return 1;
  }
  const int webJobs = std::max(1, jobs / 10);
  std::printf(
      "%d jobs, %d operator threads, %d clients, %d drivers; %d XML files of %d jobs imported; %d web "
      "bookings from %d browsers\n",
      jobs, threads, clients, kDayDrivers, xmlFiles, kDayXmlJobsAFile, webJobs, browsers);
  std::fflush(stdout);

  // The day: jobs handed out one at a time so that the threads finish together.
  std::vector<DayDesk> desks(static_cast<std::size_t>(threads));
  std::atomic<int> nextJob{0}, ready{0};
  std::vector<std::thread> workers;
  DayOperatorAnswers deviceAnswers, xmlAnswers;
  std::string deviceShows;
  Clock::time_point dayStart;
  std::mutex startMutex;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      DayDesk& desk = desks[static_cast<std::size_t>(t)];
      ui::setEventSource(&desk.answers);
      if (++ready == threads) {
        std::lock_guard lock(startMutex);
        dayStart = Clock::now();
      }
      while (ready.load() < threads) std::this_thread::yield();
      for (int n; (n = nextJob++) < jobs;) workOneJob(desk, n, clients);
      db::Connection::forThread().disconnect();
    });
  // The device server: one thread reading the replies in arrival order, as the service
  // does, until the operators are done and every reply is handled.
  std::atomic<int> desksDone{0};
  std::thread deviceThread([&] {
    ui::setEventSource(&deviceAnswers);
    devices::DeviceServer server(devices::Variant::Msglane);
    server.open();
    for (;;) {
      const bool last = desksDone.load() == threads;
      devices::readDeviceMessages(server);
      if (last && dayCount("SELECT COUNT(*) FROM ws_message_in") <= 0) break;
      if (!last) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    deviceShows = server.displayText();
    db::Connection::forThread().disconnect();
  });
  // The XML import service: the clients' files arrive through the day, one import cycle
  // after each, the last after the operators are done.
  std::thread xmlThread([&] {
    ui::setEventSource(&xmlAnswers);
    integration::OlderXmlImport importer;
    importer.open();
    for (int n = 0; n < xmlFiles; ++n) {
      while (desksDone.load() < threads && nextJob.load() < (n + 1) * (jobs / xmlFiles))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      dropXmlFile(folder, n);
      importer.cycle();
    }
    db::Connection::forThread().disconnect();
  });
  // The web clients: web booking k of n waits until the operators are k n-ths into their
  // jobs, so the bookings come through the day beside theirs.
  std::atomic<int> nextWebJob{0}, webBooked{0}, webFailed{0};
  std::atomic<long long> webMicroseconds{0};
  std::vector<std::thread> browserThreads;
  for (int b = 1; b <= browsers; ++b)
    browserThreads.emplace_back([&, b] {
      bench::DayWebBrowser browser(portalServer.port());
      if (!browser.logIn(b)) {
        std::fprintf(stderr, "web client %d could not log in\n", b);
        ++webFailed;
        return;
      }
      for (int k; (k = nextWebJob++) < webJobs;) {
        while (desksDone.load() < threads && nextJob.load() < static_cast<long long>(k) * jobs / webJobs)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto t = Clock::now();
        if (browser.book("WEB-" + std::to_string(k)))
          ++webBooked;
        else
          ++webFailed;
        webMicroseconds += std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t).count();
      }
      if (!browser.problem().empty())
        std::fprintf(stderr, "web client %d: %s\n", b, browser.problem().c_str());
    });
  for (auto& w : workers) w.join();
  const double operatorSeconds = secondsSince(dayStart);
  desksDone = threads;
  deviceThread.join();
  xmlThread.join();
  for (auto& b : browserThreads) b.join();
  const double daySeconds = secondsSince(dayStart);
  portalServer.stop();
  DayDesk total;
  for (const auto& d : desks) {
    total.booked += d.booked, total.allocated += d.allocated, total.delivered += d.delivered;
    total.moved += d.moved, total.failed += d.failed, total.answers.told += d.answers.told;
    for (const auto& said : d.answers.kept)
      if (total.answers.kept.size() < 5) total.answers.kept.push_back(said);
  }
  std::printf(
      "day: %.1f s, %.0f jobs/s; booked %ld, second driver allocated %ld, pickup and delivery reported %ld, "
      "to accounts %ld, "
      "failed steps %ld, messages %d\n",
      daySeconds, total.booked / daySeconds, total.booked, total.allocated, total.delivered, total.moved,
      total.failed, total.answers.told);
  for (const auto& said : total.answers.kept) std::printf("  told: %s\n", said.c_str());
  std::printf("operators done in %.1f s; replies handled by one device server (%s)\n", operatorSeconds,
              deviceShows.find("ERROR") == std::string::npos ? "no SQL errors" : "SQL ERRORS on its display");
  const long long deliveredJobs = dayCount("SELECT COUNT(*) FROM inv WHERE DATE_DELIVERED IS NOT NULL");
  const long long importedJobs = dayCount("SELECT COUNT(*) FROM inv WHERE SERVICE = 'ROAD'");
  std::printf("XML import: %lld of %d jobs booked from %d files\n", importedJobs, xmlFiles * kDayXmlJobsAFile,
              xmlFiles);
  const long long webStored = dayCount("SELECT COUNT(*) FROM inv WHERE BOOKED_VIA = 'W'");
  std::printf(
      "web bookings: %d of %d saved (%lld stored, %d failed), %.1f bookings/s over the day, %.1f ms a "
      "booking (form and save)\n",
      webBooked.load(), webJobs, webStored, webFailed.load(), webBooked.load() / daySeconds,
      webMicroseconds.load() / 1000.0 / std::max(1, webBooked.load() + webFailed.load()));
  std::printf("jobs in accounts %lld, delivered %lld, driver lines %lld\n",
              dayCount("SELECT COUNT(*) FROM inv WHERE STATUS = 'A'"), deliveredJobs,
              dayCount("SELECT COUNT(*) FROM inv_driv"));
  std::fflush(stdout);

  // The daily invoice run over the day, each client confirmed, each PDF drawn.
  ui::ScriptedEventSource office;
  office.idle(std::chrono::hours(24));
  ui::setEventSource(&office);
  invoicing::InvoiceRunSettings s;
  s.runDate = Date::today() - 1;
  s.archiveRoot = (folder / "invoices").string();
  s.company = "Varno Couriers";
  invoicing::InvoiceRunHooks hooks;
  hooks.confirmBilling = [](const std::string&) { return true; };
  std::vector<std::string> runTold;
  hooks.tell = [&runTold](const std::string& text, const std::string& caption) {
    if (runTold.size() < 5) runTold.push_back(caption + ": " + text);
  };
  auto t0 = Clock::now();
  const auto run = invoicing::runInvoices(s, hooks);
  const double invoiceSeconds = secondsSince(t0);
  long billed = 0;
  for (const auto& r : run) billed += r.billed;
  std::printf("invoice run: %.2f s, %zu clients, %ld billed (%.1f ms a client)\n", invoiceSeconds, run.size(),
              billed, invoiceSeconds * 1000 / std::max<std::size_t>(run.size(), 1));
  for (const auto& said : runTold) std::printf("  told: %s\n", said.c_str());
  if (!run.empty())
    std::printf("  first: %s produced %d pdf %d jobs %zu\n", run[0].client.c_str(), run[0].produced,
                run[0].pdfWritten, run[0].jobs.size());
  std::fflush(stdout);

  const auto afterRun = pcj::checkReceivables();
  std::printf("receivables invariants after the invoice run: %s (%zu broken)\n",
              afterRun.empty() ? "hold" : "BROKEN", afterRun.size());
  for (std::size_t i = 0; i < afterRun.size() && i < 3; ++i) std::printf("  %s\n", afterRun[i].c_str());
  showClientBooks("after the invoice run");

  // The weekly client period end (the daily clients with it).
  periodend::ClientPeriodEndRequest close;
  close.period = 'W';
  close.periodEnd = Date::today() + 3;
  close.nextPeriodEnd = periodend::proposedNextPeriodEnd('W', close.periodEnd);
  t0 = Clock::now();
  const auto ended = periodend::closeClientPeriod(close);
  const double periodSeconds = secondsSince(t0);
  std::printf("client period end: %.2f s, %s, %d clients%s%s\n", periodSeconds,
              ended.done ? "closed" : "NOT closed", ended.clients, ended.message.empty() ? "" : ": ",
              ended.message.c_str());
  std::fflush(stdout);

  t0 = Clock::now();
  const auto broken = pcj::checkReceivables();
  std::printf("receivables invariants: %s (%zu broken, checked in %.2f s)\n",
              broken.empty() ? "hold" : "BROKEN", broken.size(), secondsSince(t0));
  showClientBooks("after the period end");
  for (std::size_t i = 0; i < broken.size() && i < 10; ++i) std::printf("  %s\n", broken[i].c_str());
  std::filesystem::remove_all(folder);
  const bool ok = total.failed == 0 && total.booked == jobs && deliveredJobs == jobs &&
                  importedJobs == xmlFiles * kDayXmlJobsAFile && webBooked.load() == webJobs &&
                  webStored == webJobs && afterRun.empty() && ended.done && broken.empty();
  return ok ? 0 : 1;
}
