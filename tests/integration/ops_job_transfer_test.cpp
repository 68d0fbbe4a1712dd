// The operations job transfer to the customer TALMER on the real database and real
// folders: the four job files against hand-made lines, the documents' copies, the marks,
// the hand-shake files that keep it idle, a failure half-way (nothing lost, nothing
// marked that was not written), two runs at once, and the window on its timer.
#include "integration/opstransfer/ops_job_transfer.h"

#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>

#include "integration/opstransfer/get_ops_jobs.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/window.h"
#include "tests/integration/integration_fixture.h"
#include "tests/support/killed_after_commit.h"

static auto* const opsJobTransferTestEnv =
    ::testing::AddGlobalTestEnvironment(new vok::test::DictionaryDatabase("integration"));

namespace vok::test {
namespace {

using integration::OpsTransferRun;
using Outcome = OpsTransferRun::Outcome;

// The headers of the customer transfer's "inv.csv" and "inv_foj.csv", which the
// operations files share.
const std::string kJobHeader =
    "BRANCH~CLIENT_CODE~BOOKED_BY~BOOKED_VIA~JOB_DATE~JOB_NO~TIME_READY~DELIVER_BY_TIME~TIME_DESPATCHED~"
    "TIME_ACCEPTED~TIME_PICKED_UP~TIME_DELIVERED~DATE_DELIVERED~POD_NAME~SERVICE~FR_LOC~FR_DET1~FR_DET2~"
    "FR_DET3~FR_DET4~TO_LOC~TO_DET1~TO_DET2~TO_DET3~TO_DET4~TO_ACTION~REFERENCE~ORDER_NO~COST_CENTRE~"
    "WEIGHT~AIRFREIGHT_WEIGHT~CUBIC~ITEMS~KM~INV_CHG~GST_AMT~FUEL_SURCHARGE_AMT~TOLL_CHG~WAITING_TIME_CHG~"
    "INS_AMT~DATE_BILLED~DATE_CREATED~TIME_CREATED~WAIT_TIME~HIRE_TIME~DATE_BILLED~INVOICE_BILLED";
const std::string kLegHeader =
    "JOB_NO~POD_NAME~SERVICE~TO_LOC~TO_DET1~TO_DET2~TO_DET3~TO_DET4~TO_ACTION~TO_DATE~TO_TIME~WEIGHT~"
    "CUBIC~ITEMS~WAIT_TIME~HIRE_TIME~GOODS_COND";

const std::string kJob12345 =
    "NTH~ACME~ANNE~P~2026-03-02~12345~8:05~14:30~~~~~2026-03-02~J SMITH~ROAD~BOTANY~  "
    "LEADING~A-B~~~MELBOURNE~"  // a "~" in a value goes out as "-": the columns stay in place
    "~~~~D~R1~~~12.5~0.0~0.125~3~42~123.45~12.35~0.00~0.00~0.00~0.00~2026-03-31~2026-03-01~16:00~0:30~25:30~"
    "2026-03-31~5001";

class OpsJobTransferTest : public BookingTest {
 protected:
  void SetUp() override {
    BookingTest::SetUp();
    folder = tree.path / "talmer";
    documents = tree.path / "documents" / "acme";
    fs::create_directories(folder);
    fs::create_directories(documents);
    putClient("ACME", [&](auto& c) { c.DOC_DIRECTORY = documents.string(); });
    runOk("DELETE FROM owed_effect");
  }
  // A job the operations set takes: in operations and billed.
  void putOpsJob(std::uint32_t jobNo, const char* status = "", const char* jobClass = "",
                 Date billed = Date::fromYmd(2026, 3, 31), Date jobDate = Date::fromYmd(2026, 3, 2)) {
    putJob(jobNo, [&](auto& j) {
      j.STATUS = status;
      j.JOB_CLASS = jobClass;
      j.DATE_BILLED = billed;
      j.JOB_DATE = jobDate;
    });
  }
  // Job 12345 with every kind of value, two legs, two charges and a driver.
  void putFullJob() {
    putJob(12345, [](auto& j) {
      j.BRANCH = "NTH";
      j.BOOKED_BY = "ANNE";
      j.BOOKED_VIA = "P";
      j.TIME_READY = hm(8, 5);
      j.DELIVER_BY_TIME = hm(14, 30);
      j.DATE_DELIVERED = day(2026, 3, 2);
      j.POD_NAME = "J SMITH";
      j.SERVICE = "ROAD";
      j.FR_LOC = "BOTANY";
      j.FR_DET1 = "  LEADING";
      j.FR_DET2 = "A~B";
      j.TO_LOC = "MELBOURNE";
      j.REFERENCE = "R1";
      j.WEIGHT = dec("12.5");
      j.CUBIC = dec("0.125");
      j.ITEMS = 3;
      j.KM = 42;
      j.INV_CHG = dec("123.45");
      j.GST_AMT = dec("12.35");
      j.DATE_BILLED = day(2026, 3, 31);
      j.DATE_CREATED = day(2026, 3, 1);
      j.TIME_CREATED = hm(16, 0);
      j.WAIT_TIME = hm(0, 30);
      j.HIRE_TIME = hm(25, 30);
      j.INVOICE_BILLED = 5001;
    });
    putLeg(12345, 3, [](auto& l) {
      l.POD_NAME = "K LEE";
      l.SERVICE = "ROAD";
      l.TO_LOC = "RICHMOND";
      l.TO_DET1 = "SHOP 1";
      l.TO_DATE = day(2026, 3, 2);
      l.TO_TIME = hm(10, 15);
      l.WEIGHT = dec("1.5");
      l.CUBIC = dec("0.01");
      l.ITEMS = 1;
      l.HIRE_TIME = hm(1, 45);
      l.GOODS_COND = "OK";
    });
    putLeg(12345, 4, [](auto&) {});
    runOk(
        "INSERT INTO inv_addc (JOB_NO, LINE_NO, CHARGE_AMT, COST_AMT, DESCRIPTION) VALUES (12345, 1, 15, 10, "
        "'TAIL LIFT'), (12345, 2, -2.5, 0, '')");
    putDriverLine(12345, 7);
  }
  void document(const std::string& name, const std::string& bytes = "%PDF-1.4 test\n") {
    std::ofstream(documents / name, std::ios::binary) << bytes;
  }
  OpsTransferRun run() { return integration::runOpsJobTransfer(folder); }
  std::string file(const char* name) { return fileBytes(folder / name); }
  std::vector<std::string> marked() {
    std::vector<std::string> out;
    db::Statement st;
    EXPECT_TRUE(st.run("SELECT JOB_NO FROM inv WHERE JOB_CLASS = 'TEST' ORDER BY JOB_NO"));
    while (st.fetch()) out.push_back(st.text(1).value_or(""));
    return out;
  }
  static std::string lines(std::initializer_list<std::string> ls) {
    std::string out;
    for (const auto& l : ls) out += l + "\r\n";
    return out;
  }
  static std::vector<std::uint32_t> heldBackJobs(const OpsTransferRun& r) {
    std::vector<std::uint32_t> out;
    for (const auto& h : r.heldBack) out.push_back(h.jobNo);
    return out;
  }

