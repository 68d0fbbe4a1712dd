// Driver archiving through its window: what keeps a driver current when the company pays
// its drivers through the system (every status not yet paid), the write-off when it does
// not (one transaction with the archiving), and the window's own refusals.
#include <gtest/gtest.h>

#include "accounts/driverpay/driver_pay.h"
#include "accounts/driverpay/driver_pay_invariants.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "tests/driverpay/driver_pay_fixture.h"

using namespace vok;
using namespace std::chrono_literals;
using test::exec;
using test::scalar;

// The variable exists only so that the registration runs during static initialisation, before the
// tests start. Googletest takes ownership of the environment and deletes it, so nothing here may
// free it.
static auto* const driverArchiveTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("driverpay_archive"));

namespace {

// Tests archive in two ways: through the window with archive(), which returns what the user was
// shown, or straight through driverpay::archiveDriver when they need its archived flag and error
// text. Both are judged by the rows left in the database.
class DriverArchive : public test::DriverPayCompany {
 protected:
  void SetUp() override {
    DriverPayCompany::SetUp();
    // Hana: a current driver with nothing outstanding but a paid line.
    exec(
        "INSERT INTO drivfile (DRIVER_CODE, NAME, PAY_CODE, START_DATE) VALUES (108, 'Hana Clear', 'C', "
        "'2020-01-01')");
    exec(
        "INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, STATUS, JOB_DATE, PERIOD_PAID) VALUES (8001, 108, 'P', "
        "'2026-11-20', '2026-12-04')");
    // The history row names the same period as Hana's paid line, so her paid data agrees with
    // itself.
    exec("INSERT INTO drivhist (DRIVER_CODE, PAY_PERIOD) VALUES (108, '2026-12-04')");
  }
  // Archives through the window; `messages` gets the captions and texts shown.
  std::vector<std::string> archive(const std::string& code, const std::string& date) {
    // Each call has its own event source, so the messages collected below belong to this run
    // alone. The fixture's script must be put back before returning, or the global source would
    // point at a destroyed object.
    ui::ScriptedEventSource s;
    ui::setEventSource(&s);
    // These answers are standing ones, not expectations: a run that shows no message passes here
    // too, and the caller judges the returned list.
    s.answerAlways("Warning", Button::Ok)
        .answerAlways("Information", Button::Ok)
        .answerAlways("Error", Button::Ok);
    s.check([](ui::Window& w) { EXPECT_EQ(w.title, "Archive Driver"); });
    // An empty code or date leaves its field untouched, which is how a test presses OK with that
    // entry missing.
    if (!code.empty()) s.type("ARC_DRIVER", code);
    if (!date.empty()) s.type("ARC_DATE", date);
    s.press("OK");
    ARCHIVEDRIVER();
    ui::setEventSource(&script);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    std::vector<std::string> shown;
    for (const auto& m : s.messages()) shown.push_back(m.caption + ": " + m.text);
    return shown;
  }
  // Gives the end date if it is 2026-12-01 or later, such as "2026-12-10". MAX over no rows is
  // NULL, so an earlier end date or an unknown driver reads "current", just like an open one.
  static std::string endDate(int code) {
    return scalar(
        "SELECT IFNULL(MAX(END_DATE), 'current') FROM drivfile WHERE DRIVER_CODE = ? AND "
        "(END_DATE IS NULL OR END_DATE >= '2026-12-01')",
        {code});
  }
};

// Compared whole, with the caption that archive() puts in front, so it must follow the window's
// wording to the letter.
const std::string kNote =
    "Information: NOTE: If you do not pay subcontractors/drivers through this system you can let the system "
    "to skip "
    "this test by changing the variable \"Pay Subcontractors\" to have a value of \"NO\".";

}  // namespace

