// The built vokxml program run as systemd runs it: one copy per service name, SIGTERM
// ends it between steps, its unit file is the one shipped, and a copy killed in the
// middle of importing a folder of files and started again books every file once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <vector>

#include "integration/library/file_intake.h"
#include "integration/library/import_programs.h"
#include "integration/scheduler/scheduler_program.h"
#include "integration/transfer/talsched_program.h"
#include "platform/service/background_program.h"
#include "platform/service/service_cycle.h"
#include "platform/service/status_window.h"
#include "platform/service/stop_signal.h"
#include "platform/service/systemd_unit.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/window.h"
#include "tests/integration/integration_fixture.h"
#include "tests/service/server_process.h"

using namespace vok;
using namespace vok::test;
using namespace std::chrono_literals;

// The process tests fill a client or partner folder, start a built import program as a child
// process, wait for a sign of progress in the database, folders or log, and then end it with a
// signal. Rows, files and log text are compared after that process has ended, so nothing it does
// can move the figures. The window tests instead run the status window and timer inside the test
// itself, with scripted key presses in place of an operator. These tests share the process-wide
// stop signal, which has to be reset around each use.
static auto* const importProcessTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("integration"));

namespace {

const std::string kVokxml = VOK_VOKXML_PROGRAM;
const std::string kXjobgate = VOK_XJOBGATE_PROGRAM;
const std::string kHalvikxml = VOK_HALVIKXML_PROGRAM;

// Gives each test client ACME, whose import folder lies inside the test's own tree, and the home
// folder the child programs are started with. The base SetUp has to run first, because the paths
// are built on tree.path and putClient writes to the database.
class ImportProcessTest : public IntegrationTest {
 protected:
  void SetUp() override {
    IntegrationTest::SetUp();
    acmeDir = tree.path / "acme";
    putClient("ACME", [&](auto& c) {
      c.BRANCH = "SYD";
      c.QGT_DIRECTORY = acmeDir.string();
    });
    fs::create_directories(tree.path / "home");
  }
  // Writes n copies of one sample order, named order-0000.xml upwards. Each copy gets its own
  // reference, REF-0, REF-1 and so on, so a file booked twice can be told from two different files
  // by counting distinct references.
  void dropOrders(int n) {
    const std::string file = sample("xml1_new_job.xml");
    for (int i = 0; i < n; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "order-%04d.xml", i);
      dropFile(acmeDir, name,
               replaced(file, "<reference>po-4471</reference>",
                        "<reference>REF-" + std::to_string(i) + "</reference>"));
    }
  }
  fs::path acmeDir;
};

