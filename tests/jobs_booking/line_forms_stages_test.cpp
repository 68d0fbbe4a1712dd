// The desktop's line forms (a job's legs, extra charges, containers, shipment lines, driver
// lines, pack IDs, dimension lines and references, each written at once) against a job at each stage,
// driven headless on the real server: each asks the job rules on the job as stored, under
// its lock, whatever the job form that opened it read earlier. A billed job takes no priced
// line (leg, extra charge, shipment line), nor does a job no longer stored; a billed job's driver lines and
// its lines that price nothing (containers, pack IDs, dimension lines, references) stay the
// office's; a new job not stored yet takes its lines.
#include <functional>
#include <optional>

#include "dictionary/library/glo.h"
#include "dictionary/tables/inv_addc.h"
#include "dictionary/tables/inv_cont.h"
#include "dictionary/tables/inv_detail.h"
#include "dictionary/tables/inv_dim.h"
#include "dictionary/tables/inv_packid.h"
#include "dictionary/tables/inv_refs.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/despatch/boards/allocation_steps.h"
#include "jobs/despatch/jobactions/job_action_steps.h"
#include "jobs/despatch/joblists/job_move.h"
#include "jobs/rules/job_roads.h"
#include "jobs/subrecords/container_form.h"
#include "jobs/subrecords/detail_line_form.h"
#include "jobs/subrecords/item_dimensions.h"
#include "jobs/subrecords/job_references.h"
#include "jobs/subrecords/pack_ids.h"
#include "platform/ui/patterns/record_form.h"
#include "tests/jobs_booking/window_test_support.h"
#include "tests/jobs_rules/stage_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;

static auto* const lineFormsStagesTestEnv =
    ::testing::AddGlobalTestEnvironment(new UiDatabase("booking_line_stages"));

namespace {

// One line form: how a clerk adds a line on it, how one is put there beforehand, and
// which of the job's rows are its lines.
struct LineForm {
  const char* name;
  const char* table;  // its rows, by JOB_NO
  FormStyle style;
  jobrules::Action action;  // what a line of this kind is to the job rules
  const char* entry;        // an entry a change types over, and its column
  const char* column;
  std::function<void(DialogScript&)> typeNew;
  std::function<void(std::uint32_t)> run;  // opens the form with GLOBALREQUEST as set
  std::function<void(std::uint32_t)> put;  // a stored line, left in the form's buffer
  const char* changedTo = "CHANGED";       // what a change types into `entry`
};

// The office changes a billed job's lines of this kind.
bool billedTakesIt(const LineForm& f) { return f.action != jobrules::Action::Lines; }

// Saying no on the form, in its style, leaves it unsaved.
void cancelForm(DialogScript& s, FormStyle style) {
  s.press("&Cancel");
  if (style == FormStyle::A)
    s.answer("Are you sure you want to cancel?", Button::Yes);
  else
    s.answer("Do you want to save the changes to this record?", Button::No);
}

class LineFormStages : public BookingWindowTest {
 protected:
  void SetUp() override {
    BookingWindowTest::SetUp();
    putTown("CLAYTON");
    putCurrentDriver(7);
  }

