// The SQL list's first page over a table of 10 000 and of 100 000 rows, printed as a
// ratio: pages are read by key values with LIMIT, so the time must not grow with the
// table. Then the jobs list (the cancelled and job lists' shape: fourteen columns, in
// date order, a day's jobs and the whole table) at 10 000 and at 1 000 000 jobs. Runs on
// the private server:
//   build-release/bench/bench_list_page [jobs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dictionary/tables/inv.h"
#include "dictionary/tables/service.h"
#include "platform/core/heap_tuning.h"
#include "platform/table/schema.h"
#include "platform/ui/patterns/sql_list.h"
#include "tests/support/test_db.h"

using namespace vok;
using Clock = std::chrono::steady_clock;

namespace {

bool fill(int from, int to) {
  // The sequence engine of MariaDB numbers the rows in one statement.
  return db::Connection::forThread().execute(
      "INSERT INTO service (SERVICE, DESCR) SELECT CONCAT('S', LPAD(seq, 7, '0')), CONCAT('Service ', seq) "
      "FROM seq_" +
      std::to_string(from) + "_to_" + std::to_string(to));
}

// Median time of opening the list on its first page, in microseconds, for the order of
// the key column and for a locator on it.
double firstPage(bool locate) {
  std::vector<double> times;
  for (int i = 0; i < 41; ++i) {
    ui::Window w("Service Codes");
    ui::Control& list = w.list("List");
    ui::SqlList rows(w, list, ACCESS_SERVICE, "SER");
    rows.addColumn("Code",
                   rows.addSelectField(&dict::SERVICE_Record::SERVICE, dict::SERVICE_Record::BY_SERVICE),
                   "@s10");
    rows.addColumn("Description", rows.addSelectField(&dict::SERVICE_Record::DESCR), "@s25");
    rows.model().pageRows = 20;
    auto start = Clock::now();
    if (locate)
      rows.setLocatorText("S00050");
    else
      rows.load();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    if (rows.model().rows.size() != 20)
      std::fprintf(stderr, "short page: %zu rows\n", rows.model().rows.size());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Jobs from..to, 500 a day from 2020-01-01 on, spread over 200 clients.
bool fillJobs(int from, int to) {
  return db::Connection::forThread().execute(
      "INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_DATE, STATUS, TO_ACTION, JOB_SOURCE, REFERENCE, SERVICE, "
      "ITEMS, "
      "WEIGHT, FR_LOC, TO_LOC, INV_CHG, GST_AMT) SELECT seq, CONCAT('C', LPAD(seq % 200, 4, '0')), "
      "DATE_ADD('2020-01-01', INTERVAL seq DIV 500 DAY), 'A', 'D', 'Local', CONCAT('R', seq), 'STD', 1, 2.5, "
      "'North', 'South', 25.00, 2.50 FROM seq_" +
      std::to_string(from) + "_to_" + std::to_string(to));
}

// Median time of the jobs list's first page in date order, in microseconds: the whole
// table (`day` empty) or one day's jobs, optionally located at a date.
double jobsFirstPage(const std::string& day, const std::string& locate) {
  std::vector<double> times;
  for (int i = 0; i < 21; ++i) {
    ui::Window w("Jobs");
    ui::Control& list = w.list("List");
    ui::SqlList rows(w, list, ACCESS_INV, "INV");
    rows.addColumn("S", rows.addSelectField(&dict::INV_Record::STATUS), "@s1");
    rows.addColumn("Date", rows.addSelectField(&dict::INV_Record::JOB_DATE, dict::INV_Record::DATE_KEY),
                   "@d6");
    rows.addColumn("Client Code",
                   rows.addSelectField(&dict::INV_Record::CLIENT_CODE, dict::INV_Record::CLIENT_KEY), "@s10");
    using R = dict::INV_Record;
    const auto column = [&rows](const char* header, auto member) {
      rows.addColumn(header, rows.addSelectField(member));
    };
    column("REFERENCE", &R::REFERENCE);
    column("CON_NOTE", &R::CON_NOTE);
    column("SERVICE", &R::SERVICE);
    column("ITEMS", &R::ITEMS);
    column("WEIGHT", &R::WEIGHT);
    column("CUBIC", &R::CUBIC);
    column("FR_LOC", &R::FR_LOC);
    column("TO_LOC", &R::TO_LOC);
    column("INV_CHG", &R::INV_CHG);
    column("GST_AMT", &R::GST_AMT);
    column("POD_NAME", &R::POD_NAME);
    rows.addColumn("Job No.", rows.addSelectField(&dict::INV_Record::JOB_NO, dict::INV_Record::JOB_NO_KEY),
                   "@n13");
    if (!day.empty()) rows.setWhereText("INV.JOB_DATE = ?", {day});
    rows.setSort(1);
    rows.model().pageRows = 20;
    auto start = Clock::now();
    if (locate.empty())
      rows.load();
    else
      rows.setLocatorText(locate);
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    if (rows.model().rows.size() != 20)
      std::fprintf(stderr, "short jobs page: %zu rows\n", rows.model().rows.size());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

struct JobsFigures {
  double all, day, located;
};

JobsFigures jobsFigures() {
  (void)jobsFirstPage({}, {});  // the buffer pool warmed
  return {jobsFirstPage({}, {}), jobsFirstPage("2020-01-05", {}), jobsFirstPage({}, "06/01/20")};
}

}  // namespace

int main(int argc, char** argv) {
  const int jobs = argc > 1 ? std::atoi(argv[1]) : 1000000;
  vok::platform::tuneHeap();
  test::TestDatabase database("bench_list");
  if (!database.ready()) {
    std::fprintf(stderr, "%s\n", database.problem().c_str());
    return 1;
  }
  table::createMissingTables(dict::registry(), db::Connection::forThread());
  if (!fill(1, 10000)) {
    std::fprintf(stderr, "%s\n", db::Connection::forThread().lastError().describe().c_str());
    return 1;
  }
  double small = firstPage(false), smallLocated = firstPage(true);
  fill(10001, 100000);
  db::Connection::forThread().execute("ANALYZE TABLE service");
  double large = firstPage(false), largeLocated = firstPage(true);
  std::printf("first page, key order:  10000 rows %.0f us, 100000 rows %.0f us, ratio %.2f\n", small, large,
              large / small);
  std::printf("first page, locator:    10000 rows %.0f us, 100000 rows %.0f us, ratio %.2f\n", smallLocated,
              largeLocated, largeLocated / smallLocated);

  if (!fillJobs(1, 10000)) {
    std::fprintf(stderr, "%s\n", db::Connection::forThread().lastError().describe().c_str());
    return 1;
  }
  db::Connection::forThread().execute("ANALYZE TABLE inv");
  const JobsFigures few = jobsFigures();
  for (int from = 10001; from <= jobs; from += 100000)
    if (!fillJobs(from, std::min(jobs, from + 99999))) {
      std::fprintf(stderr, "%s\n", db::Connection::forThread().lastError().describe().c_str());
      return 1;
    }
  db::Connection::forThread().execute("ANALYZE TABLE inv");
  const JobsFigures many = jobsFigures();
  std::printf("jobs list, date order:  10000 jobs %.0f us, %d jobs %.0f us, ratio %.2f\n", few.all, jobs,
              many.all, many.all / few.all);
  std::printf("jobs list, one day:     10000 jobs %.0f us, %d jobs %.0f us, ratio %.2f\n", few.day, jobs,
              many.day, many.day / few.day);
  std::printf("jobs list, date locator: 10000 jobs %.0f us, %d jobs %.0f us, ratio %.2f\n", few.located, jobs,
              many.located, many.located / few.located);
  return 0;
}
