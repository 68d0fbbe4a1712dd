// Jobs booked per second by the older client XML job import from one file of many job
// records (checked, numbered from the web counter, each job with one extra leg, all in
// one transaction with the file's record), against the bare inserts of the same job
// and leg rows in one transaction. No mail address is given, so no mail is sent.
//   build/bench/bench_xml_import [jobs]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_sql.h"
#include "dictionary/library/vokglob.h"
#include "dictionary/table_support.h"
#include "integration/library/older_xml_import.h"
#include "platform/core/heap_tuning.h"
#include "platform/db/statement.h"
#include "platform/table/schema.h"
#include "services/settings/settings_access.h"
#include "tests/support/test_db.h"

using namespace vok;
using Clock = std::chrono::steady_clock;

namespace {

using bench::exec;

// Gives -1 when the query fails or has no value, which can't equal a job count in the closing
// check.
long long count(const char* sql) {
  db::Statement st;
  return st.run(sql) && st.fetch() ? st.integer(1).value_or(-1) : -1;
}

// One job with its extra leg in the EL_ fields. Only the reference and the delivery company vary:
// record 7 has REF 7 and SHOP 7, as the bare insert for 7 does.
std::string record(int i) {
  const std::string n = std::to_string(i);
  return "<job><CLIENT_CODE>ACME</CLIENT_CODE><JOB_DATE>2024-03-05</JOB_DATE><TIME_READY>08:30:00</"
         "TIME_READY>"
         "<REFERENCE>REF " +
         n +
         "</REFERENCE><CONTACT>SAM</CONTACT><COD_AMOUNT>0</COD_AMOUNT>"
         "<PU_SUBURB>BOTANY</PU_SUBURB><PU_COMPANY>ACME DEPOT</PU_COMPANY><PU_ADDR1>12 DOCK ROAD</PU_ADDR1>"
         "<PU_NOTES>Rear "
         "dock</PU_NOTES><SERVICE_CODE>ROAD</SERVICE_CODE><ITEMS>2</ITEMS><WEIGHT>30.5</WEIGHT>"
         "<CUBIC>0.12</CUBIC><DEL_SUBURB>RYDE</DEL_SUBURB><DEL_COMPANY>SHOP " +
         n +
         "</DEL_COMPANY>"
         "<DEL_ADDR1>1 MAIN "
         "ST</DEL_ADDR1><EL_SERVICE>ROAD</EL_SERVICE><EL_ITEMS>1</EL_ITEMS><EL_WEIGHT>5</EL_WEIGHT>"
         "<EL_CUBIC>0.01</EL_CUBIC><EL_SUBURB>MANLY</EL_SUBURB><EL_COMPANY>SHOP TWO</EL_COMPANY></job>\n";
}

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  const int jobs = argc > 1 ? std::atoi(argv[1]) : 5000;
  test::TestDatabase database("xmlimportbench");
  if (!database.ready()) {
    std::fprintf(stderr, "%s\n", database.problem().c_str());
    return 1;
  }
  auto& c = db::Connection::forThread();
  if (!table::createMissingTables(dict::registry(), c).empty()) return 1;
  dict::DictionaryInit();
  const auto folder =
      std::filesystem::temp_directory_path() / ("vok-xml-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "acme");
  services::writeSystableValue("XML Jobs Log Folder", folder.string());
  // The client's directory is the folder that batch.xml is written to below, and the service is
  // the one named by every job and leg in the file.
  if (!exec("INSERT INTO custfile (CLIENT_CODE, NAME, QGT_DIRECTORY) VALUES ('ACME', 'Acme', ?)",
            {(folder / "acme").string()}) ||
      !exec("INSERT INTO service (SERVICE) VALUES ('ROAD')") ||
      !exec("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED) VALUES ('INV', 100000)"))
    return 1;

  // The bare inserts of the same rows, one transaction.
  db::Statement job, leg;
  // The fixed values repeat those in record(), with the pickup notes carried into DRIVER_INSTR. A
  // change to one needs the same change in the other, or the two sides no longer write the same
  // rows.
  job.prepare(
      "INSERT INTO inv (JOB_NO, BOOKED_VIA, BOOKED_BY, DATE_CREATED, TIME_CREATED, CLIENT_CODE, JOB_DATE, "
      "TIME_READY, "
      "REFERENCE, CONTACT, FR_LOC, FR_DET1, FR_DET2, SERVICE, ITEMS, WEIGHT, CUBIC, TO_LOC, TO_DET1, "
      "TO_DET2, "
      "DRIVER_INSTR) VALUES (?, 'D', 'QGT', CURDATE(), CURTIME(), 'ACME', '2024-03-05', '08:30:00', ?, "
      "'SAM', "
      "'BOTANY', 'ACME DEPOT', '12 DOCK ROAD', 'ROAD', 2, 30.5, 0.12, 'RYDE', ?, '1 MAIN ST', 'Pickup Info: "
      "Rear "
      "dock')");
  leg.prepare(
      "INSERT INTO inv_foj (JOB_NO, POSITION, SERVICE, TO_LOC, TO_DET1, WEIGHT, CUBIC, ITEMS) VALUES (?, 3, "
      "'ROAD', "
      "'MANLY', 'SHOP TWO', 5, 0.01, 1)");
  // Both statements are prepared before the clock starts, so the bare time holds only the
  // transaction: its begin, two inserts a job and the commit.
  auto t0 = Clock::now();
  if (!c.begin()) return 1;
  for (int i = 0; i < jobs; ++i) {
    job.execute({i + 1, "REF " + std::to_string(i), "SHOP " + std::to_string(i)});
    leg.execute({i + 1});
  }
  if (!c.commit()) return 1;
  // The mean over all jobs, commit included: 2 seconds for 5000 jobs is 400 us a job, printed
  // below as 2500 jobs/s.
  const double bareUs = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / jobs;
  // The bare rows must go before the import, as the closing counts take in whole tables and would
  // otherwise include them.
  exec("DELETE FROM inv");
  exec("DELETE FROM inv_foj");

  {
    // The block closes the stream, so the file is complete on disk before its time is set and the
    // importer looks for it.
    std::ofstream f(folder / "acme" / "batch.xml", std::ios::binary);
    f << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<jobs>\n";
    for (int i = 0; i < jobs; ++i) f << record(i);
    f << "</jobs>\n";
  }
  // Dates the file a minute back. This has to follow the close, since a late flush would set the
  // time to now again.
  std::filesystem::last_write_time(folder / "acme" / "batch.xml",
                                   std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
  integration::OlderXmlImport importer;
  importer.open();
  // Taken after open(), so the statements and time of opening the importer are left out and only
  // the cycle is measured.
  const auto statementsBefore = c.statementCount();
  auto t1 = Clock::now();
  importer.cycle();
  // Read before the two COUNT queries below send statements of their own. Statements sent once per
  // file are spread over the jobs: 15 010 for 5000 jobs prints as 3.0.
  const double perJob = static_cast<double>(c.statementCount() - statementsBefore) / jobs;
  const double importUs = std::chrono::duration<double, std::micro>(Clock::now() - t1).count() / jobs;
  const long long booked = count("SELECT COUNT(*) FROM inv");
  const long long legs = count("SELECT COUNT(*) FROM inv_foj");

  std::filesystem::remove_all(folder);
  std::printf("jobs: %d in one file, %lld booked, %lld legs\n", jobs, booked, legs);
  std::printf("bare inserts:   %8.1f us a job  (%7.0f jobs/s)\n", bareUs, 1e6 / bareUs);
  std::printf("file import:    %8.1f us a job  (%7.0f jobs/s)  ratio %.2f, %.1f statements a job\n", importUs,
              1e6 / importUs, importUs / bareUs, perJob);
  // Succeeds only when each record gave one job and one leg, so a fast run that dropped or doubled
  // rows ends with exit code 1.
  return booked == jobs && legs == jobs ? 0 : 1;
}