  std::vector<LineForm> forms() {
    return {
        {"leg", "inv_foj", FormStyle::B, jobrules::Action::Lines, "FOJ:TO_DET1", "TO_DET1",
         [](DialogScript& s) { s.type("FOJ:TO_LOC", "CLAYTON"); },
         [](std::uint32_t no) { UpdateINV_FOJ(no, 10); },
         [this](std::uint32_t no) { putLeg(no, 10, [](auto& l) { l.TO_LOC = "CLAYTON"; }); }},
        {"extra charge", "inv_addc", FormStyle::B, jobrules::Action::Lines, "INVA:DESCRIPTION", "DESCRIPTION",
         [](DialogScript& s) { s.type("INVA:DESCRIPTION", "Tailgate").type("INVA:CHARGE_AMT", "12.00"); },
         [](std::uint32_t no) { UpdateINV_ADDC(no, 5); },
         [](std::uint32_t no) {
           INV_ADDC = {};
           INV_ADDC.JOB_NO = no;
           INV_ADDC.LINE_NO = 5;
           INV_ADDC.DESCRIPTION = "Tailgate";
           ASSERT_EQ(ACCESS_INV_ADDC.add(), 0) << ACCESS_INV_ADDC.errorText();
         }},
        {"container", "inv_cont", FormStyle::A, jobrules::Action::Details, "CONT:CONTAINER_NO",
         "CONTAINER_NO", [](DialogScript& s) { s.type("CONT:CONTAINER_NO", "MSCU1").press("IMPORT"); },
         [](std::uint32_t no) { UpdateINV_CONT(no); },
         [](std::uint32_t no) {
           INV_CONT = {};
           INV_CONT.JOB_NO = no;
           INV_CONT.CONTAINER_NO = "MSCU1";
           INV_CONT.IMP_EXP = "IMP";
           ASSERT_EQ(ACCESS_INV_CONT.add(), 0) << ACCESS_INV_CONT.errorText();
         }},
        {"shipment line", "inv_detail", FormStyle::A, jobrules::Action::Lines, "IDET:DESCRIPTION",
         "DESCRIPTION", [](DialogScript& s) { s.type("IDET:DESCRIPTION", "PALLETS"); },
         [](std::uint32_t) { UpdateINV_DETAIL(1); },
         [](std::uint32_t no) {
           runOk("INSERT INTO inv_detail (JOB_NO, POSITION, DESCRIPTION) VALUES (?, 1, 'PALLETS')",
                 {static_cast<long long>(no)});
           INV_DETAIL = {};
           INV_DETAIL.JOB_NO = no;
           INV_DETAIL.POSITION = 1;
           ASSERT_EQ(ACCESS_INV_DETAIL.open(), 0);
           ASSERT_EQ(ACCESS_INV_DETAIL.fetch(INV_DETAIL.JOB_NO_KEY), 0);
           ACCESS_INV_DETAIL.close();
         }},
        {"driver line", "inv_driv", FormStyle::B, jobrules::Action::DriverLines, "INVD:TRUCK_REG",
         "TRUCK_REG", [](DialogScript& s) { s.type("INVD:DRIVER_CODE", "7"); },
         [](std::uint32_t) { UpdateINV_DRIV(); }, [this](std::uint32_t no) { putDriverLine(no, 7); }},
        {"pack ID", "inv_packid", FormStyle::A, jobrules::Action::Details, "IPK:PACK_ID", "PACK_ID",
         [](DialogScript& s) { s.type("IPK:PACK_ID", "PK-1"); }, [](std::uint32_t) { UpdateINV_PACKID(); },
         [](std::uint32_t no) {
           INV_PACKID = {};
           INV_PACKID.JOB_NO = no;
           INV_PACKID.PACK_ID = "PK-1";
           ASSERT_EQ(ACCESS_INV_PACKID.add(), 0) << ACCESS_INV_PACKID.errorText();
         }},
        {"dimension line", "inv_dim", FormStyle::A, jobrules::Action::Details, "IDIM:QTY", "QTY",
         [](DialogScript& s) { s.type("IDIM:QTY", "2"); },
         [](std::uint32_t no) { UpdateINV_DIM(no, "ACME", "ROAD"); },
         [](std::uint32_t no) {
           INV_DIM = {};
           INV_DIM.JOB_NO = no;
           INV_DIM.QTY = 2;
           ASSERT_EQ(ACCESS_INV_DIM.add(), 0) << ACCESS_INV_DIM.errorText();
         },
         "9"},
        {"reference", "inv_refs", FormStyle::A, jobrules::Action::Details, "INVR:REFERENCE", "REFERENCE",
         [](DialogScript& s) { s.type("INVR:REFERENCE", "PO-1"); },
         [](std::uint32_t no) { UpdateINV_REFS(no); },
         [](std::uint32_t no) {
           INV_REFS = {};
           INV_REFS.JOB_NO = no;
           INV_REFS.REFERENCE = "PO-1";
           ASSERT_EQ(ACCESS_INV_REFS.add(), 0) << ACCESS_INV_REFS.errorText();
         }},
    };
  }
  long long lines(const LineForm& f, std::uint32_t no) {
    return count(std::string("SELECT COUNT(*) FROM ") + f.table + " WHERE JOB_NO = ?",
                 {static_cast<long long>(no)});
  }
  // The job at `stage` as stored; INV holds it as the job form read it before it was
  // billed (the invoice run billed it while the form stood open).
  void putAt(std::uint32_t no, Stage stage) {
    if (stage == Stage::Cancelled) {  // cancelled by another operator while the form was open
      INV = {};
      INV.JOB_NO = no;
      INV.CLIENT_CODE = "ACME";
      return;
    }
    putJob(no, [&](auto& j) { reachStage(j, stage); });
    INV.DATE_BILLED = Date{};
    INV.INVOICE_BILLED = 0;
  }
};

TEST_F(LineFormStages, EachLineFormAddsOnlyWhileTheStoredJobTakesLines) {
  struct Case {
    const char* name;
    Stage stage;
    bool newJob;  // the number of the new job the form books on this thread, not stored yet
  };
  const Case cases[] = {{"booked", Stage::Booked, false},
                        {"delivered", Stage::Delivered, false},
                        {"in accounts", Stage::InAccounts, false},
                        {"quote", Stage::Quote, false},
                        {"billed", Stage::Billed, false},
                        {"no longer stored", Stage::Cancelled, false},
                        {"new, not stored yet", Stage::Cancelled, true}};
  std::uint32_t no = 700;
  for (const LineForm& f : forms()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(f.name) + " on a job " + c.name);
      putAt(++no, c.stage);
      std::optional<jobrules::NewJobOnThread> booking;
      if (c.newJob) booking.emplace(no);
      const jobrules::Verdict verdict =
          c.newJob ? jobrules::Verdict{} : jobrules::check(jobrules::Road::JobForm, f.action, c.stage);
      f.typeNew(script);
      script.press("&OK");
      if (!verdict) {
        script.answer(std::string(verdict.message), Button::Ok);
        cancelForm(script, f.style);
      }
      // Defaults only, as the lists prime a new line (a shipment line's form primes its
      // own: the table's automatic position would write a row at once).
      (void)ACCESS_INV_FOJ.tryPrimeRecord();
      (void)ACCESS_INV_ADDC.tryPrimeRecord();
      (void)ACCESS_INV_DRIV.tryPrimeRecord();
      GLOBALREQUEST = request::Insert;
      f.run(no);
      expectCleanRun();
      EXPECT_EQ(lines(f, no), verdict ? 1 : 0);
      EXPECT_EQ(GLOBALRESPONSE, verdict ? response::Completed : response::Cancelled);
      // What each stage answers (the table of the rules says which is refused).
      const bool refused =
          c.stage == Stage::Cancelled ? !c.newJob : c.stage == Stage::Billed && !billedTakesIt(f);
      EXPECT_EQ(bool(verdict), !refused);
    }
  }
  ASSERT_GT(script.messages().size(), 0u);
  EXPECT_EQ(script.messages()[0].text, jobrules::kBilledText);
  EXPECT_EQ(script.messages()[0].caption, "Error");
  // Neither a new line's preparation nor a refused one leaves a row under no job.
  for (const LineForm& f : forms())
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + f.table + " WHERE JOB_NO = 0"), 0) << f.table;
}

