// A newcomer's first run, headless: the schema tool and the demonstration loader run as
// programs on a fresh database, as scripts/run.sh runs them; then a job is booked,
// priced, allocated and moved to accounts on the demonstration data through the real
// windows, driven by the scripted event source; and the run command's portals start on
// that database, take a booking over real HTTP and stop again.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop/demo/demo_company.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/service.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/despatch/boards/board_windows.h"
#include "jobs/despatch/joblists/job_list_windows.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/ui/message_window.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/window.h"
#include "platform/web/portal_server.h"
#include "tests/support/test_db.h"
#include "tests/ui/ui_test_support.h"
#include "tests/web/browser.h"
#include "web/agent/agent_pages.h"
#include "web/portal/portal_pages.h"

extern char** environ;

using namespace vok;
using namespace vok::ui;

namespace {

// The "Job No." column of the unallocated-jobs board.
constexpr int kJobNoColumn = 17;

struct ProgramRun {
  int exitCode = -1;
  std::string output;
};

// Runs `program` with `args` and, added to this process's environment, `extraEnv`;
// standard output and error are read back. No shell is involved.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& extraEnv) {
  ProgramRun result;
  static std::atomic<int> runs{0};
  const auto out = std::filesystem::temp_directory_path() /
                   ("vok_demo_out_" + std::to_string(::getpid()) + "_" + std::to_string(++runs));
  std::vector<std::string> argText{program};
  argText.insert(argText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) envText.emplace_back(*e);
  if (!std::getenv("ASAN_OPTIONS")) envText.emplace_back("ASAN_OPTIONS=detect_leaks=0");
  envText.insert(envText.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return result;
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  result.output = text.str();
  std::filesystem::remove(out);
  return result;
}

// scripts/run.sh's set-up of a database: its tables, then the demonstration company.
ProgramRun schemaTool(const std::string& connection) {
  return runProgram(VOK_SCHEMA_PROGRAM, {connection}, {});
}
// The folder of this machine that the run command gives the clients' document folders.
std::filesystem::path demoDocuments() {
  return std::filesystem::temp_directory_path() / ("vok_demo_docs_" + std::to_string(::getpid()));
}
ProgramRun demoLoader(const std::string& connection) {
  return runProgram(VOK_DEMO_PROGRAM, {},
                    {"VOK_DB_CONNECTION=" + connection, "VOK_DEMO_WEB_PASSWORD=Coastal-Demo-1",
                     "VOK_DEMO_DOCUMENTS=" + demoDocuments().string()});
}

std::string text(const std::string& sql, const std::vector<db::Param>& params = {}) {
  db::Statement st;
  EXPECT_TRUE(st.run(sql, params)) << sql << ": " << st.error().describe();
  if (!st.fetch()) return "<no row>";
  return st.text(1).value_or("<null>");
}

long long number(const std::string& sql, const std::vector<db::Param>& params = {}) {
  return std::stoll(text(sql, params));
}

// The test's database, set up by the two programs; the in-process windows use it too.
class FirstRunDatabase : public ::testing::Environment {
 public:
  void SetUp() override {
    test::privateIni("demo_first_run");
    db_ = std::make_unique<test::TestDatabase>("demo_first_run");
    ASSERT_TRUE(db_->ready()) << db_->problem();
    const ProgramRun schema = schemaTool(db_->connectionString());
    ASSERT_EQ(schema.exitCode, 0) << schema.output;
    first = demoLoader(db_->connectionString());
    loadedOn = Date::today();
    loadedAt = Time::now();
    ui::installMessageWindows();
  }
  void TearDown() override {
    db_.reset();
    std::filesystem::remove_all(demoDocuments());
  }

  ProgramRun first;
  Date loadedOn;  // when the first load had finished
  Time loadedAt;
  const test::TestDatabase& database() const { return *db_; }

 private:
  std::unique_ptr<test::TestDatabase> db_;
};

auto* const env = static_cast<FirstRunDatabase*>(::testing::AddGlobalTestEnvironment(new FirstRunDatabase));

class FirstRun : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    GLO.LOGIN_ID = "CLERK";
    GLO.MULTI_BRANCH = "N";
    GLO.MDT_SYSTEM = "N";
  }
};

