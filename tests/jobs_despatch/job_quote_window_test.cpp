// The job quote window: an active client fills a blank service and, when the company
// says so, a blank pick-up suburb; an inactive client is refused by its code; Calculate
// Charge shows the job charge, fuel surcharge, GST and the client's total; OK prices
// again, writes no job and leaves the window open; Ctrl+' puts back a field's value of
// the last OK.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dictionary/library/glo.h"
#include "dictionary/tables/config.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custcubconv.h"
#include "dictionary/tables/custdisc.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/custrates.h"
#include "dictionary/tables/distfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/rates.h"
#include "dictionary/tables/rates_wbreak.h"
#include "dictionary/tables/service.h"
#include "jobs/despatch/quote/job_quote_windows.h"
#include "platform/base/text_util.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/window.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/services/pricing_fixture.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;

// Drives the job quote window by script against a small price set-up: one control row, two
// clients, two services, three places and a single rate. The window works on the global INV
// record, so the tests read results both from the controls and from INV. Entering a client fills
// in its defaults, and Calculate and OK price the job. The fixture also records the refresh lists
// sent while a test runs, which shows what OK announces although it books nothing.
static auto* const jobQuoteWindowTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("despatch_job_quote"));

namespace {

// Removes the padding on both sides, so a value can be compared whatever its alignment or field
// length.
std::string shown(Window& w, const char* control) { return clip(left(w[control].value)); }

class JobQuoteWindow : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"INV", "CUSTFILE", "CONTROL", "SERVICE", "RATES", "LOCFILE", "DISTFILE", "CUSTRATES",
                       "CUSTDISC", "RATES_WBREAK", "CUSTCUBCONV", "CONFIG"});
    putControl(1);
    putClient("ACME", "A", "STD", "PORT");
    putClient("OLD", "I", "STD", "PORT");
    putService("STD", [](auto&) {});
    putService("EXP", [](auto&) {});
    for (const char* town : {"PORT", "CITY", "DOCK"}) putLocation(town, 0);
    // The only rate is for STD, a basic charge of 100.00, and the expected amounts come from it.
    putRate(1001, [](auto& r) {
      r.SERVICE = "STD";
      r.BASIC_CHG = dec("100.00");
    });
    // Adding the rows above left the last client in the global record. Both records are blanked so
    // that the window starts with empty fields.
    INV = {};
    CUSTFILE = {};
    // Created once the data is in and dropped before the base class tears down, so it exists only
    // around the test body.
    sent_.emplace();
  }
  void TearDown() override {
    sent_.reset();
    ScriptedTest::TearDown();
  }
  static void putControl(std::uint8_t clientPickUp) {
    // A test calls this again with another setting, so the old row goes first and there is one
    // control row at a time.
    exec("DELETE FROM control");
    CONTROL = {};
    CONTROL.REC_NO = 1;
    CONTROL.DEFAULT_CLIENT_PICK_UP = clientPickUp;
    CONTROL.GST_PERCENT1 = dec("10.00");
    // GST starts well before the job date typed in the charge test, so the 10 percent applies
    // there.
    CONTROL.GST_START_DATE1 = day(2024, 1, 1);
    ASSERT_EQ(ACCESS_CONTROL.add(), 0) << ACCESS_CONTROL.errorText();
  }
  static void putClient(const char* code, const char* status, const char* service, const char* pickUp) {
    CUSTFILE = {};
    CUSTFILE.CLIENT_CODE = code;
    CUSTFILE.NAME = std::string(code) + " Pty Ltd";
    CUSTFILE.STATUS = status;
    CUSTFILE.DEFAULT_SERVICE = service;
    CUSTFILE.PU_LOC = pickUp;
    CUSTFILE.RATE_DATE2 = day(2024, 1, 1);
    CUSTFILE.CREDIT_LIMIT = 999999;
    ASSERT_EQ(ACCESS_CUSTFILE.add(), 0) << ACCESS_CUSTFILE.errorText();
  }
  std::vector<std::string> refreshes() const { return sent_->lists(); }

 private:
  std::optional<SentRefreshLists> sent_;
};