// A billed job's legs and shipment lines are neither changed nor deleted, also from a form
// opened before the billing; its driver lines, containers, pack IDs, dimension lines and
// references are (the office follows them up after the invoice).
TEST_F(LineFormStages, ABilledJobsPricedLinesStayWhileItsDriverLinesAndDetailsAreChanged) {
  std::uint32_t no = 760;
  for (const LineForm& f : forms()) {
    SCOPED_TRACE(f.name);
    const auto changed = [&](std::uint32_t job) {
      return count(
          std::string("SELECT COUNT(*) FROM ") + f.table + " WHERE JOB_NO = ? AND " + f.column + " = ?",
          {static_cast<long long>(job), std::string(f.changedTo)});
    };
    putAt(++no, Stage::Billed);
    f.put(no);
    ASSERT_EQ(lines(f, no), 1) << "put";
    script.type(f.entry, f.changedTo).press("&OK");
    if (!billedTakesIt(f)) {
      script.answer(std::string(jobrules::kBilledText), Button::Ok);
      cancelForm(script, f.style);
    }
    GLOBALREQUEST = request::Change;
    f.run(no);
    expectCleanRun();
    EXPECT_EQ(changed(no), billedTakesIt(f) ? 1 : 0) << "changed";
    EXPECT_EQ(lines(f, no), 1);

    putAt(++no, Stage::Billed);
    f.put(no);
    script.answer("Confirm Delete", Button::Yes);
    if (!billedTakesIt(f)) script.answer(std::string(jobrules::kBilledText), Button::Ok);
    GLOBALREQUEST = request::Delete;
    f.run(no);
    expectCleanRun();
    EXPECT_EQ(lines(f, no), billedTakesIt(f) ? 0 : 1) << "deleted";
    EXPECT_EQ(GLOBALRESPONSE, billedTakesIt(f) ? response::Completed : response::Cancelled);
  }
}