TEST_F(ImportProcessTest, KilledWhileImportingAndRestartedBooksEveryFileOnce) {
  // Large enough that the kill, sent once five jobs are booked, lands with files still waiting.
  constexpr int kFiles = 150;
  dropOrders(kFiles);
  const fs::path home = tree.path / "home";
  {
    ServerProcess vokxml(kVokxml, home, {"/exe", "/seconds=10"});
    ASSERT_TRUE(vokxml.start());
    // Five booked jobs prove that importing is under way before the kill. On a timeout the
    // program's own output is printed, as the database alone would not tell why nothing was
    // booked.
    ASSERT_TRUE(waitUntil([&] { return count("SELECT COUNT(*) FROM inv") >= 5; }))
        << fileBytes(home / "stdout");
    vokxml.signal(SIGKILL);
    // A negative result means the process was ended by that signal and did not exit by itself.
    // Waiting here also ensures that the killed copy books nothing more while the rows are
    // counted.
    EXPECT_EQ(vokxml.wait(), -SIGKILL);
  }
  const long long booked = count("SELECT COUNT(*) FROM inv");
  EXPECT_LT(booked, kFiles) << "the kill came after the work: the test proves nothing";
  EXPECT_EQ(count("SELECT COUNT(*) FROM xml_imports"), booked)
      << "a job is booked exactly with its file's record";
  // The sample order has two legs and two containers, so 7 booked jobs must have exactly 14 rows
  // in each table. A job saved only in part would break the ratio.
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_foj"), 2 * booked) << "no job without its legs";
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_cont"), 2 * booked) << "no job without its containers";
  // At most, not equal: a file reaches the processed folder after its job is booked, so a kill
  // between the two leaves for example 7 jobs and 6 processed files. More files than jobs would
  // mean a file was put away without being booked.
  EXPECT_LE(static_cast<long long>(namesIn(acmeDir / "processed").size()), booked);
  // A set, so that a name found in two of the folders counts once and the total still comes to the
  // number of files dropped.
  std::set<std::string> kept;
  // The file the kill caught while claimed is held in the service's own folder until the
  // next start gives it back.
  for (const auto& d : {acmeDir, acmeDir / "processed", integration::claimFolder(acmeDir, "vokxml")})
    for (const auto& n : namesIn(d))
      if (n[0] != '.') kept.insert(n);  // a partial copy cut short by the kill is not a file
  EXPECT_EQ(kept.size(), static_cast<std::size_t>(kFiles))
      << "no file lost (one may be in both after its copy)";

  // Started with the same home folder and switches as the killed copy, so it meets whatever that
  // copy left behind.
  ServerProcess again(kVokxml, home, {"/exe", "/seconds=10"});
  ASSERT_TRUE(again.start());
  // An empty import folder does not yet mean that the last file is finished, since a claimed file
  // is held elsewhere. The exact counts therefore come only after SIGTERM and wait(), when the
  // step in hand has ended.
  ASSERT_TRUE(waitUntil([&] { return namesIn(acmeDir).empty(); }, 120)) << fileBytes(home / "stdout");
  again.signal(SIGTERM);
  EXPECT_EQ(again.wait(), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), kFiles);
  // Needed beside the plain count: one file lost and another booked twice would still give 150
  // rows, but only 149 distinct references.
  EXPECT_EQ(count("SELECT COUNT(DISTINCT REFERENCE) FROM inv"), kFiles) << "every file booked once";
  // Lists reference, job number and creation time of each job whose reference occurs more than
  // once. GROUP_CONCAT over no rows yields NULL, which text() gives as "<null>", so that is the
  // good result; otherwise the failure message names the doubled jobs.
  EXPECT_EQ(text("SELECT GROUP_CONCAT(CONCAT(REFERENCE, ' ', JOB_NO, ' ', TIME_CREATED)) FROM inv WHERE "
                 "REFERENCE IN "
                 "(SELECT REFERENCE FROM inv GROUP BY REFERENCE HAVING COUNT(*) > 1)"),
            "<null>")
      << logText();
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_foj"), 2 * kFiles);
  EXPECT_EQ(namesIn(acmeDir / "processed").size(), static_cast<std::size_t>(kFiles));
  EXPECT_EQ(namesIn(acmeDir / "error"), std::vector<std::string>{});
}

TEST_F(ImportProcessTest, OneCopyRunsAndSigtermEndsItBetweenSteps) {
  dropOrders(1);
  const fs::path home = tree.path / "home";
  ServerProcess vokxml(kVokxml, home, {"/exe", "/seconds=10"});
  ASSERT_TRUE(vokxml.start());
  // A processed file shows that the first copy is fully up. Without this wait the second copy
  // could start first, and the wrong one of the two would be turned away.
  ASSERT_TRUE(waitUntil([&] { return namesIn(acmeDir / "processed").size() == 1; }))
      << fileBytes(home / "stdout");
  ServerProcess second(kVokxml, home, {"/exe"});
  ASSERT_TRUE(second.start());
  // The second copy ends by itself with status 3, without a signal from the test, while the first
  // keeps running until its SIGTERM below.
  EXPECT_EQ(second.wait(), 3) << "one instance per service name";
  vokxml.signal(SIGTERM);
  EXPECT_EQ(vokxml.wait(), 0);
  EXPECT_NE(fileBytes(home / "stdout").find("stopped after the step \"import\""), std::string::npos);
  EXPECT_NE(logText().find("VOK XML Jobs Interface started at "), std::string::npos);
}