  TempTree tree;
  fs::path folder, documents;
};

TEST_F(OpsJobTransferTest, WritesTheSetCopiesTheDocumentsAndMarksTheJobs) {
  putFullJob();
  putOpsJob(12350);  // no legs, charges or drivers
  putOpsJob(12346, "A");
  putOpsJob(12347, "", "TEST");
  putOpsJob(12348, "", "", Date());
  putOpsJob(12349, "", "", day(2026, 3, 31), day(2012, 7, 1));
  document("12345_POD.PDF", "pod");
  document("12345_INVOICE.PDF", "invoice");
  document("123456_X.PDF", "x");  // another job's: begins with 12345 but is job 123456's
  document("12345", "bare");      // the number alone
  document("99_OTHER.PDF");
  fs::create_directories(documents / "12345_folder");
  fs::create_symlink("/etc/hostname", documents / "12345_link.PDF");

  const OpsTransferRun r = run();
  EXPECT_EQ(r.outcome, Outcome::Written) << r.problem;
  EXPECT_EQ(r.written, (std::vector<std::uint32_t>{12345, 12350}));
  EXPECT_EQ(file("job.csv"),
            lines({kJobHeader, kJob12345,
                   "~ACME~~~2026-03-02~12350~~~~~~~~~~~~~~~~~~~~D~~~~0.0~0.0~0.000~0~0~0.00~0.00~"
                   "0.00~0.00~0.00~0.00~2026-03-31~~~~~2026-03-31~0"}));
  EXPECT_EQ(file("job_foj.csv"),
            lines({kLegHeader, "12345~K LEE~ROAD~RICHMOND~SHOP 1~~~~D~2026-03-02~10:15~1.5~0.010~1~~1:45~OK",
                   "12345~~~~~~~~D~~~0.0~0.000~0~~~"}));
  EXPECT_EQ(file("job_addc.csv"), lines({"JOB_NO~CHARGE_AMT~COST_AMT~DESCRIPTION",
                                         "12345~15.00~10.00~TAIL LIFT\"", "12345~-2.50~0.00~\""}));
  EXPECT_EQ(file("job_driv.csv"), lines({"JOB_NO~DRIVER_CODE~PAY_OVERRIDE", "12345~7~0.00"}));
  EXPECT_EQ(namesIn(folder / "jobs"),
            (std::vector<std::string>{"12345", "12345_INVOICE.PDF", "12345_POD.PDF"}));
  EXPECT_EQ(fileBytes(folder / "jobs" / "12345_POD.PDF"), "pod");
  // Every job line has the header's columns.
  for (std::size_t at = 0, end; (end = file("job.csv").find("\r\n", at)) != std::string::npos; at = end + 2) {
    const std::string line = file("job.csv").substr(at, end - at);
    EXPECT_EQ(std::count(line.begin(), line.end(), '~'), 46) << line;
  }
  EXPECT_TRUE(fs::exists(folder / "getjobs.ok"));
  EXPECT_EQ(fs::file_size(folder / "getjobs.ok"), 0u);
  EXPECT_EQ(marked(), (std::vector<std::string>{"12345", "12347", "12350"}));
  EXPECT_FALSE(fs::exists(folder / "getfiles.ok")) << "the customer's full set is not this transfer's";

  // The set waits to be taken; once it is, the jobs sent are not sent again.
  const std::string before = file("job.csv");
  EXPECT_EQ(run().outcome, Outcome::OwnSetWaiting);
  fs::remove(folder / "getjobs.ok");
  EXPECT_EQ(run().outcome, Outcome::NoWork);
  EXPECT_EQ(file("job.csv"), before);
}

TEST_F(OpsJobTransferTest, IdleWhileASetWaitsToBeTaken) {
  putOpsJob(12345);
  for (const char* handShake : {"getfiles.ok", "getjobs.ok"}) {
    SCOPED_TRACE(handShake);
    std::ofstream(folder / handShake).flush();
    const OpsTransferRun r = run();
    EXPECT_EQ(r.outcome,
              std::string(handShake) == "getfiles.ok" ? Outcome::CustomerSetWaiting : Outcome::OwnSetWaiting);
    EXPECT_FALSE(fs::exists(folder / "job.csv"));
    EXPECT_TRUE(marked().empty());
    fs::remove(folder / handShake);
  }
  EXPECT_EQ(run().outcome, Outcome::Written);
}

// A job whose documents cannot be copied is held back: not in the files, not marked,
// no copy of it left; the others go out, and it follows in a later set.
TEST_F(OpsJobTransferTest, AJobWhoseDocumentsCannotBeCopiedIsHeldBack) {
  for (std::uint32_t job : {12345u, 12346u, 12347u}) putOpsJob(job);
  document("12346_A.PDF");
  document("12346_B.PDF");
  fs::create_directories(folder / "jobs" / "12346_B.PDF" / "in the way");
  putClient("GONE", [&](auto& c) { c.DOC_DIRECTORY = (tree.path / "no such folder").string(); });
  putJob(12348, [](auto& j) {
    j.CLIENT_CODE = "GONE";
    j.DATE_BILLED = day(2026, 3, 31);
  });

  OpsTransferRun r = run();
  EXPECT_EQ(r.outcome, Outcome::Written) << r.problem;
  EXPECT_EQ(r.written, (std::vector<std::uint32_t>{12345, 12347}));
  EXPECT_EQ(heldBackJobs(r), (std::vector<std::uint32_t>{12346, 12348}));
  ASSERT_EQ(r.heldBack.size(), 2u);
  EXPECT_NE(r.heldBack[0].reason.find("12346_B.PDF cannot be copied"), std::string::npos)
      << r.heldBack[0].reason;
  EXPECT_NE(r.heldBack[1].reason.find("cannot be read"), std::string::npos) << r.heldBack[1].reason;
  EXPECT_EQ(marked(), (std::vector<std::string>{"12345", "12347"}));
  const std::string jobs = file("job.csv");
  EXPECT_NE(jobs.find("~12345~"), std::string::npos);
  EXPECT_EQ(jobs.find("~12346~"), std::string::npos);
  EXPECT_TRUE(namesIn(folder / "jobs").empty()) << "12346_A.PDF was taken back";

  fs::remove_all(folder / "jobs" / "12346_B.PDF");
  fs::remove(folder / "getjobs.ok");
  r = run();
  EXPECT_EQ(r.written, (std::vector<std::uint32_t>{12346}));
  EXPECT_EQ(namesIn(folder / "jobs"), (std::vector<std::string>{"12346_A.PDF", "12346_B.PDF"}));
  EXPECT_EQ(marked(), (std::vector<std::string>{"12345", "12346", "12347"}));
}

// A file of the set that cannot be written part-way: the jobs keep their marks off, the
// files written before it and the documents copied are taken away, no hand-shake.
TEST_F(OpsJobTransferTest, AFailureWhileWritingTheSetMarksNothing) {
  putFullJob();
  document("12345_POD.PDF");
  fs::create_directories(folder / "job_addc.csv" / "in the way");
  OpsTransferRun r = run();
  EXPECT_EQ(r.outcome, Outcome::Failed);
  EXPECT_NE(r.problem.find("job_addc.csv cannot be written"), std::string::npos) << r.problem;
  EXPECT_TRUE(marked().empty());
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{}) << "job.csv and job_foj.csv were taken away";
  EXPECT_TRUE(namesIn(folder / "jobs").empty());