// A job the form knows billed opens its leg and extra charge forms with OK disabled,
// saying why: nothing is typed only to be refused.
TEST_F(LineFormStages, ABilledJobsPricedLineFormsOpenWithOKDisabled) {
  putJob(790, [](auto& j) { reachStage(j, Stage::Billed); });
  for (const LineForm& f : forms()) {
    if (std::string_view(f.table) != "inv_foj" && std::string_view(f.table) != "inv_addc") continue;
    SCOPED_TRACE(f.name);
    script
        .check([](Window& w) {
          EXPECT_TRUE(w["OK"].disabled);
          EXPECT_EQ(w["OK"].disabledWhy, jobrules::kBilledText);
        })
        .press("&Cancel");
    GLOBALREQUEST = request::Insert;
    f.run(790);
    expectCleanRun();
    EXPECT_EQ(lines(f, 790), 0);
  }
}

// The office deletes, on the driver line form, the line of the driver whose device has the
// job (the desk allocated it to him): his device is sent the withdrawal, and a job left
// with no driver who holds it is no longer despatched: it is back on the despatchers' board.
TEST_F(LineFormStages, DeletingTheLineOfTheDriverWhoHoldsTheJobWithdrawsItFromHisDevice) {
  GLO.MDT_SYSTEM = "Y";
  runOk("UPDATE drivfile SET MDT_FLAG = 'Y', MDT_TYPE = 'ABC', MDT_ID = 'UNIT7' WHERE DRIVER_CODE = 7");
  const std::uint32_t no = 795;
  putAt(no, Stage::Booked);
  ASSERT_TRUE(despatch::allocateJobToDriver(no, 7, Date::today(), Time::fromHms(8, 0, 0)));
  INV_DRIV = {};
  INV_DRIV.JOB_NO = no;
  INV_DRIV.DRIVER_CODE = 7;
  ASSERT_TRUE(ACCESS_INV_DRIV.tryFetch(dict::INV_DRIV_Record::JOB_NO_KEY).done())
      << ACCESS_INV_DRIV.errorText();
  script.answer("Confirm Delete", Button::Yes);
  GLOBALREQUEST = request::Delete;
  UpdateINV_DRIV();
  expectCleanRun();
  GLO.MDT_SYSTEM.clear();
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = ?", {static_cast<long long>(no)}), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM mdtxout WHERE JOB_NO = ? AND DRIVER = 7 AND MSG_TYPE = 'UNALLOCATE'",
                  {static_cast<long long>(no)}),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv WHERE JOB_NO = ? AND TIME_DESPATCHED IS NULL",
                  {static_cast<long long>(no)}),
            1);
}

