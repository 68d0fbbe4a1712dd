// The standard job form on a billed job, driven headless on the real server: the buttons
// its status leaves usable, and what the office still does there. The charge, the legs
// and the delivery stay as invoiced; the references, containers and dimension lines are
// kept as before, and an invoiced job still in accounts takes and loses drivers; none of
// it changes the job's figures.
#include <string>

#include "dictionary/library/glo.h"
#include "jobs/booking/job_form_state.h"
#include "jobs/booking/windows/booking_windows.h"
#include "platform/base/text_util.h"
#include "tests/jobs_booking/window_test_support.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;

static auto* const billedJobFormTestEnv =
    ::testing::AddGlobalTestEnvironment(new UiDatabase("booking_billed"));

namespace {

class BilledJobForm : public BookingWindowTest {
 protected:
  void SetUp() override {
    BookingWindowTest::SetUp();
    runOk("DELETE FROM inv_refs");
    runOk("DELETE FROM container_type");
    runOk(
        "INSERT INTO config (PARAMETERNAME, PARAMETERVALUE) VALUES ('Update Items With Number Of "
        "Containers', 'Y')");
    putCurrentDriver(7);
    GLO.ENABLE_CONTAINERS = "Y";
    GLO.ENABLE_DIMENSIONS = "Y";
  }
  void TearDown() override {
    GLO.ENABLE_CONTAINERS.clear();
    GLO.ENABLE_DIMENSIONS.clear();
    BookingWindowTest::TearDown();
  }
  // A delivered job invoiced with its figures; `status` as the billing left it.
  void putInvoiced(std::uint32_t no, const char* status) {
    putJob(no, [&](auto& j) {
      j.STATUS = status;
      j.DATE_BILLED = day(2026, 3, 31);
      j.INVOICE_BILLED = 4711;
      j.DATE_DELIVERED = j.TO_DATE = day(2026, 3, 2);
      j.TIME_DELIVERED = j.TO_TIME = hm(10, 0);
      j.ITEMS = 2;
      j.WEIGHT = dec("40.0");
      j.CUBIC = dec("1.000");
      j.INV_CHG = dec("80.00");
      j.GST_AMT = dec("8.00");
      j.INV_COST = dec("30.00");
    });
  }
  // What the invoice charged the job, and its progress.
  static std::string figures(std::uint32_t no) {
    return text(
        "SELECT CONCAT_WS('/', ITEMS, WEIGHT, CUBIC, INV_CHG, GST_AMT, INV_COST, IFNULL(TIME_DESPATCHED, "
        "'-'), "
        "TIME_DELIVERED) FROM inv WHERE JOB_NO = ?",
        {static_cast<long long>(no)});
  }
  static void changeJob(std::uint32_t no) {
    INV = {};
    INV.JOB_NO = no;
    ASSERT_EQ(ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY), 0);
    GLOBALREQUEST = request::Change;
    UPDATEINVSTD();
  }
};

// The form disables what its status closes, each button saying why; what the office
// still does on a billed job stays usable.
TEST_F(BilledJobForm, ButtonsFollowTheJobsStatus) {
  struct Case {
    const char* name;
    void (*fill)(dict::INV_Record&);
    bool billed;     // OK and the legs' buttons
    bool periodEnd;  // the drivers' Add and Delete
  };
  const Case cases[] = {
      {"in accounts", [](auto& j) { j.STATUS = "A"; }, false, false},
      {"invoiced, still in operations", [](auto& j) { j.DATE_BILLED = day(2026, 3, 31); }, true, false},
      {"invoiced, in accounts",
       [](auto& j) {
         j.STATUS = "A";
         j.INVOICE_BILLED = 4711;
       },
       true, false},
      {"billed by the period end",
       [](auto& j) {
         j.STATUS = "B";
         j.DATE_BILLED = day(2026, 3, 31);
       },
       true, true},
      {"status P", [](auto& j) { j.STATUS = "P"; }, true, true},
  };
  std::uint32_t no = 6300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    putJob(++no, c.fill);
    script.expectWindow("Changing a Job Record")
        .check([&c](Window& w) {
          const auto expectClosed = [&w](const char* name, bool closed) {
            EXPECT_EQ(w[name].disabled, closed) << name;
            EXPECT_EQ(w[name].disabledWhy, closed ? booking::kBilledJobWhy : "") << name;
          };
          for (const char* name : {"OK", "LegAdd", "LegEdit", "LegDelete"}) expectClosed(name, c.billed);
          for (const char* name : {"DriverAdd", "DriverDelete"}) expectClosed(name, c.periodEnd);
          for (const char* name : {"DriverEdit", "References", "Containers", "Dimensions", "Cancel"})
            EXPECT_TRUE(w[name].usable()) << name;
        })
        .press("&Cancel");
    changeJob(no);
    expectCleanRun();
  }
}