TEST_F(FirstRun, TheLoaderFillsAnEmptyDatabaseOnceWithAPricedCompany) {
  ASSERT_EQ(env->first.exitCode, 0) << env->first.output;
  EXPECT_NE(env->first.output.find("loaded: 7 jobs"), std::string::npos) << env->first.output;

  EXPECT_EQ(text("SELECT CONCAT_WS('/', COY_NAME, GST_PERCENT1, CITY_LOC) FROM control WHERE REC_NO = 1"),
            "Harbour City Couriers Pty Ltd/10.00/SYDNEY");
  // The client period dates: the current period ends and, behind each, thirteen closed
  // periods a week, a fortnight and a month apart, which the period end and the aged
  // debtors read.
  for (int n : {1, 2, 6, 13}) {
    const std::string per = "AGE_PER" + std::to_string(n);
    EXPECT_EQ(text("SELECT CONCAT_WS('/', DATEDIFF(NEXT_PEND_W, " + per + "_W), DATEDIFF(NEXT_PEND_F, " +
                   per + "_F), " + per + "_M = LAST_DAY(NEXT_PEND_M - INTERVAL " + std::to_string(n) +
                   " MONTH), NEXT_PEND_M = LAST_DAY(NEXT_PEND_M)) FROM control WHERE REC_NO = 1"),
              std::to_string(7 * n) + "/" + std::to_string(14 * n) + "/1/1")
        << per;
  }
  struct Count {
    const char* table;
    long long rows;
  } counts[] = {{"branches", 1},  {"service", 3},        {"rates", 4},     {"rates_wbreak", 3},
                {"drivrates", 3}, {"locfile", 8},        {"distfile", 56}, {"custfile", 3},
                {"drivfile", 3},  {"container_type", 4}, {"pudeladdr", 6}};
  for (const auto& c : counts)
    EXPECT_EQ(number(std::string("SELECT COUNT(*) FROM ") + c.table), c.rows) << c.table;

  // The demonstration jobs as the office left them: two waiting for a driver, two on the
  // road, one delivered, two in accounts; each priced by the system, numbered by the counter.
  EXPECT_EQ(text("SELECT GROUP_CONCAT(CONCAT(JOB_NO, ':', COALESCE(STATUS, ''), ':', "
                 "(SELECT COUNT(*) FROM inv_driv d WHERE d.JOB_NO = inv.JOB_NO), ':', "
                 "DATE_DELIVERED IS NOT NULL) ORDER BY JOB_NO) FROM inv WHERE BOOKED_BY = 'DEMO'"),
            "100001:A:1:1,100002::1:1,100003:A:1:1,100004::1:0,100005::1:0,100006::0:0,100007::0:0");
  EXPECT_EQ(number("SELECT COUNT(*) FROM inv WHERE BOOKED_BY = 'DEMO' AND INV_CHG > 0 AND GST_AMT > 0"), 7);
  // Three of them are handed to the partner carrier, whose agent login keeps only the
  // hash of the password the load was given.
  EXPECT_EQ(text("SELECT GROUP_CONCAT(JOB_NO ORDER BY JOB_NO) FROM inv WHERE AGENT_CODE = 'COASTAL'"),
            "100002,100004,100006");
  EXPECT_EQ(text("SELECT CONCAT(COMPANY_CODE, ':', LOGIN_ID, ':', LOGIN_TYPE, ':', LEFT(PASSWORD, 10)) FROM "
                 "webuser WHERE LOGIN_TYPE = 'A'"),
            "COASTAL:dispatch:A:$argon2id$");

  // Job 100003 worked by hand from the demonstration rates: Mascot Auto Parts, taxi
  // truck (TT1), Mascot to Bankstown, 185.0 kg, yesterday:
  //   basic 49.00 + 15 km x 1.900 = 28.50, weight band 0-250 kg: 19 units of 10 kg x 1.60
  //   = 30.40; 107.90 (above the 65.00 minimum, already on 0.05);
  //   fuel surcharge, the company's rate 2 after the change date, 9.00 %: 9.711 -> 9.71;
  //   charge 117.61, GST 10 % 11.761 -> 11.76. In accounts: the client owes 129.37.
  EXPECT_EQ(
      text("SELECT CONCAT_WS('/', KM, FUEL_SURCHARGE_AMT, INV_CHG, GST_AMT) FROM inv WHERE JOB_NO = 100003"),
      "15/9.71/117.61/11.76");
  // Its payment of the same amount, posted on account, leaves it owing nothing.
  EXPECT_EQ(text("SELECT CONCAT_WS('/', TOTAL_OS, CURR_SALES) FROM custfile WHERE CLIENT_CODE = 'MASCAUTO'"),
            "0.00/117.61");
  EXPECT_EQ(
      text("SELECT GROUP_CONCAT(CONCAT_WS(':', CLIENT_CODE, TYPE, AMOUNT, UNALLOC_AMT, STATUS) ORDER BY "
           "REC_NO) FROM pcjfile"),
      "HARBLAW:CSH:250.00:250.00:NEW,MASCAUTO:CSH:129.37:129.37:NEW,PARRAPRT:C/N:15.00:15.00:NEW");
  // Billed monthly and weekly; the weekly one keeps its stock in the warehouse, whose
  // menu is on: 3 pallets of 40 and 12 loose brake pads, 18 alternators, all put away
  // and committed.
  EXPECT_EQ(text("SELECT GROUP_CONCAT(CONCAT(CLIENT_CODE, ':', BILLING_PER, ':', WAREHOUSE_CLIENT) ORDER BY "
                 "CLIENT_CODE) FROM custfile"),
            "HARBLAW:M:N,MASCAUTO:W:Y,PARRAPRT:M:N");
  EXPECT_EQ(text("SELECT PARAMETERVALUE FROM config WHERE PARAMETERNAME = 'Warehouse Interface'"), "Y");
  EXPECT_EQ(text("SELECT GROUP_CONCAT(CONCAT_WS(':', PRODUCT_CODE, STORAGE_TYPE, UNITS_ONHAND, IS_READY, "
                 "LOCATION_CODE <> '') ORDER BY ID) FROM stock_item"),
            "BRK-PAD-F:Pallet:40:Y:1,BRK-PAD-F:Pallet:40:Y:1,BRK-PAD-F:Pallet:40:Y:1,BRK-PAD-F:Unit:12:Y:1,"
            "ALT-12V:Unit:18:Y:1");

  // Today's jobs have got no further than the clock: nothing of them is booked,
  // despatched, picked up or delivered after the load (a load before 01:40 keeps the
  // day's own times, which begin at 08:45).
  if (env->loadedAt > Time::fromHms(1, 40, 0)) {
    const std::string later = "> ?";
    EXPECT_EQ(number("SELECT COUNT(*) FROM inv WHERE BOOKED_BY = 'DEMO' AND JOB_DATE = ? AND (TIME_CREATED " +
                         later + " OR TIME_DESPATCHED " + later + " OR TIME_PICKED_UP " + later +
                         " OR TIME_DELIVERED " + later + ")",
                     {env->loadedOn.toSql(), env->loadedAt.toSql(), env->loadedAt.toSql(),
                      env->loadedAt.toSql(), env->loadedAt.toSql()}),
              0);
  }

  // The client logins: the booking portal's books for two clients, the client portal's
  // for one; each keeps only its password's hash. The booking portal has a port of its own.
  EXPECT_EQ(
      text("SELECT GROUP_CONCAT(CONCAT_WS('/', u.COMPANY_CODE, u.LOGIN_ID, u.LOGIN_TYPE, u.QUOTES, "
           "LEFT(u.PASSWORD, 10), (SELECT GROUP_CONCAT(a.CLIENT_CODE ORDER BY a.LINE_NO) FROM webusera a "
           "WHERE a.USER_ID = u.USER_ID)) ORDER BY u.USER_ID SEPARATOR ' ') FROM webuser u WHERE "
           "u.LOGIN_TYPE = 'C'"),
      "PARRA/megan/C/Y/$argon2id$/PARRAPRT,MASCAUTO HARBOUR/anna/C/Y/$argon2id$/HARBLAW");
  EXPECT_EQ(text("SELECT VARIABLEVALUE FROM systable WHERE VARIABLENAME = 'Booking Portal Port'"), "8882");
  // Each client's documents in its folder on the office's server, which the portals find
  // in the folder of this machine the load was given (made for each client).
  EXPECT_EQ(text("SELECT GROUP_CONCAT(DOC_DIRECTORY ORDER BY CLIENT_CODE SEPARATOR ' ') FROM custfile"),
            "D:\\ClientDocs\\HARBLAW D:\\ClientDocs\\MASCAUTO D:\\ClientDocs\\PARRAPRT");
  EXPECT_EQ(text("SELECT VARIABLEVALUE FROM systable WHERE VARIABLENAME = 'Portal Document Folders'"),
            "D:\\ClientDocs=" + demoDocuments().string());
  for (const char* client : {"HARBLAW", "MASCAUTO", "PARRAPRT"})
    EXPECT_TRUE(std::filesystem::is_directory(demoDocuments() / client)) << client;
  // The container types a container of a booking is chosen from.
  EXPECT_EQ(text("SELECT GROUP_CONCAT(TYPE ORDER BY TYPE) FROM container_type"),
            "20ft General Purpose,20ft Refrigerated,40ft General Purpose,40ft High Cube");

  // A second start finds the control record and leaves the company as it is.
  const long long jobs = number("SELECT COUNT(*) FROM inv");
  const ProgramRun again = demoLoader(env->database().connectionString());
  EXPECT_EQ(again.exitCode, 0) << again.output;
  EXPECT_NE(again.output.find("set up already"), std::string::npos) << again.output;
  EXPECT_EQ(number("SELECT COUNT(*) FROM inv"), jobs);
  EXPECT_EQ(number("SELECT COUNT(*) FROM custfile"), 3);
}