// The office's driver line form and who holds the job. The line of the driver who holds it
// does not move to another driver here: refused, saying where it is done (his device may
// have the job, the other's has not). Deleting it leaves the job as its stage says, as the
// desk's take-off of its last holder does: waiting for its pick-up, the job is back on the
// board and a "Message Only" driver's line goes with his (the office is told); delivered or
// in accounts, no column of the job and no other line changes. A line whose pay was marked
// paid is not deleted.
TEST_F(LineFormStages, TheLineOfTheDriverWhoHoldsTheJobChangesOnlyAsTheRulesSay) {
  putCurrentDriver(9);
  enum class Act { Delete, DeletePaid, GiveTo9 };
  struct Case {
    const char* name;
    Stage stage;
    bool messageTo9;  // the desk sent driver 9 a message only
    Act act;
    const char* lines;  // the drivers left on the job
    const char* times;  // despatch|pick-up|delivery|POD
    bool toldOthers;    // the office is told that driver 9's line went too
  };
  const char* const kDelivered = "08:00:00.00|08:45:00.00|09:30:00.00|SMITH";
  const Case cases[] = {
      {"waiting, a message-only driver beside him", Stage::Despatched, true, Act::Delete, "", "-|-|-|", true},
      {"delivered, his the only line", Stage::Delivered, false, Act::Delete, "", kDelivered, false},
      {"in accounts, a message-only driver beside him", Stage::InAccounts, true, Act::Delete, "9", kDelivered,
       false},
      {"waiting, his line paid", Stage::Despatched, false, Act::DeletePaid, "7", "08:00:00.00|-|-|", false},
      {"waiting, his line given to driver 9", Stage::Despatched, false, Act::GiveTo9, "7", "08:00:00.00|-|-|",
       false},
  };
  std::uint32_t no = 800;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    putAt(++no, Stage::Booked);
    const long long job = no;
    runOk("INSERT IGNORE INTO drivlog (DRIVER_CODE, LOG_DATE) SELECT 9, JOB_DATE FROM inv WHERE JOB_NO = ?",
          {job});
    ASSERT_TRUE(despatch::allocateJobToDriver(no, 7, Date::today(), Time::fromHms(8, 0, 0)));
    if (c.messageTo9) {
      ASSERT_TRUE(despatch::handJobToDriver({no, 7, 9, "Message Only", "Call the office"}));
    }
    if (c.stage >= Stage::Delivered) {
      ASSERT_TRUE(despatch::writePickup(no, Date::today(), Time::fromHms(8, 45, 0)));
      ASSERT_TRUE(despatch::writeDelivery(no, Date::today(), Time::fromHms(9, 30, 0), "SMITH"));
    }
    if (c.stage == Stage::InAccounts) {
      ASSERT_TRUE(despatch::moveJobBetweenOpsAndAccts(no));
    }
    // The driver pay statement's mark on his line (accounts/driverpay).
    if (c.act == Act::DeletePaid) runOk("UPDATE inv_driv SET STATUS = 'X' WHERE JOB_NO = ?", {job});
    INV_DRIV = {};
    INV_DRIV.JOB_NO = no;
    INV_DRIV.DRIVER_CODE = 7;
    ASSERT_TRUE(ACCESS_INV_DRIV.tryFetch(dict::INV_DRIV_Record::JOB_NO_KEY).done())
        << ACCESS_INV_DRIV.errorText();
    if (c.act == Act::GiveTo9) {
      script.type("INVD:DRIVER_CODE", "9").press("&OK");
      script.answer(
          "Driver 7 holds job " + std::to_string(no) +
              ": his line cannot be given to driver 9 here. Take him off the job and allocate driver 9 "
              "on the driver jobs board.",
          Button::Ok);
      cancelForm(script, FormStyle::B);
      GLOBALREQUEST = request::Change;
    } else {
      script.answer("Confirm Delete", Button::Yes);
      if (c.act == Act::DeletePaid)
        script.answer("Driver 7 has been paid for this job: his line cannot be deleted.", Button::Ok);
      if (c.toldOthers)
        script.answer("Job " + std::to_string(no) +
                          " is back on the board; also taken off it: driver 9 (message only).",
                      Button::Ok);
      GLOBALREQUEST = request::Delete;
    }
    UpdateINV_DRIV();
    expectCleanRun();
    EXPECT_EQ(text("SELECT IFNULL(GROUP_CONCAT(DRIVER_CODE ORDER BY DRIVER_CODE), '') FROM inv_driv WHERE "
                   "JOB_NO = ?",
                   {job}),
              c.lines);
    EXPECT_EQ(text("SELECT CONCAT_WS('|', IFNULL(TIME_DESPATCHED, '-'), IFNULL(TIME_PICKED_UP, '-'), "
                   "IFNULL(TIME_DELIVERED, '-'), POD_NAME) FROM inv WHERE JOB_NO = ?",
                   {job}),
              c.times);
  }
}