// Asks for 5 seconds on the command line and expects the program to log 10, its least cycle.
TEST_F(ImportProcessTest, VokxmlCyclesAtLeastTenSeconds) {
  const fs::path home = tree.path / "home";
  ServerProcess vokxml(kVokxml, home, {"/exe", "/seconds=5"});
  ASSERT_TRUE(vokxml.start());
  // Waits for the wording without the number, so a wrong period fails at the comparison below with
  // the log printed, and not as a timeout. It also keeps SIGTERM from arriving before the line is
  // written.
  ASSERT_TRUE(waitUntil([&] { return logText().find("seconds between each loop") != std::string::npos; }))
      << fileBytes(home / "stdout");
  vokxml.signal(SIGTERM);
  EXPECT_EQ(vokxml.wait(), 0);
  EXPECT_NE(logText().find("; seconds between each loop: 10;"), std::string::npos) << logText();
}

TEST(ImportUnits, ShippedUnitFilesAreTheOnesTheSwitchesWrite) {
  // Pairs each program's service identity with the file name of its executable; the identity
  // decides the unit's file name and the pair together its text.
  const std::pair<service::ServiceIdentity, const char*> programs[] = {
      {integration::clientImportProgram().identity, "vokxml"},
      {integration::olderImportProgram().identity, "xjobgate"},
      {integration::partnerImportProgram().identity, "halvikxml"},
      {integration::schedulerProgram().identity, "voksched"},
      {integration::talschedProgram(60).identity, "talsched"},
  };
  for (const auto& [id, program] : programs) {
    // The whole text is compared, so a change to an identity or to the unit text must be made in
    // the shipped files under integration/units as well. The paths assume installation in
    // /opt/vok/bin.
    const std::string shipped =
        fileBytes(fs::path(VOK_SOURCE_DIR) / "integration" / "units" / service::unitFileName(id));
    EXPECT_EQ(shipped, service::unitFileText(id, std::string("/opt/vok/bin/") + program, "/opt/vok/bin"))
        << program;
  }
}

}  // namespace

namespace {

TEST_F(ImportProcessTest, HalvikxmlWithWrongSettingsEndsAndNamesThem) {
  // No client of this name is set up; the fixture adds only ACME. The program must find that out
  // at its start.
  putSetting("QDEX-XML Default Pickup Account", "NOBODY");
  const fs::path home = tree.path / "home";
  ServerProcess halvik(kHalvikxml, home, {"/exe"});
  ASSERT_TRUE(halvik.start());
  // No signal is sent: the program has to end by itself with status 2, different from the 0 of an
  // orderly stop and the 3 of a second copy.
  EXPECT_EQ(halvik.wait(), 2);
  const std::string log = fileBytes(tree.path / "logs" / ("XML_Server_" + Date::today().toSql() + ".log"));
  EXPECT_NE(log.find("Error: Default Pickup account for QDEX XML job import is not valid."),
            std::string::npos);
  EXPECT_NE(log.find("critical errors. Please fix System variables and try again."), std::string::npos);
}

TEST_F(ImportProcessTest, XjobgateBooksAFileAndStopsOnSigterm) {
  dropFile(acmeDir, "batch.xml", sample("older_three_jobs.xml"));
  const fs::path home = tree.path / "home";
  ServerProcess xjobgate(kXjobgate, home, {"/exe"});
  ASSERT_TRUE(xjobgate.start());
  // One file holds three jobs, so the wait is for one processed file while the count after the
  // stop is 3.
  ASSERT_TRUE(waitUntil([&] { return namesIn(acmeDir / "processed").size() == 1; }))
      << fileBytes(home / "stdout");
  xjobgate.signal(SIGTERM);
  EXPECT_EQ(xjobgate.wait(), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 3);
}

}  // namespace