TEST_F(JobQuoteWindow, CalculateShowsTheChargesAndOkWritesNoJob) {
  script.expectWindow("Job Quote")
      .type("INV:CLIENT_CODE", "ACME")
      .check([](Window& w) {
        EXPECT_EQ(shown(w, "CST:NAME"), "ACME Pty Ltd");
        EXPECT_EQ(shown(w, "INV:SERVICE"), "STD") << "the client's default service";
        EXPECT_EQ(shown(w, "INV:FR_LOC"), "PORT") << "the client's pick-up suburb";
      })
      .type("INV:JOB_DATE", "02/03/2026")
      .type("INV:TO_LOC", "CITY")
      .type("INV:WEIGHT", "12.5")
      .press("Calculate")
      .check([](Window& w) {
        // The rate gives 100.00 and 10 percent GST adds 10.00, which makes the client's total
        // 110.00. No fuel surcharge is set up, so the charge without fuel is the full 100.00.
        EXPECT_EQ(INV.INV_CHG.value(), dec("100.00"));
        EXPECT_EQ(INV.GST_AMT.value(), dec("10.00"));
        EXPECT_EQ(shown(w, "INV_CHG_EXFUEL"), "100.00");
        EXPECT_EQ(shown(w, "INV:GST_AMT"), "10.00");
        EXPECT_EQ(shown(w, "CLIENT_CHG"), "$110.00") << "job charge plus GST";
      })
      .press("OK")
      .press("OK")
      .check([](Window& w) {
        EXPECT_EQ(w.title, "Job Quote") << "OK leaves the window open";
        EXPECT_EQ(INV.INV_CHG.value(), dec("100.00")) << "priced again";
      })
      .press("Cancel");
  JobQuote();
  expectCleanRun();
  EXPECT_TRUE(column("SELECT JOB_NO FROM inv").empty()) << "a quote is never booked";
  // One entry for each of the two OK presses; Calculate and Cancel add none.
  EXPECT_EQ(refreshes(), (std::vector<std::string>{"|INV|", "|INV|"}));
}

TEST_F(JobQuoteWindow, AnActiveClientFillsOnlyBlankFields) {
  struct Case {
    std::uint8_t clientPickUp;
    const char* typedService;
    const char* service;
    const char* pickUp;
  } cases[] = {
      {1, "", "STD", "PORT"},
      {1, "EXP", "EXP", "PORT"},  // a service already typed stays
      {0, "", "STD", ""},         // the company does not take the client's pick-up suburb
  };
  for (const Case& c : cases) {
    putControl(c.clientPickUp);
    // INV keeps the values of the case before. Without this the service would no longer be blank,
    // and the client's default could not be seen to fill it.
    INV = {};
    script.expectWindow("Job Quote");
    // The service is typed before the client, because entering the client is what fills the blank
    // fields. An empty text skips the typing altogether.
    if (*c.typedService) script.type("INV:SERVICE", c.typedService);
    script.type("INV:CLIENT_CODE", "ACME")
        .check([&](Window& w) {
          EXPECT_EQ(shown(w, "INV:SERVICE"), c.service) << c.typedService;
          EXPECT_EQ(shown(w, "INV:FR_LOC"), c.pickUp) << int(c.clientPickUp);
        })
        .press("Cancel");
    JobQuote();
    expectCleanRun();
  }
}

TEST_F(JobQuoteWindow, AnInactiveClientIsRefusedByItsCode) {
  script.expectWindow("Job Quote")
      .type("INV:CLIENT_CODE", "OLD")
      .answer("OLD is an inactive client. Please select an active client.", Button::Ok)
      .check([](Window& w) {
        // The refusal empties the code and puts the focus back on it, so the operator can enter
        // another client straight away.
        EXPECT_EQ(shown(w, "INV:CLIENT_CODE"), "");
        EXPECT_EQ(shown(w, "INV:SERVICE"), "") << "no defaults from a refused client";
        EXPECT_EQ(w.focus, w["INV:CLIENT_CODE"].id);
      })
      .press("Cancel");
  JobQuote();
  expectCleanRun();
  ASSERT_EQ(script.messages().size(), 1u);
  // The count is asserted first, since reading the first message of an empty list would be
  // undefined.
  EXPECT_EQ(script.messages()[0].caption, "Warning");
}

TEST_F(JobQuoteWindow, TheHistoryKeyPutsBackTheValueOfTheLastOk) {
  // OK stores CITY, then DOCK overwrites it in the field. Without that second value the key could
  // do nothing and the check would still pass.
  script.expectWindow("Job Quote")
      .type("INV:CLIENT_CODE", "ACME")
      .type("INV:TO_LOC", "CITY")
      .press("OK")
      .type("INV:TO_LOC", "DOCK")
      .key(Key::CtrlApostrophe, "INV:TO_LOC")
      .check([](Window& w) { EXPECT_EQ(shown(w, "INV:TO_LOC"), "CITY"); })
      .press("Cancel");
  JobQuote();
  expectCleanRun();
}

}  // namespace