  fs::remove_all(folder / "job_addc.csv");
  r = run();
  EXPECT_EQ(r.outcome, Outcome::Written) << r.problem;
  EXPECT_EQ(marked(), (std::vector<std::string>{"12345"}));
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"getjobs.ok", "job.csv", "job_addc.csv",
                                                       "job_driv.csv", "job_foj.csv"}));
}

// "getjobs.ok" follows the commit of the marks (the customer may take the set at once):
// it is not there while the marks commit. A run stopped right after that commit leaves
// it owed, and the next run creates it before anything else.
TEST_F(OpsJobTransferTest, TheHandShakeFollowsTheMarksCommitAndIsMadeByTheNextRunWhenStopped) {
  putFullJob();
  std::optional<bool> handShakeAtCommit;  // at the commit of the marks, the first that has them
  db::setCommitWatchForTests([&](db::Connection&, bool sent) {
    if (!sent && !handShakeAtCommit && !marked().empty())
      handShakeAtCommit = fs::exists(folder / "getjobs.ok");
    return false;
  });
  OpsTransferRun r = run();
  db::setCommitWatchForTests(nullptr);
  EXPECT_EQ(r.outcome, Outcome::Written) << r.problem;
  EXPECT_EQ(handShakeAtCommit, std::optional<bool>(false));
  EXPECT_TRUE(fs::exists(folder / "getjobs.ok"));

  fs::remove(folder / "getjobs.ok");  // the customer took the set
  putOpsJob(12360);
  ASSERT_TRUE(test::killedAfterCommit([&] { (void)run(); },
                                      [&] {
                                        return marked() == std::vector<std::string>{"12345", "12360"};
                                      }));
  EXPECT_FALSE(fs::exists(folder / "getjobs.ok")) << "stopped before the hand-shake";
  r = run();
  EXPECT_EQ(r.outcome, Outcome::OwnSetWaiting) << r.problem;
  EXPECT_TRUE(fs::exists(folder / "getjobs.ok"));
  EXPECT_NE(file("job.csv").find("~12360~"), std::string::npos) << file("job.csv");
}