namespace {

// The same kill and restart as for vokxml, but with the partner's folders taken from settings and
// with milestone events that also have to be worked off.
TEST_F(ImportProcessTest, HalvikxmlKilledWhileImportingAndRestartedBooksEveryShipmentOnce) {
  constexpr int kFiles = 80;
  // The account and town named in the settings below must exist, or the program would end at its
  // start as in the wrong settings test. That is why the client and the locations are added first.
  putClient("HALV", [](auto& c) { c.PU_LOC = "BOTANY"; });
  runOk("INSERT INTO locfile (LOC) VALUES ('BOTANY'), ('MELBOURNE')");
  const fs::path in = tree.path / "in";
  putSetting("QDEX-XML Default Pickup Account", "HALV");
  putSetting("QDEX-XML Default Pickup City/Town", "BOTANY");
  putSetting("QDEX-XML Default IMPORT Directory", in.string());
  putSetting("QDEX-XML Default EXPORT Directory", (tree.path / "out").string());
  putSetting("QDEX-XML Default PROCESSED Directory", (tree.path / "done").string());
  putSetting("QDEX-XML Default ERROR Directory", (tree.path / "bad").string());
  const std::string file = sample("qdex_shipment.xml");
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "shipment-%03d.xml", i);
    // The waybill is what tells the shipments apart: HW-0 to HW-79 replace the sample's single
    // number, and the distinct count at the end relies on it.
    dropFile(in, name, replaced(file, "HW-55501", "HW-" + std::to_string(i)));
  }
  const fs::path home = tree.path / "home";
  {
    ServerProcess halvik(kHalvikxml, home, {"/exe"});
    ASSERT_TRUE(halvik.start());
    ASSERT_TRUE(waitUntil([&] { return count("SELECT COUNT(*) FROM inv") >= 3; }))
        << fileBytes(home / "stdout");
    halvik.signal(SIGKILL);
    EXPECT_EQ(halvik.wait(), -SIGKILL);
  }
  const long long booked = count("SELECT COUNT(*) FROM inv");
  EXPECT_LT(booked, kFiles) << "the kill came after the work: the test proves nothing";
  // The sample shipment has three packs, so 5 booked jobs need 15 rows; any other figure means a
  // job was saved without some of its packs.
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_packid"), 3 * booked) << "no job without all its packs";
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_misc"), 3 * booked);
  EXPECT_EQ(count("SELECT COUNT(*) FROM xml_imports"), booked);

  ServerProcess again(kHalvikxml, home, {"/exe"});
  ASSERT_TRUE(again.start());
  // The milestone pass settles the events after the imports of its cycle: wait for both.
  ASSERT_TRUE(
      waitUntil([&] { return namesIn(in).empty() && count("SELECT COUNT(*) FROM inv_triggers") == 0; }, 120))
      << fileBytes(home / "stdout");
  again.signal(SIGTERM);
  EXPECT_EQ(again.wait(), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), kFiles);
  // Together with the row count above, this rules out a lost shipment being hidden by a doubled
  // one.
  EXPECT_EQ(count("SELECT COUNT(DISTINCT WAYBILL) FROM xml_imports"), kFiles) << "every shipment booked once";
  // Each shipment's two events were queued and, the client having no milestone format,
  // settled by the milestone pass: none is left behind (one settled just before the kill
  // may be logged twice).
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers"), 0);
  const std::string log = logText();
  // Counts the occurrences by searching again from one character past each hit. With 80 shipments
  // of two events each, at least 160 are expected; the log has to cover the killed run too, as
  // events settled there are not settled again.
  long long settled = 0;
  for (auto at = log.find("has no milestone format"); at != std::string::npos;
       at = log.find("has no milestone format", at + 1))
    ++settled;
  EXPECT_GE(settled, 2 * kFiles);
  EXPECT_EQ(namesIn(tree.path / "done").size(), static_cast<std::size_t>(kFiles));
  EXPECT_EQ(namesIn(tree.path / "bad"), std::vector<std::string>{});
}