TEST_F(DriverArchive, AnythingNotYetPaidKeepsTheDriverCurrent) {
  // Alan has open and printed lines, an open deduction and an open payment.
  auto shown = archive("101", "10/12/2026");
  // Comparing the whole list fixes the order and shows that all three checks run. Several open
  // lines still give one warning, and the note comes once, at the end.
  EXPECT_EQ(shown, (std::vector<std::string>{"Warning: Unpaid jobs exist for this driver.",
                                             "Warning: Auxiliary deductions exist for driver.",
                                             "Warning: Auxiliary payments exist for driver.", kNote}));
  EXPECT_EQ(endDate(101), "current");
  // Each case leaves Carl one row of one table, paid, then gives it the status named.
  const char* kPaidLine =
      "INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, STATUS, JOB_DATE) VALUES (3001, 103, 'P', "
      "'2026-12-09')";
  const char* kPaidDeduction =
      "INSERT INTO auxded (REC_NO, DRIVER_CODE, STATUS, DED_AMT) VALUES (9, 103, 'P', 5)";
  const char* kPaidPayment = "INSERT INTO auxpay (DRIVER_CODE, STATUS, PAY_AMT) VALUES (103, 'P', 5)";
  // `change` must carry no WHERE of its own, because the loop appends one: "UPDATE auxded SET
  // STATUS = ''" runs with " WHERE DRIVER_CODE = 103" after it.
  struct Case {
    const char* what;
    const char* paidRow;
    const char* change;
    const char* warning;
  } cases[] = {
      {"a line printed on a statement of the period", kPaidLine,
       "UPDATE inv_driv SET STATUS = 'X', PERIOD_PAID = '2026-12-11'",
       "Warning: Unpaid jobs exist for this driver."},
      {"a line the line form opened", kPaidLine, "UPDATE inv_driv SET STATUS = 'A'",
       "Warning: Unpaid jobs exist for this driver."},
      {"an open deduction", kPaidDeduction, "UPDATE auxded SET STATUS = 'A'",
       "Warning: Auxiliary deductions exist for driver."},
      {"a blank deduction", kPaidDeduction, "UPDATE auxded SET STATUS = ''",
       "Warning: Auxiliary deductions exist for driver."},
      {"a carried-forward debt", kPaidPayment, "UPDATE auxpay SET STATUS = 'A', PAY_AMT = -70",
       "Warning: Auxiliary payments exist for driver."},
      {"a blank payment", kPaidPayment, "UPDATE auxpay SET STATUS = ''",
       "Warning: Auxiliary payments exist for driver."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing all three tables removes Carl's fixture rows and the previous case's row, so a
    // warning can come only from the row under test.
    exec("DELETE FROM inv_driv WHERE DRIVER_CODE = 103");
    exec("DELETE FROM auxded WHERE DRIVER_CODE = 103");
    exec("DELETE FROM auxpay WHERE DRIVER_CODE = 103");
    exec(c.paidRow);
    // Succeeding here first proves that the later refusal comes from the changed status and not
    // from the row being there.
    EXPECT_TRUE(driverpay::archiveDriver(103, Date::fromYmd(2026, 12, 10), true).archived)
        << "a paid row alone does not hold the archiving up";
    // Undoes the archiving just made; otherwise endDate() below would give 2026-12-10 even when
    // the window refused.
    exec("UPDATE drivfile SET END_DATE = NULL WHERE DRIVER_CODE = 103");
    exec(std::string(c.change) + " WHERE DRIVER_CODE = 103");
    EXPECT_EQ(archive("103", "10/12/2026"), (std::vector<std::string>{c.warning, kNote}));
    EXPECT_EQ(endDate(103), "current");
  }
}

TEST_F(DriverArchive, ADriverWithEverythingPaidIsArchived) {
  // Termination today is accepted; paid lines and deductions do not hold it up.
  exec(
      "INSERT INTO auxded (REC_NO, DRIVER_CODE, STATUS, PERIOD_DEDUCTED, DED_AMT) VALUES (8, 108, 'P', "
      "'2026-12-04', 5)");
  exec("INSERT INTO config (PARAMETERNAME, PARAMETERVALUE) VALUES ('Pay Subcontractors', '')");
  const std::string today = formatDate(Date::today(), "@d6");
  EXPECT_TRUE(archive("108", today).empty());
  // Read directly, since endDate() reports dates before 2026-12-01 as "current".
  EXPECT_EQ(scalar("SELECT END_DATE FROM drivfile WHERE DRIVER_CODE = 108"), Date::today().toSql());
  // Archiving again changes nothing.
  auto again = driverpay::archiveDriver(108, Date::fromYmd(2026, 12, 1), true);
  // Not archived with an empty error means there was nothing to do; a failed archiving returns a
  // text instead.
  EXPECT_FALSE(again.archived);
  EXPECT_EQ(again.error, "");
  EXPECT_EQ(scalar("SELECT END_DATE FROM drivfile WHERE DRIVER_CODE = 108"), Date::today().toSql());
}

TEST_F(DriverArchive, WithoutPayThroughTheSystemTheOpenItemsAreWrittenOff) {
  for (const char* value : {"no", "NO", "N"}) {
    SCOPED_TRACE(value);
    exec("DELETE FROM config");
    exec("INSERT INTO config (PARAMETERNAME, PARAMETERVALUE) VALUES ('Pay Subcontractors', ?)", {value});
    // Reopening Alan makes each pass prove its own archiving, as a driver who already has an end
    // date is not archived again.
    exec("UPDATE drivfile SET END_DATE = NULL WHERE DRIVER_CODE = 101");
    EXPECT_TRUE(archive("101", "10/12/2026").empty());
    EXPECT_EQ(endDate(101), "2026-12-10");
    // Driver lines are kept and marked paid, while open extra payments and deductions are removed
    // as rows.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM inv_driv WHERE DRIVER_CODE = 101 AND STATUS <> 'P'"), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM auxpay WHERE DRIVER_CODE = 101"), "1");  // the paid "Old bonus"
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM auxded WHERE DRIVER_CODE = 101"), "0");
    // The printed line keeps its period and history; written-off lines name none.
    EXPECT_EQ(scalar("SELECT IFNULL(PERIOD_PAID, '') FROM inv_driv WHERE JOB_NO = 1001"), "");
    EXPECT_TRUE(driverpay::driverPayInvariantFaults().empty())
        << ::testing::PrintToString(driverpay::driverPayInvariantFaults());
  }
}

TEST_F(DriverArchive, TheWriteOffIsOneTransaction) {
  // The archiving update is refused after the write-off statements ran: nothing stays.
  exec("INSERT INTO config (PARAMETERNAME, PARAMETERVALUE) VALUES ('Pay Subcontractors', 'N')");
  const std::string before = snapshot();
  // The trigger makes the server itself refuse any update of drivfile, so the write-off has to be
  // undone by a real database error.
  exec(
      "CREATE TRIGGER refuse_archive BEFORE UPDATE ON drivfile FOR EACH ROW SIGNAL SQLSTATE '45000' SET "
      "MESSAGE_TEXT = 'refused'");
  // The direct call gets its choice as the last argument, false for writing off; the config row
  // above serves the window run further down.
  auto out = driverpay::archiveDriver(101, Date::fromYmd(2026, 12, 10), false);
  // Dropped before the checks, so that the same archiving can then succeed through the window.
  exec("DROP TRIGGER refuse_archive");
  EXPECT_FALSE(out.archived);
  EXPECT_NE(out.error, "");
  EXPECT_EQ(snapshot(), before);
  auto shownAfter = archive("101", "10/12/2026");
  EXPECT_TRUE(shownAfter.empty()) << ::testing::PrintToString(shownAfter);
  EXPECT_EQ(endDate(101), "2026-12-10");
}

TEST_F(DriverArchive, TheWindowDoesNothingWithoutADriverOrADate) {
  const std::string before = snapshot();
  const std::string tomorrow = formatDate(Date::today() + 1, "@d6");
  // No driver, no date, and a date one day past the latest one accepted.
  for (auto [code, date] :
       {std::pair<std::string, std::string>{"", "10/12/2026"}, {"108", ""}, {"108", tomorrow}}) {
    // These refusals show no message, so the unchanged snapshot is what proves that nothing was
    // written.
    EXPECT_TRUE(archive(code, date).empty());
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(DriverArchive, AnUnknownNumberOpensTheDriverSelection) {
  ui::ScriptedEventSource s;
  ui::setEventSource(&s);
  s.type("ARC_DRIVER", "999").expectWindow("Select Driver").press("Close").expectWindow("Archive Driver");
  // The empty name shows that closing the selection without a choice leaves no driver loaded.
  s.check([](ui::Window& w) { EXPECT_EQ(clip(w["DRV:NAME"].value), ""); }).press("Cancel");
  ARCHIVEDRIVER();
  ui::setEventSource(&script);
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  // The archive window is listed once although the script comes back to it: a title is recorded on
  // opening, not on return.
  EXPECT_EQ(s.titles(), (std::vector<std::string>{"Archive Driver", "Select Driver"}));
}