TEST_F(FirstRun, ALoadThatCannotFinishOrFindsACompanyLeavesTheDatabaseAsItWas) {
  // The library call on the loaded database: the control record stops it.
  EXPECT_EQ(demo::loadDemonstrationCompany().outcome, demo::DemoLoad::Outcome::AlreadySetUp);

  struct Case {
    const char* name;
    const char* prepare;  // run in the fresh database after its schema ({db} names it)
    int exitCode;
    const char* said;
    long long rowsLeft;  // control, services, rates, clients, drivers and jobs afterwards
  } cases[] = {
      {"a client of its own but no control record yet",
       "INSERT INTO `{db}`.custfile (CLIENT_CODE, NAME, STATUS) VALUES ('OWN', 'Own', 'A')", 0,
       "custfile already holds rows", 1},
      // The master files are written by then: all of them go again.
      {"the server refuses the first job",
       "CREATE TRIGGER `{db}`.refuse_jobs BEFORE INSERT ON `{db}`.inv FOR EACH ROW "
       "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'no jobs today'",
       1, "The database refused the operation", 0},
  };
  db::Connection admin;
  ASSERT_TRUE(admin.connect(test::connectionStringFor("mysql"))) << admin.lastError().describe();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = env->database().name() + "_scratch";
    const auto named = [&name](std::string sql) {
      for (auto at = sql.find("{db}"); at != std::string::npos; at = sql.find("{db}"))
        sql.replace(at, 4, name);
      return sql;
    };
    admin.execute(named("DROP DATABASE IF EXISTS `{db}`"));
    ASSERT_TRUE(
        admin.execute(named("CREATE DATABASE `{db}` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci")));
    const std::string connection = test::connectionStringFor(name);
    ASSERT_EQ(schemaTool(connection).exitCode, 0);
    ASSERT_TRUE(admin.execute(named(c.prepare))) << admin.lastError().describe();

    const ProgramRun run = demoLoader(connection);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("no jobs today"), std::string::npos) << "the server's own text: " << run.output;
    db::Statement st(admin);
    std::string sum = "SELECT 0";
    for (const char* table : {"control", "service", "rates", "rates_wbreak", "distfile", "custfile",
                              "drivfile", "drivlog", "counters", "inv", "inv_driv"})
      sum += named(std::string(" + (SELECT COUNT(*) FROM `{db}`.") + table + ")");
    ASSERT_TRUE(st.run(sum)) << st.error().describe();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.integer(1).value_or(-1), c.rowsLeft);
    st.closeCursor();
    admin.execute(named("DROP DATABASE `{db}`"));
  }
}