// Run by hand on a display, each import program shows its status window with its own
// texts: the caption, the status line, its cycle ("Cycle every (seconds)" for vokxml, no
// field for the fixed cycles), "Log file name:", the service buttons of its own unit
// with the switches that do the same, "Close this program", and its tray text and icon.
TEST(ImportWindows, EachImportShowsItsOwnTexts) {
  struct Case {
    integration::ImportProgram program;
    std::string trayText;
    std::string seconds;  // what the seconds field shows; blank: no field
    std::string progress;
  };
  // The seconds field is three characters wide and right-justified, so a period of 60 shows as "
  // 60" with a leading blank.
  const Case cases[] = {
      {integration::clientImportProgram(), "VOK XML Job Import", " 60", "Processing account ACME"},
      {integration::olderImportProgram(), "VOK XML Job Import", "", "Waiting for next processing cycle ..."},
      {integration::partnerImportProgram(), "HALVIK QDEX XML Job Import", "",
       "Waiting for next processing cycle ... last cycle 06:01  14 Dec 2026"},
  };
  for (const Case& c : cases) {
    const integration::ImportProgram& program = c.program;
    SCOPED_TRACE(program.identity.name);
    EXPECT_EQ(program.identity.trayText, c.trayText);
    EXPECT_EQ(program.identity.trayIcon, "xjobgate.ico");
    // The signal belongs to the whole process and the case before left it set. Without the reset,
    // the check that closing the window requests a stop would pass without proving anything.
    service::StopSignal::reset();
    const service::OperatorPanel panel = integration::statusPanel(program);
    // Asserted, not just expected, because the next line dereferences the unit.
    ASSERT_TRUE(panel.unit);
    EXPECT_EQ(panel.unit->name, program.identity.name);
    service::ServiceStatus status;
    status.caption = program.captionPrefix + "06:00:00";
    status.timerSeconds = program.defaultSeconds;
    status.progress = c.progress;
    status.logFileName = "/var/log/vok/XML_Jobs_2026-12-14.log";
    ui::ScriptedEventSource script;
    // These steps are only queued here; they run once the window below is open. The lambda
    // captures by reference, which holds because the case, program and script all outlive the
    // window.
    script
        .check([&](ui::Window& w) {
          EXPECT_EQ(w.title, program.captionPrefix + "06:00:00");
          // The status line at its width (60 characters, halvikxml's 80), blank-padded.
          const std::string line = w["PROGRESS"].value;
          EXPECT_EQ(line.size(), program.progressChars);
          // Cuts the padding off again before comparing. "Processing account ACME" has 23
          // characters: the last non-blank is at index 22, so the first 23 of the 60 are kept.
          EXPECT_EQ(line.substr(0, line.find_last_not_of(' ') + 1), c.progress);
          if (c.seconds.empty()) {
            // find() gives null for a control that is not there, so it can prove the field and its
            // prompt absent.
            EXPECT_EQ(w.find("TIMER_SECONDS"), nullptr);
            EXPECT_EQ(w.find("TimerPrompt"), nullptr);
          } else {
            EXPECT_EQ(w["TimerPrompt"].text, "Cycle every (seconds)");
            EXPECT_EQ(w["TIMER_SECONDS"].value, c.seconds);
          }
          EXPECT_EQ(w["LogPrompt"].text, "Log file name:");
          EXPECT_EQ(w["EXPORT_FILE_NAME"].value, "/var/log/vok/XML_Jobs_2026-12-14.log");
          EXPECT_EQ(w["InstallStart"].text, "Install && &Start As Service");
          EXPECT_EQ(w["Install"].text, "&Install As Service");
          EXPECT_EQ(w["Remove"].text, "&Remove Service");
          EXPECT_EQ(w["IssPrompt"].text, "/iss = Install and Start Service");
          EXPECT_EQ(w["IsPrompt"].text, "/is = Install as a Service");
          EXPECT_EQ(w["RsPrompt"].text, "/rs = Remove as as Service");
          EXPECT_EQ(w["HideWindow"].text, "Hide this window");
        })
        .press("Close this program");
    {
      // The inner block closes the window before the script's result is read. The timer has no
      // work of its own and returns only because the scripted press of "Close this program"
      // requests a stop.
      service::StatusWindow window(status, &script, panel);
      service::ServiceTimer timer(program.defaultSeconds);
      timer.run([](service::CycleSteps&) {});
    }
    EXPECT_TRUE(service::StopSignal::requested()) << "Close this program ends the program";
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  }
  // Leaves the signal clear, so the last case does not stop a later test that runs a timer in this
  // process.
  service::StopSignal::reset();
}

// The captions: vokxml and xjobgate give the hour without a leading zero; halvikxml
// gives hh:mm:ss, two blanks and the date.
TEST(ImportWindows, CaptionsGiveTheStartTimeAsEachProgramWritesIt) {
  // A fixed day keeps the expected texts constant; only halvikxml's caption shows it.
  const Date day = Date::fromYmd(2026, 12, 14);
  struct Case {
    integration::ImportProgram program;
    Time time;
    std::string caption;
  };
  // Hours 6, 16 and 0 cover the unpadded form: one digit, two digits, and midnight, which keeps
  // its single zero as 0:00:01. Minutes and seconds stay padded in each program.
  const Case cases[] = {
      {integration::clientImportProgram(), Time::fromHms(6, 5, 9),
       "VOK XML Jobs Interface started at 6:05:09"},
      {integration::olderImportProgram(), Time::fromHms(16, 5, 9),
       "VOK XML Jobs Interface started at 16:05:09"},
      {integration::olderImportProgram(), Time::fromHms(0, 0, 1),
       "VOK XML Jobs Interface started at 0:00:01"},
      {integration::partnerImportProgram(), Time::fromHms(6, 5, 9),
       "XML Jobs Interface started at 06:05:09  14/12/2026"},
      {integration::schedulerProgram(), Time::fromHms(6, 5, 9), "VOK Scheduler started at 06:05:09"},
  };
  for (const Case& c : cases) EXPECT_EQ(integration::captionOf(c.program, day, c.time), c.caption);
}