// Two runs at once (two windows, two machines) write one set: each job once, marked once.
TEST_F(OpsJobTransferTest, TwoRunsAtOnceWriteOneSet) {
  for (std::uint32_t job = 20001; job <= 20040; ++job) putOpsJob(job);
  std::atomic<int> ready{0};
  OpsTransferRun results[2];
  auto runner = [&](int i) {
    ++ready;
    while (ready.load() < 2) std::this_thread::yield();
    results[i] = integration::runOpsJobTransfer(folder);
  };
  std::thread a(runner, 0), b(runner, 1);
  a.join();
  b.join();
  const int written = (results[0].outcome == Outcome::Written) + (results[1].outcome == Outcome::Written);
  EXPECT_EQ(written, 1);
  for (const auto& r : results) {
    if (r.outcome != Outcome::Written) {
      EXPECT_TRUE(r.outcome == Outcome::OtherRunBusy || r.outcome == Outcome::OwnSetWaiting) << r.problem;
    }
  }
  const std::string jobs = file("job.csv");
  EXPECT_EQ(std::count(jobs.begin(), jobs.end(), '\n'), 41) << "the header and each job once";
  EXPECT_EQ(marked().size(), 40u);
}

// The window: idle on its timer while the customer's set waits, then a set as soon as it
// has been taken, with the progress on the message lines; Cancel closes it.
TEST_F(OpsJobTransferTest, TheWindowRunsTheTransferOnItsTimer) {
  putOpsJob(12345);
  putOpsJob(12350);
  std::ofstream(folder / "getfiles.ok").flush();
  int ticks = 0;
  std::string msg1, msg2;
  ui::ScriptedEventSource script;
  ui::EventSource* previous = ui::setEventSource(&script);
  script.expectWindow("Retrieve Operational Jobs")
      .waitUntil(
          "several timer events", [&](const ui::Window&) { return ++ticks >= 5; }, std::chrono::seconds(30))
      .check([&](ui::Window&) {
        EXPECT_FALSE(fs::exists(folder / "job.csv")) << "idle while getfiles.ok is there";
        fs::remove(folder / "getfiles.ok");
      })
      .waitUntil(
          "the set", [&](const ui::Window&) { return fs::exists(folder / "getjobs.ok"); },
          std::chrono::seconds(30))
      .check([&](ui::Window& w) {
        msg1 = clip(w["MSG1"].value);
        msg2 = clip(w["MSG2"].value);
      })
      .press("Cancel");
  integration::runGetOpsJobs(folder, 2);
  ui::setEventSource(previous);
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(msg1, "EXPORTING JOBS");
  EXPECT_EQ(msg2, "12350");
  EXPECT_EQ(marked(), (std::vector<std::string>{"12345", "12350"}));
}