// A line the office's driver line form adds to a job on the board sends nothing and stamps
// no despatch: the job stays on the board, and the desk allocates it from there. It is not
// handed over from that line, whatever the option: that would send it to a device while
// the board still offers it to anyone.
TEST_F(LineFormStages, AJobOnTheBoardIsNotHandedOverFromALineTheLineFormAdded) {
  GLO.MDT_SYSTEM = "Y";
  putCurrentDriver(9);
  runOk("UPDATE drivfile SET MDT_FLAG = 'Y', MDT_TYPE = 'ABC', MDT_ID = CONCAT('UNIT', DRIVER_CODE)");
  std::uint32_t no = 820;
  for (const char* option : {"After Pickup", "Before Pickup", "Message Only"}) {
    SCOPED_TRACE(option);
    putAt(++no, Stage::Booked);
    const long long job = no;
    runOk("INSERT IGNORE INTO drivlog (DRIVER_CODE, LOG_DATE) SELECT 9, JOB_DATE FROM inv WHERE JOB_NO = ?",
          {job});
    (void)ACCESS_INV_DRIV.tryPrimeRecord();
    script.type("INVD:DRIVER_CODE", "7").press("&OK");
    GLOBALREQUEST = request::Insert;
    UpdateINV_DRIV();
    ASSERT_EQ(count("SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = ?", {job}), 1);
    script.answer(
        "Job " + std::to_string(no) +
            " has not been despatched: it is on the board. Allocate it to a driver there; it cannot be "
            "handed over.",
        Button::Ok);
    EXPECT_FALSE(despatch::handJobToDriver({no, 7, 9, option, "Call the office"}));
    expectCleanRun();
    EXPECT_EQ(text("SELECT GROUP_CONCAT(DRIVER_CODE) FROM inv_driv WHERE JOB_NO = ?", {job}), "7");
    EXPECT_EQ(count("SELECT COUNT(*) FROM mdtxout WHERE JOB_NO = ?", {job}), 0)
        << "no device is sent anything";
    EXPECT_EQ(count("SELECT COUNT(*) FROM inv WHERE JOB_NO = ? AND TIME_DESPATCHED IS NULL", {job}), 1);
  }
  GLO.MDT_SYSTEM.clear();
}

}  // namespace