// A work that only logs: what the operator's requests leave in the log.
class LoggingWork final : public service::BackgroundWork {
 public:
  explicit LoggingWork(std::function<void(const std::string&)> log) : log_(std::move(log)) {}
  bool open() override { return true; }
  void cycle(service::CycleSteps&) override {}
  // The only override with an effect: it hands each line to the callback, which lets a test count
  // the requests taken.
  void logLine(const std::string& text) override { log_(text); }
  std::string logFileName() const override { return {}; }
  void show(service::ServiceStatus&) override {}

 private:
  std::function<void(const std::string&)> log_;
};

// vokxml's seconds field: 5 typed shows 10 and the cycle becomes 10 seconds, also when
// the cycle was 10 already; 30 is taken as typed.
TEST(ImportWindows, VokxmlSecondsBelowTenShowTen) {
  service::StopSignal::reset();
  const integration::ImportProgram program = integration::clientImportProgram();
  service::ServiceStatus status;
  status.caption = integration::captionOf(program, Date::today(), Time::now());
  status.timerSeconds = program.defaultSeconds;
  // Holds the timer's period as it stands after each round of operator requests, in order.
  std::vector<int> periods;
  std::atomic<int> taken{0};
  // Builds a condition for the script. The number is copied into the inner lambda, which runs long
  // after this call has returned, while the counter is held by reference so that its current value
  // is read.
  auto takenAtLeast = [&](int n) { return [&taken, n](const ui::Window&) { return taken.load() >= n; }; };
  auto shows = [](std::string seconds) {
    return [seconds](const ui::Window& w) { return w.find("TIMER_SECONDS")->value == seconds; };
  };
  ui::ScriptedEventSource script;
  // Each change is awaited by its count first and by the field second. For the second 5 the field
  // showed 10 before, so waiting for " 10" alone could succeed before the program had taken
  // anything.
  script.type("TIMER_SECONDS", "5")
      .waitUntil("the program took the first change", takenAtLeast(1), 30s)
      .waitUntil("the field shows 10", shows(" 10"), 30s)
      .type("TIMER_SECONDS", "5")
      .waitUntil("the program took the second change", takenAtLeast(2), 30s)
      .waitUntil("the field shows 10 again", shows(" 10"), 30s)
      .type("TIMER_SECONDS", "30")
      .waitUntil("the program took the third change", takenAtLeast(3), 30s)
      .waitUntil("the field shows 30", shows(" 30"), 30s)
      .press("Close this program");
  {
    service::StatusWindow window(status, &script, integration::statusPanel(program));
    service::ServiceTimer timer(program.defaultSeconds);
    // Each request taken is logged as one line, so counting lines counts changes; the script
    // expects three.
    LoggingWork work([&](const std::string&) { ++taken; });
    timer.setBetweenCycles([&] {
      // The requests are taken before the period is noted, so the list gets the value in force
      // afterwards. The least period passed in is what turns a typed 5 into 10.
      service::takeOperatorRequests(window, program.leastSeconds, timer, status, work);
      periods.push_back(timer.seconds());
    });
    timer.run([](service::CycleSteps&) {});
  }
  EXPECT_TRUE(script.finished());
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  // Merges equal neighbours, as the second 5 leaves the period at 10: 10, 10, 30 becomes 10, 30.
  // Only neighbours are merged, so a stray value in between, as in 10, 5, 10, 30, would still fail
  // the comparison.
  periods.erase(std::unique(periods.begin(), periods.end()), periods.end());
  EXPECT_EQ(periods, (std::vector<int>{10, 30}));
  service::StopSignal::reset();
}

}  // namespace