// A job selection the database refuses (a job held by another operator past the wait):
// the operator is told, nothing is written and nothing marked.
TEST_F(OpsJobTransferTest, ARefusedSelectionIsShownAndWritesNothing) {
  putOpsJob(12345);
  std::atomic<bool> held{false}, release{false};
  std::thread other([&] {
    db::Transaction tx;
    db::Statement st;
    ASSERT_TRUE(st.run("SELECT JOB_NO FROM inv WHERE JOB_NO = 12345 FOR UPDATE"));
    st.closeCursor();
    held = true;
    while (!release.load()) std::this_thread::yield();
  });
  while (!held.load()) std::this_thread::yield();
  runOk("SET SESSION innodb_lock_wait_timeout = 1");
  // A timer longer than the wait, so that the script gets its turn between two runs.
  std::vector<ui::MessageRecord> shown;
  ui::ScriptedEventSource script;
  ui::EventSource* previous = ui::setEventSource(&script);
  script.answerAlways("Error", Button::Ok)
      .expectWindow("Retrieve Operational Jobs")
      .waitUntil(
          "the refusal", [&](const ui::Window&) { return !script.messages().empty(); },
          std::chrono::seconds(30))
      .press("Cancel");
  integration::runGetOpsJobs(folder, 150);
  ui::setEventSource(previous);
  release = true;
  other.join();
  runOk("SET SESSION innodb_lock_wait_timeout = DEFAULT");
  const auto messages = script.messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0].caption, "Error");
  EXPECT_EQ(messages[0].text.rfind("Update Error: Period End will be rolled back: ", 0), 0u)
      << messages[0].text;
  EXPECT_NE(messages[0].text.find("; LAST SQL COMMAND: SELECT * FROM inv WHERE "), std::string::npos);
  EXPECT_TRUE(namesIn(folder).empty());
  EXPECT_TRUE(marked().empty());
}

}  // namespace
}  // namespace vok::test