TEST_F(FirstRun, LoadsOfTwoCompaniesOnOneServerDoNotWaitOnEachOther) {
  db::Connection admin;
  ASSERT_TRUE(admin.connect(test::connectionStringFor("mysql"))) << admin.lastError().describe();
  // A load running for another company's database on the same server does not hold this
  // one up: the other load is held at its control record, behind a gate this test keeps
  // closed until the second load has finished. Had the second load waited on the first
  // one's lock it would give up ("another load ... is running") instead of loading; no
  // clock decides, so a loaded machine cannot fail it.
  const std::string slow = env->database().name() + "_slow", quick = env->database().name() + "_quick";
  const std::string gate = env->database().name() + "_gate";
  for (const std::string& name : {slow, quick}) {
    admin.execute("DROP DATABASE IF EXISTS `" + name + "`");
    ASSERT_TRUE(
        admin.execute("CREATE DATABASE `" + name + "` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"));
    ASSERT_EQ(schemaTool(test::connectionStringFor(name)).exitCode, 0);
  }
  {
    db::Statement st(admin);
    ASSERT_TRUE(st.run("SELECT GET_LOCK(?, 10)", {gate}) && st.fetch() && st.integer(1).value_or(0) == 1);
  }
  ASSERT_TRUE(admin.execute("CREATE TRIGGER `" + slow + "`.slow_control BEFORE INSERT ON `" + slow +
                            "`.control FOR EACH ROW DO GET_LOCK('" + gate + "', 600)"))
      << admin.lastError().describe();
  ProgramRun slowRun;
  std::thread slowLoad([&] { slowRun = demoLoader(test::connectionStringFor(slow)); });
  // The slow load holds its lock once its control record is being written.
  const auto waitedFrom = std::chrono::steady_clock::now();
  bool held = false;
  while (!held && std::chrono::steady_clock::now() - waitedFrom < std::chrono::seconds(300)) {
    db::Statement st(admin);
    held = st.run("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = ? AND STATE = 'User lock'",
                  {slow}) &&
           st.fetch() && st.integer(1).value_or(0) > 0;
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(held) << "the slow load never reached its control record";
  const ProgramRun quickRun = demoLoader(test::connectionStringFor(quick));
  admin.execute("DO RELEASE_LOCK('" + gate + "')");
  slowLoad.join();
  EXPECT_EQ(quickRun.exitCode, 0) << quickRun.output;
  EXPECT_NE(quickRun.output.find("loaded: 7 jobs"), std::string::npos) << quickRun.output;
  EXPECT_EQ(slowRun.exitCode, 0) << slowRun.output;
  for (const std::string& name : {slow, quick}) admin.execute("DROP DATABASE `" + name + "`");
}

TEST_F(FirstRun, AJobIsBookedPricedAllocatedAndMovedToAccountsThroughTheWindows) {
  // What the hand calculation below takes from the demonstration data.
  ASSERT_EQ(text("SELECT CONCAT_WS('/', BASIC_CHG, KM_RATE1, KM_BRK, MIN_CHG, WEIGHT_BRK_USAGE) FROM rates "
                 "WHERE SERVICE = 'TT1' AND RATE_CODE = ''"),
            "49.00/1.900/30/65.00/S");
  ASSERT_EQ(text("SELECT GROUP_CONCAT(CONCAT(FR_WEIGHT, '-', TO_WEIGHT, '@', WEIGHT_RATE, '/', UM) ORDER BY "
                 "TO_WEIGHT) FROM rates_wbreak"),
            "0.0-250.0@1.6000/10.0,250.0-500.0@1.3000/10.0,500.0-1000.0@2.7500/25.0");
  ASSERT_EQ(text("SELECT CONCAT_WS('/', FUEL_RATE2_AFTER_SWITCH, ROUND_UP_TO) FROM control"), "9.00/0.05");
  ASSERT_EQ(text("SELECT CONCAT_WS('/', BASIC_COST, KM_COST1, WEIGHT_FREE, WEIGHT_BLOCK, WEIGHT_COST1) FROM "
                 "drivrates WHERE SERVICE = 'TT1'"),
            "32.00/1.25/250.0/10.0/0.9000");
  // The boards show job numbers through their picture ("100,008").
  const auto shown = [](long long jobNo) { return format(jobNo, "@n13"); };
  const std::string jobNo =
      std::to_string(number("SELECT LAST_NUM_USED FROM counters WHERE COUNTER_NAME = 'INV'") + 1);
  const std::string owedBefore = text("SELECT TOTAL_OS FROM custfile WHERE CLIENT_CODE = 'MASCAUTO'");

  // Booked from the unallocated-jobs board: Mascot Auto Parts (taxi truck and Mascot
  // pick-up by default) sends 410.0 kg to Bankstown, 15 km:
  //   basic 49.00 + 15 x 1.900 = 28.50; weight bands 250 kg full: 25 x 1.60 = 40.00,
  //   then 160 kg: 16 units x 1.30 = 20.80; 138.30 (on 0.05 already);
  //   fuel 9.00 % of 138.30 = 12.447 -> 12.45; charge 150.75; GST 15.075 -> 15.08.
  script.expectWindow("Unallocated Jobs")
      .check([shown](Window& w) {
        const auto& rows = w.listOf(w["List"]);
        EXPECT_GE(rows.find(kJobNoColumn, shown(100006)), 0) << "the demonstration jobs wait for a driver";
        EXPECT_GE(rows.find(kJobNoColumn, shown(100007)), 0);
      })
      .press("&Add a new job")
      .expectWindow("Adding a Job Record")
      .check([jobNo](Window&) { EXPECT_EQ(std::to_string(INV.JOB_NO), jobNo); })
      .type("INV:CLIENT_CODE", "MASCAUTO")
      .check([](Window&) {
        EXPECT_EQ(INV.SERVICE.clip(), "TT1");
        EXPECT_EQ(INV.FR_LOC.clip(), "MASCOT");
      })
      .type("INV:TO_LOC", "BANKSTOWN")
      .type("INV:TO_DET1", "Bankstown Smash Repairs")
      .type("INV:ITEMS", "5")
      .type("INV:WEIGHT", "410.0")
      .press("Calculate")
      .check([](Window& w) {
        EXPECT_EQ(INV.KM, 15);
        EXPECT_EQ(INV.FUEL_SURCHARGE_AMT.value().toString(), "12.45");
        EXPECT_EQ(INV.INV_CHG.value().toString(), "150.75");
        EXPECT_EQ(INV.GST_AMT.value().toString(), "15.08");
        EXPECT_EQ(clip(left(w["CLIENT_CHG"].value)), "165.83");
      })
      .press("&OK")
      .expectWindow("Unallocated Jobs")
      .chooseText("List", shown(std::stoll(jobNo)))
      .press("Allocate &Job")
      .expectWindow("Allocate Job to Driver")
      .type("DRIVER_NUMBER", "21")
      .type("TIME_ALLOCATED", "10:15")
      .press("&OK")
      .expectWindow("Unallocated Jobs")
      .check([&](Window& w) {
        EXPECT_LT(w.listOf(w["List"]).find(kJobNoColumn, shown(std::stoll(jobNo))), 0) << "despatched";
      })
      .press("E&xit this window");
  BrowseINVunallocated_STD();

  // Moved to accounts from the jobs list.
  script.expectWindow("Jobs File").chooseText("List", jobNo).press("Move").press("&Close");
  BrowseINVmain_STD();
  expectCleanRun();

  // The driver's cost from the demonstration driver rates: basic 32.00 + 15 x 1.25 =
  // 18.75; 160 kg over the free 250 kg: 16 blocks x 0.90 = 14.40; 65.15.
  EXPECT_EQ(
      text("SELECT CONCAT_WS('/', STATUS, CLIENT_CODE, SERVICE, FR_LOC, TO_LOC, INV_CHG, GST_AMT, INV_COST, "
           "DATE_DESPATCHED = CURDATE(), TIME_DESPATCHED, BOOKED_BY) FROM inv WHERE JOB_NO = ?",
           {jobNo}),
      "A/MASCAUTO/TT1/MASCOT/BANKSTOWN/150.75/15.08/65.15/1/10:15:00.00/CLERK");
  EXPECT_EQ(text("SELECT GROUP_CONCAT(CONCAT(DRIVER_CODE, '=', JOB_REVENUE)) FROM inv_driv WHERE JOB_NO = ?",
                 {jobNo}),
            "21=150.75");
  EXPECT_EQ(text("SELECT TOTAL_OS - CAST(? AS DECIMAL(9,2)) FROM custfile WHERE CLIENT_CODE = 'MASCAUTO'",
                 {owedBefore}),
            "165.83");
}

}  // namespace

