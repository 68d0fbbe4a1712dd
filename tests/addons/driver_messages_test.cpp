// The messages left for drivers: the list's selection, and the form that primes a new
// message with today, now and the operator and checks the driver code.
#include "addons/messages/driver_messages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dictionary/library/glo.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivfyimsg.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/ui/request.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

// The variable is there to run the registration before main() starts the tests; googletest owns
// the environment.
static auto* const driverMessagesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("addons_driver_messages"));

namespace {

class DriverMessages : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"DRIVFILE", "DRIVFYIMSG"});
    GLO.LOGIN_ID = "TESTER";
    test::putDeviceDriver(7, "Y");
    // Driver 7 has one unread message (DATE_SEEN is NULL) and one read, driver 8 has one read. The
    // dates lie on both sides of 1 March, which the date criteria below rely on.
    test::exec(
        "INSERT INTO drivfyimsg (DRIVER_CODE, MSG_DATE, MSG_TIME, CREATED_BY, DATE_SEEN, MSG_TEXT) VALUES "
        "(7, '2015-03-02', '09:00:00', 'A', NULL, 'unread'), (7, '2015-02-27', '09:00:00', 'A', "
        "'2015-02-28', "
        "'read'), (8, '2015-03-05', '09:00:00', 'A', '2015-03-06', 'other driver')");
  }
  void TearDown() override {
    // GLO outlives the test, so the login is cleared for the next one.
    GLO.LOGIN_ID.clear();
    test::ScriptedTest::TearDown();
  }
};

}  // namespace

// Without criteria the filter picks unread messages; a driver or a date brings in the read ones
// too. The "to" date includes its own day: 2 March still picks the message of 2 March.
TEST_F(DriverMessages, TheFilterPicksBySelection) {
  using Texts = std::set<std::string>;
  struct Case {
    const char* name;
    int driver;
    // An empty date leaves that end of the range open.
    Date from, to;
    Texts picked;
  } cases[] = {
      {"nothing: the unread ones", 0, {}, {}, {"unread"}},
      {"driver alone, read or not", 7, {}, {}, {"unread", "read"}},
      {"driver and from date", 7, Date::fromYmd(2015, 3, 1), {}, {"unread"}},
      {"to date alone", 0, {}, Date::fromYmd(2015, 3, 2), {"unread", "read"}},
      {"a range", 0, Date::fromYmd(2015, 3, 1), Date::fromYmd(2015, 3, 31), {"unread", "other driver"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table::Rows<dict::DRIVFYIMSG_Record> rows;
    rows.where(addons::driverMessageFilter(c.driver, c.from, c.to));
    // A set, because the query asks for no order.
    Texts picked;
    for (dict::DRIVFYIMSG_Record r{}; rows.next(r);) picked.insert(r.MSG_TEXT.clip());
    // Checked apart from the texts, so that a query error is not taken for a short result.
    EXPECT_FALSE(rows.failed());
    EXPECT_EQ(picked, c.picked);
  }
}

TEST_F(DriverMessages, ListSelectsAndFormPrimesANewMessage) {
  // The script is laid down first and plays while BROWSEDRIVFYIMSG() runs, so counts fills during
  // that call.
  std::vector<std::size_t> counts;
  auto count = [&](Window& w) { counts.push_back(w.listOf(w["List"]).rows.size()); };
  script.expectWindow("Messages for Drivers that are requested by the driver from their MDT/PDA")
      .check(count)  // unread only
      .type("SEL_DRIVER_CODE", "7")
      .press("GetRecords")
      .check(count)  // both of driver 7
      .type("SEL_FR_DATE", "01/03/2015")
      .press("GetRecords")
      .check(count)
      .press("Insert")
      .expectWindow("Record Will Be Added")
      .check([](Window& w) {
        EXPECT_EQ(clip(w["DFYI:CREATED_BY"].value), "TESTER");
        EXPECT_EQ(w["DFYI:MSG_DATE"].value, formatDate(Date::today(), "@d6"));
      })
      .type("DFYI:DRIVER_CODE", "7")
      .type("DFYI:MSG_TEXT", "Collect the van keys")
      .press("OK")
      .press("Close");
  BROWSEDRIVFYIMSG();
  expectCleanRun();
  // One unread message at first, then both of driver 7, then one, because 27 February falls before
  // the typed date. That date is day first: read as 3 January it would keep both, and the last
  // count would be 2.
  EXPECT_EQ(counts, (std::vector<std::size_t>{1, 2, 1}));
  EXPECT_EQ(
      test::column("SELECT CONCAT_WS('/', DRIVER_CODE, CREATED_BY, MSG_DATE = CURDATE(), MSG_TEXT) FROM "
                   "drivfyimsg WHERE MSG_TEXT LIKE 'Collect%'"),
      (std::vector<std::string>{"7/TESTER/1/Collect the van keys"}));
}

// SetUp() stores driver 7 alone, so code 99 is unknown and the selection window opens over the
// form. Closing it leads back to the form, and cancelling without saving must leave the three rows
// of SetUp().
TEST_F(DriverMessages, UnknownDriverOpensTheDriverSelection) {
  std::string selection;
  // The form runs without its list here, so the test sets the request itself.
  GLOBALREQUEST = request::Insert;
  script.expectWindow("Record Will Be Added")
      .type("DFYI:DRIVER_CODE", "99")
      .check([&](Window& w) { selection = w.title; })
      .press("Close")
      .check([](Window& w) { EXPECT_EQ(w.title, "Record Will Be Added"); })
      .press("Cancel")
      .answer("Save Record", Button::No);
  UpdateDRIVFYIMSG();
  EXPECT_EQ(selection, "Select Driver");
  EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems()) << selection;
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM drivfyimsg"), (std::vector<std::string>{"3"}));
}