// The office adds a reference, a container and a dimension line to a billed job from its
// form; the job keeps the items and cubic metres it was invoiced with (no warning that
// they change), and nothing of its figures moves.
TEST_F(BilledJobForm, ReferencesContainersAndDimensionsOfABilledJobAreKeptWithoutChangingIt) {
  putInvoiced(6400, "B");
  const std::string invoicedFigures = figures(6400);
  script.expectWindow("Changing a Job Record")
      .press("References")
      .expectWindow("References")
      .press("&Add")
      .expectWindow("Record Will Be Added")
      .type("INVR:REFERENCE", "PO-77")
      .type("INVR:ITEMS", "1")
      .press("&OK")
      .expectWindow("References")
      .press("Close")
      .expectWindow("Changing a Job Record")
      .press("Containers")
      .expectWindow("Containers")
      .press("Add")
      .expectWindow("Record Will Be Added")
      .type("CONT:CONTAINER_NO", "MSCU9")
      .press("IMPORT")
      .type("CONT:HIRE_DEHIRE_DATE", "07/04/2026")
      .press("&OK")
      .expectWindow("Containers")
      .press("Close")
      .expectWindow("Changing a Job Record")
      .press("Dimensions")
      .expectWindow("Job Dimensions")
      .press("&Add")
      .expectWindow("Record Will Be Added")
      .type("IDIM:QTY", "2")
      .type("IDIM:HEIGHT", "50")
      .type("IDIM:LENGTH", "40")
      .type("IDIM:WIDTH", "30")
      .press("&OK")
      .expectWindow("Job Dimensions")
      .press("&Close")
      .expectWindow("Changing a Job Record")
      .check([](Window& w) {
        EXPECT_EQ(clip(left(w["INV:ITEMS"].value)), "2");
        EXPECT_EQ(clip(left(w["INV:CUBIC"].value)), "1.000");
        EXPECT_EQ(w["Containers"].text, "1 Container");
        EXPECT_TRUE(w["Cancel"].usable());
      })
      .press("&Cancel");
  changeJob(6400);
  expectCleanRun();
  EXPECT_TRUE(script.messages().empty()) << script.messages().front().text;
  EXPECT_EQ(text("SELECT CONCAT_WS('/', REFERENCE, ITEMS) FROM inv_refs WHERE JOB_NO = 6400"), "PO-77/1");
  EXPECT_EQ(
      text("SELECT CONCAT_WS('/', CONTAINER_NO, IMP_EXP, HIRE_DEHIRE_DATE) FROM inv_cont WHERE JOB_NO = "
           "6400"),
      "MSCU9/IMP/2026-04-07");
  EXPECT_EQ(text("SELECT CUBIC_METRES FROM inv_dim WHERE JOB_NO = 6400"), "0.120");
  EXPECT_EQ(figures(6400), invoicedFigures);
}

// An invoiced job still in accounts takes a driver and loses one from its form: the line
// is written at once (the form cannot be saved), audited, and the job neither despatched
// again nor repriced or recosted.
TEST_F(BilledJobForm, AnInvoicedJobInAccountsTakesAndLosesADriver) {
  putInvoiced(6500, "A");
  const std::string invoicedFigures = figures(6500);
  script.expectWindow("Changing a Job Record")
      .press("DriverAdd")
      .expectWindow("Adding a Job Driver Line")
      .type("INVD:DRIVER_CODE", "7")
      .press("OK")
      .expectWindow("Changing a Job Record")
      .check([](Window& w) {
        EXPECT_EQ(w.listOf(w["DriverList"]).rows.size(), 1u);
        EXPECT_EQ(count("SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = 6500 AND DRIVER_CODE = 7"), 1);
      })
      .choose("DriverList", 0)
      .press("DriverDelete")
      .answer("Confirm Delete", Button::Yes)
      .expectWindow("Changing a Job Record")
      .check([](Window& w) { EXPECT_TRUE(w.listOf(w["DriverList"]).rows.empty()); })
      .press("&Cancel");
  changeJob(6500);
  expectCleanRun();
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_driv WHERE JOB_NO = 6500"), 0);
  EXPECT_EQ(text("SELECT GROUP_CONCAT(FIELD_CHANGED ORDER BY AUD_ID) FROM inv_audit WHERE JOB_NO = 6500"),
            "Add Driver to Job,Delete Driver from Job");
  EXPECT_EQ(figures(6500), invoicedFigures);
}

}  // namespace