namespace {

// The README's road on the agent portal: the partner carrier logs in with the password
// the load was given, lists its jobs of yesterday and today with their status, and
// records a delivery on the one still waiting, which adds its job events.
TEST_F(FirstRun, ThePartnerCarrierRecordsAMilestoneOnTheAgentPortal) {
  web::SiteSettings site = portal::agentSite();
  site.port = 0;
  site.listenAddress = "127.0.0.1";
  web::PortalServer server(site, portal::agentRoutes());
  ASSERT_TRUE(server.start()) << server.problem();
  test::Browser agent(server.port(), server.site().cookieName());
  agent.get("/Agent_LoginForm");
  ASSERT_EQ(agent
                .post("/Agent_LoginForm", {{"LOGIN_COY", "coastal"},
                                           {"LOGIN_ID", "dispatch"},
                                           {"LOGIN_PASSWORD", "Coastal-Demo-1"},
                                           {"save_btn", "1"}})
                .status,
            303);
  agent.get("/Agent_JobSelection");
  agent.post("/Agent_JobSelection", {{"FROM_DATE", formatDate(env->loadedOn - 1, "@D6")},
                                     {"TO_DATE", formatDate(env->loadedOn, "@D6")},
                                     {"save_btn", "1"}});
  const std::string list = agent.get("/Agent_BrowseINV").body;
  for (const char* status : {"job_status_100002_div\">Delivered<", "job_status_100004_div\">Picked Up<",
                             "job_status_100006_div\">Waiting for Pick up<"})
    EXPECT_NE(list.find(status), std::string::npos) << status;
  EXPECT_EQ(list.find("job_status_100001_div"), std::string::npos);  // not the agent's
  const std::string form = agent.get("/Agent_UpdateINV?Change_btn=Change&INV%3AJOB_NO=100006").body;
  const std::string marker = "name=\"FormState\" value=\"";
  const auto at = form.find(marker);
  ASSERT_NE(at, std::string::npos) << form.substr(0, 2000);
  const auto from = at + marker.size();
  const std::string id = form.substr(from, form.find('"', from) - from);
  const std::string today = formatDate(Date::today(), "@D6");
  auto saved = agent.post("/Agent_UpdateINV", {{"FormState", id},
                                               {"INV:DATE_PICKED_UP", today},
                                               {"INV:TIME_PICKED_UP", "10:20"},
                                               {"INV:DATE_DELIVERED", today},
                                               {"INV:TIME_DELIVERED", "10:55"},
                                               {"INV:POD_NAME", "B. RECEPTION"},
                                               {"save_btn", "1"}});
  EXPECT_EQ(saved.status, 303) << saved.body.substr(0, 2000);
  EXPECT_EQ(text("SELECT GROUP_CONCAT(ACTION ORDER BY ID) FROM inv_triggers WHERE JOB_NO = 100006"),
            "PickUp,Delivery");
  EXPECT_EQ(text("SELECT POD_NAME FROM inv WHERE JOB_NO = 100006"), "B. RECEPTION");
}

}  // namespace

