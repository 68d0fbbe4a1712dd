// The job form's save against a job at every stage: the office changes a job at every
// stage short of billing (read from any of billing's marks, also one the form did not
// show), records a delivery by hand over a device's, and never a pick-up or a delivery on
// a quote.
#include "jobs/booking/job_opening.h"
#include "jobs/booking/job_save.h"
#include "jobs/rules/job_roads.h"
#include "tests/jobs_booking/booking_fixture.h"
#include "tests/jobs_rules/stage_rows.h"

using namespace vok;
using namespace vok::booking;
using namespace vok::test;

static auto* const saveStagesTestEnv =
    ::testing::AddGlobalTestEnvironment(new DictionaryDatabase("booking_stages"));

namespace {

class SaveStages : public BookingTest {
 protected:
  void SetUp() override {
    BookingTest::SetUp();
    putClient("ACME", [](auto&) {});
  }
  // The job at its stage, opened for change on the form.
  void open(std::uint32_t no, void (*fill)(dict::INV_Record&)) {
    putJob(no, [&](auto& j) {
      j.CLIENT_CODE = "ACME";
      j.QUOTED_JOB = "Y";
      j.INV_CHG = dec("50.00");
      j.REFERENCE = "OLD";
      fill(j);
    });
    // A despatched job has its driver's line (without one the save takes the despatch back).
    if (!INV.TIME_DESPATCHED.empty()) putDriverLine(no, 7);
    loadJob(no);
    form = JobFormState{};
    form.request = Request::Change;
    takeOpeningCopy(form);
  }
  std::string stored(std::uint32_t no) {
    return text(
        "SELECT CONCAT_WS('|', REFERENCE, POD_NAME, IFNULL(TIME_DELIVERED, '-')) FROM inv WHERE JOB_NO = ?",
        {static_cast<long long>(no)});
  }
  JobFormState form;
};

TEST_F(SaveStages, OfficeChangesEveryStageShortOfBilling) {
  struct Case {
    const char* name;
    void (*fill)(dict::INV_Record&);
    bool saved;
  };
  const Case cases[] = {
      {"booked", [](auto& j) { reachStage(j, Stage::Booked); }, true},
      {"despatched", [](auto& j) { reachStage(j, Stage::Despatched); }, true},
      {"picked up", [](auto& j) { reachStage(j, Stage::PickedUp); }, true},
      {"delivered", [](auto& j) { reachStage(j, Stage::Delivered); }, true},
      {"in accounts", [](auto& j) { reachStage(j, Stage::InAccounts); }, true},
      {"quote", [](auto& j) { reachStage(j, Stage::Quote); }, true},
      {"billed by the invoice run", [](auto& j) { reachStage(j, Stage::Billed); }, false},
      {"billed by the period end", [](auto& j) { j.STATUS = "B"; }, false},
      {"billed on an invoice number alone", [](auto& j) { j.INVOICE_BILLED = 31; }, false},
  };
  std::uint32_t no = 800;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(++no, c.fill);
    const std::string before = stored(no);
    sink.said.clear();
    INV.REFERENCE = "NEW";
    const SaveOutcome outcome = okJob(form, dec("50.00"));
    if (c.saved) {
      EXPECT_EQ(outcome, SaveOutcome::Saved);
      EXPECT_EQ(stored(no).substr(0, 4), "NEW|");
    } else {
      EXPECT_EQ(outcome, SaveOutcome::Failed);
      EXPECT_EQ(stored(no), before);
      EXPECT_TRUE(sink.saw(jobrules::kBilledText));
    }
  }
}

// The office's manual delivery corrects one a device recorded (with its event and audit).
TEST_F(SaveStages, ManualDeliveryOverADevices) {
  open(820, [](auto& j) { reachStage(j, Stage::Delivered); });
  INV.TO_TIME = hm(12, 45);
  INV.POD_NAME = "OFFICE POD";
  ASSERT_EQ(okJob(form, dec("50.00")), SaveOutcome::Saved);
  EXPECT_EQ(stored(820), "OLD|OFFICE POD|12:45:00.00");
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers WHERE JOB_NO = 820 AND ACTION = 'DELIVERY'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_audit WHERE JOB_NO = 820 AND FIELD_CHANGED = 'POD Name' AND "
                  "VALUE_BEFORE_CHANGE = 'FIRST POD' AND VALUE_AFTER_CHANGE = 'OFFICE POD'"),
            1);
}

// A quote takes neither a pick-up nor a delivery by hand, on either form: nothing of the
// save is written and no event tells the client of it. Made into a job by the same save,
// it takes them.
TEST_F(SaveStages, AQuoteTakesNoManualPickUpOrDelivery) {
  struct Case {
    const char* name;
    bool siteEdition;
    void (*type)(dict::INV_Record&);
    bool saved;
  };
  const Case cases[] = {
      {"delivery", false,
       [](auto& j) {
         j.TO_DATE = day(2026, 3, 2);
         j.TO_TIME = hm(10, 0);
       },
       false},
      {"pick-up", false, [](auto& j) { j.FR_TIME = hm(9, 0); }, false},
      {"pick-up date alone", false, [](auto& j) { j.FR_DATE = day(2026, 3, 2); }, false},
      {"site form's pick-up", true,
       [](auto& j) {
         j.DATE_PICKED_UP = day(2026, 3, 2);
         j.TIME_PICKED_UP = hm(9, 0);
       },
       false},
      {"site form's delivery", true,
       [](auto& j) {
         j.DATE_DELIVERED = day(2026, 3, 2);
         j.TIME_DELIVERED = hm(10, 0);
       },
       false},
      {"pick-up of the quote made into a job", false,
       [](auto& j) {
         j.STATUS.clear();
         j.FR_TIME = hm(9, 0);
       },
       true},
  };
  std::uint32_t no = 830;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(++no, [](auto& j) { reachStage(j, Stage::Quote); });
    form.siteEdition = c.siteEdition;
    const auto progress = [no] {
      return text(
          "SELECT CONCAT_WS('|', REFERENCE, IFNULL(DATE_PICKED_UP, '-'), IFNULL(TIME_PICKED_UP, '-'), "
          "IFNULL(TIME_DELIVERED, '-')) FROM inv WHERE JOB_NO = ?",
          {static_cast<long long>(no)});
    };
    sink.said.clear();
    INV.REFERENCE = "NEW";
    c.type(INV);
    const SaveOutcome outcome = okJob(form, dec("50.00"));
    if (c.saved) {
      EXPECT_EQ(outcome, SaveOutcome::Saved);
      EXPECT_EQ(progress(), "NEW|2026-03-02|09:00:00.00|-");
      continue;
    }
    EXPECT_EQ(outcome, SaveOutcome::Failed);
    EXPECT_TRUE(sink.saw(jobrules::messageOf(jobrules::Reason::Quote)));
    EXPECT_EQ(progress(), "OLD|-|-|-");
    EXPECT_EQ(count("SELECT COUNT(*) FROM inv_triggers WHERE JOB_NO = ?", {static_cast<long long>(no)}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM inv_audit WHERE JOB_NO = ?", {static_cast<long long>(no)}), 0);
  }
}

}  // namespace