namespace {

// Three loopback ports free at the moment of asking (held open together, so that they differ).
std::vector<int> freePorts(int count) {
  std::vector<int> sockets, ports;
  for (int i = 0; i < count; ++i) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return {};
    sockets.push_back(s);
    ports.push_back(ntohs(address.sin_port));
  }
  for (const int s : sockets) ::close(s);
  return ports;
}

// The processes of the portal folder's pid files that are still alive.
int portalsAlive(const std::filesystem::path& folder) {
  int alive = 0;
  for (const char* name : {"vokfront.pid", "vok2web.pid", "kalt2web.pid"}) {
    std::ifstream in(folder / name);
    pid_t pid = 0;
    if (in >> pid && pid > 0 && ::kill(pid, 0) == 0) ++alive;
  }
  return alive;
}

// The run command's portals as scripts/run.sh starts them (scripts/portals.sh: the
// portals on their sockets behind the front server, nginx) against the freshly loaded
// database: every portal's home page answers on its URL, the client
// portal's demonstration login books a job the company prices, and "stop" ends them all.
TEST_F(FirstRun, TheRunCommandsPortalsServeTheDemonstrationLoginsAndStopAtTheEnd) {
  const auto ports = freePorts(3);
  ASSERT_EQ(ports.size(), 3u);
  char pattern[] = "/tmp/vok-run-portals-XXXXXX";
  const std::filesystem::path folder = ::mkdtemp(pattern);
  const std::vector<std::string> environment{"VOK_PORTAL_PROGRAMS=" + std::string(VOK_PORTAL_PROGRAMS),
                                             "VOK_PORTAL_DIR=" + folder.string(),
                                             "VOK_DB_CONNECTION=" + env->database().connectionString(),
                                             "VOK_CLIENT_PORT=" + std::to_string(ports[0]),
                                             "VOK_AGENT_PORT=" + std::to_string(ports[1]),
                                             "VOK_BOOKING_PORT=" + std::to_string(ports[2])};
  const ProgramRun started = runProgram("/bin/bash", {VOK_PORTALS_SCRIPT, "start", "unused"}, environment);
  ASSERT_EQ(started.exitCode, 0) << started.output;
  EXPECT_EQ(portalsAlive(folder), 3);

  struct Home {
    int port;
    const char* says;
  } homes[] = {
      {ports[0], "Vok Courier Web Interface"}, {ports[1], "Agent Web Interface"}, {ports[2], "<html"}};
  for (const auto& h : homes) {
    httplib::Client c("127.0.0.1", h.port);
    c.set_read_timeout(60, 0);
    const auto page = c.Get("/");
    ASSERT_TRUE(page) << h.port;
    EXPECT_EQ(page->status, 200) << h.port;
    EXPECT_NE(page->body.find(h.says), std::string::npos) << h.port;
  }

  // The demonstration client books a job for its one account: Harbour Legal Partners,
  // express, Sydney to North Sydney, priced as the company prices it.
  test::Browser client(ports[0], "vok_client_sid");
  client.get("/LoginForm");
  ASSERT_EQ(client
                .post("/LoginForm", {{"LOGIN_COY", "harbour"},
                                     {"LOGIN_ID", "anna"},
                                     {"LOGIN_PASSWORD", "Coastal-Demo-1"},
                                     {"save_btn", "1"}})
                .status,
            303);
  const long long jobsBefore = number("SELECT COUNT(*) FROM inv");
  client.get("/UpdateINV?UpdateFile=INV&IDField=INV__JOB_NO&Insert_btn=Insert");
  const auto booked = client.post("/UpdateINV", {{"INV:JOB_DATE", ""},
                                                 {"INV:TIME_READY", ""},
                                                 {"INV:JOB_TYPE", "LCL"},
                                                 {"INV:SERVICE", "EXP"},
                                                 {"INV:REFERENCE", "MATTER 24-0001"},
                                                 {"INV:FR_DET1", "Harbour Legal Partners"},
                                                 {"INV:FR_DET2", "Level 12, 20 Martin Place"},
                                                 {"INV:FR_LOC", "SYDNEY"},
                                                 {"INV:TO_DET1", "Beacon Insurance Ltd"},
                                                 {"INV:TO_DET2", "Level 9, 100 Miller Street"},
                                                 {"INV:TO_LOC", "NORTH SYDNEY"},
                                                 {"INV:ITEMS", "1"},
                                                 {"INV:WEIGHT", "2"},
                                                 {"INV:CUBIC", "0"},
                                                 {"save_btn", "1"}});
  EXPECT_EQ(booked.status, 303) << booked.body.substr(0, 3000);
  EXPECT_EQ(number("SELECT COUNT(*) FROM inv"), jobsBefore + 1);
  // Express from Sydney to North Sydney, 4 km, 2 kg (under the 5 kg free weight):
  // basic 29.50 + 4 x 1.650 = 6.60 -> 36.10; fuel rate 1 after the change date.
  EXPECT_EQ(text("SELECT CONCAT_WS('/', CLIENT_CODE, SERVICE, FR_LOC, TO_LOC, KM, INV_CHG > 36.09) FROM inv "
                 "WHERE REFERENCE = 'MATTER 24-0001'"),
            "HARBLAW/EXP/SYDNEY/NORTH SYDNEY/4/1");

  const ProgramRun stopped = runProgram("/bin/bash", {VOK_PORTALS_SCRIPT, "stop"}, environment);
  EXPECT_EQ(stopped.exitCode, 0) << stopped.output;
  EXPECT_EQ(portalsAlive(folder), 0);
  for (const int port : ports) {
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(2, 0);
    EXPECT_FALSE(c.Get("/")) << "port " << port << " still answers";
  }

  // A start that cannot serve leaves nothing running, and the run command hears why: a
  // port another program holds, or a database the programs cannot reach.
  const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(ports[1]));
  const int one = 1;
  ::setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(holder, 4), 0);
  std::vector<std::string> unknownDatabase = environment;
  unknownDatabase[2] = "VOK_DB_CONNECTION=" + test::connectionStringFor("no_such_vok_database");
  const struct {
    const char* name;
    std::vector<std::string> environment;
    const char* said;
  } refusals[] = {
      {"a taken port", environment, "is taken already"},
      {"an unknown database", unknownDatabase, "stopped at its start (exit status 1)"},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    if (refusal.environment == unknownDatabase) ::close(holder);
    const ProgramRun refused =
        runProgram("/bin/bash", {VOK_PORTALS_SCRIPT, "start", "unused"}, refusal.environment);
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_NE(refused.output.find(refusal.said), std::string::npos) << refused.output;
    EXPECT_EQ(portalsAlive(folder), 0);
    for (const int port : ports) {
      if (refusal.environment == environment && port == ports[1]) continue;  // the holder's
      httplib::Client c("127.0.0.1", port);
      c.set_connection_timeout(2, 0);
      EXPECT_FALSE(c.Get("/")) << "port " << port << " answers after a refused start";
    }
  }
  std::error_code ec;
  // Root's front folder lies outside the portal folder (scripts/portals.sh): the test's own.
  if (std::filesystem::is_symlink(folder / "front"))
    std::filesystem::remove_all(std::filesystem::read_symlink(folder / "front"), ec);
  std::filesystem::remove_all(folder, ec);
}

}  // namespace
