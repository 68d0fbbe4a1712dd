// Every button that takes the window's entries before it works something out from them
// waits while an entry holds text the window refused: pressed, it tells the refusal
// again, leaves the cursor and the typed text in the entry, and works nothing out (no
// caption, field or window changes). The job forms, the extra charge form, the client
// form and the driver form, driven headless on the real server.
#include <functional>
#include <string>
#include <vector>

#include "jobs/booking/windows/booking_windows.h"
#include "maintenance/clients/client_windows.h"
#include "maintenance/drivers/driver_windows.h"
#include "platform/base/text_util.h"
#include "tests/jobs_booking/window_test_support.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::test;

// Drives each listed job, charge, client and driver form through one table-driven test. A table
// row says how to open a window, which entry to spoil and which buttons to press; the test builds
// a fresh script for each row and button, opens the window under it, and compares what the window
// shows before and after the press. The fixture fills the database once for the whole run, so
// every case shares the same rows and must leave by Cancel without saving. Scripts are queued
// first and only play while the form's own call is running.
static auto* const waitingButtonsTestEnv =
    ::testing::AddGlobalTestEnvironment(new UiDatabase("waiting_buttons"));

namespace {

struct WaitingButton {
  // The default returns an empty string both times, so for a button that gives none (the driver
  // form's) the proof rests on the messages, the cursor, the typed text and the list of opened
  // windows.
  std::string button;
  // What the button would have worked out, as the window shows it: unchanged.
  std::function<std::string(Window&)> shown = [](Window&) { return std::string(); };
};

struct WindowWithButtons {
  std::string name, title;
  std::function<void()> open;       // opens the window as its caller does
  // The text must be impossible for the entry, not merely unusual: 31/02/2026 names no day and
  // 25:70 no time.
  std::string entry, refused;       // an entry and text it refuses
  // A flat list read two at a time: {"INV:CLIENT_CODE", "ACME"} types ACME into that entry. These
  // must be texts the window accepts, since a refusal here would upset the message count.
  std::vector<std::string> before;  // entries typed first, name then text
  std::vector<WaitingButton> buttons;
  std::string cancel = "&Cancel";
};

// Reads an entry's value without its padding. Button captions are compared through text instead.
std::string shownText(Window& w, const char* control) { return clip(left(w[control].value)); }

class WaitingButtons : public BookingWindowTest {
 protected:
  // The rows give the buttons something to work with, so that one which did not wait would have a
  // result to show: a standard charge to copy from, a default directory, and a postal address on
  // BETA.
  void SetUp() override {
    BookingWindowTest::SetUp();
    for (const char* t : {"inv_packid", "inv_detail", "servtype", "customsf", "addchglist", "drivhist"})
      runOk(std::string("DELETE FROM ") + t);
    runOk("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED) VALUES ('INV', 6000)");
    runOk("INSERT INTO servtype (DESCRIPTION) VALUES ('Door to Door')");
    runOk("INSERT INTO customsf (DESCRIPTION) VALUES ('Cleared')");
    runOk(
        "INSERT INTO addchglist (DESCRIPTION, FUEL_SURCHARGE_FLAG, STANDARD_CHG, STANDARD_COST) "
        "VALUES ('Tailgate', 'Y', 25.00, 18.00)");
    runOk(
        "INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES ('Default Document Directory Root', "
        "'/srv/docs')");
    putClient("BETA", [](auto& c) {
      c.ADDR1 = "1 Long St";
      c.CREDIT_LIMIT = 5000;
    });
    // Driver 7 and job 5001 are named again in the table: the driver form fetches the one, the
    // extra charge form is opened on the other.
    putCurrentDriver(7);
    putJob(5001, [](auto&) {});
  }
  void TearDown() override {
    // SYSTEM_VERSION is global, so it is cleared here as well in case a test ends before the
    // opener has done so.
    GLO.SYSTEM_VERSION.clear();
    BookingWindowTest::TearDown();
  }
};

const std::vector<WindowWithButtons>& windowsWithWaitingButtons() {
  // Built once, on first use. The openers capture nothing and touch the globals only when called,
  // so the table does not depend on when it is built.
  static const std::vector<WindowWithButtons> all{
      {"standard job form",
       "Adding a Job Record",
       [] {
         GLO.SYSTEM_VERSION.clear();
         GLOBALREQUEST = request::Insert;
         UPDATEINVSTD();
       },
       "INV:WEIGHT",
       "heavy",
       {"INV:CLIENT_CODE", "ACME", "INV:FR_DET1", "1 Pick St"},
       {{"CheckChannel", [](Window& w) { return w["CheckChannel"].text; }},
        {"Calculate",
         [](Window& w) { return shownText(w, "INV_CHG_EXFUEL") + "/" + shownText(w, "INV:GST_AMT"); }},
        {"MovePickup",
         [](Window& w) { return shownText(w, "INV:TO_DET1") + "/" + shownText(w, "INV:FR_DET1"); }}}},
      {"standard job form, despatched",
       "Adding a Job Record",
       [] {
         GLO.SYSTEM_VERSION.clear();
         GLOBALREQUEST = request::Insert;
         // Caption and status are joined below, so a change in either one makes the comparison
         // fail.
         UPDATEINVSTD();
       },
       "INV:TIME_DESPATCHED",
       "25:70",
       {"INV:CLIENT_CODE", "ACME"},
       {{"QuoteButton", [](Window& w) { return w["QuoteButton"].text + "/" + w["INV_STATUS"].value; }}}},
      {"site job form",
       "Adding a Job Record",
       [] {
         // Set just for this form and cleared once it returns, so the rows after it do not run
         // under the site's version.
         GLO.SYSTEM_VERSION = "ZENTA";
         GLOBALREQUEST = request::Insert;
         UpdateINVzenta();
         GLO.SYSTEM_VERSION.clear();
       },
       "INV:JOB_DATE",
       "31/02/2026",
       {"INV:CLIENT_CODE", "ACME", "INV:FR_DET1", "1 Pick St"},
       {{"Calculate",
         [](Window& w) { return shownText(w, "INV_CHG_EXFUEL") + "/" + shownText(w, "INV:GST_AMT"); }},
        {"MovePickup",
         [](Window& w) { return shownText(w, "INV:TO_DET1") + "/" + shownText(w, "INV:FR_DET1"); }}}},
      {"extra charge form",
       "Record Will Be Added",
       [] {
         // A failed ASSERT leaves only this lambda: the form is then not opened, and the expected
         // window stays unplayed in the script.
         ASSERT_EQ(ACCESS_INV_ADDC.tryPrimeRecord(), 0);
         GLOBALREQUEST = request::Insert;
         UpdateINV_ADDC(5001, 5);
       },
       "INVA:CHARGE_AMT",
       "1,5",
       {},
       {{"Select a Standard Charge",
         [](Window& w) { return shownText(w, "INVA:DESCRIPTION") + "/" + shownText(w, "INVA:COST_AMT"); }}}},
      {"client form",
       "Changing a Client Record",
       [] {
         // The form is handed its record through the shared buffer, so BETA must be fetched before
         // the request is set and the form called.
         ASSERT_EQ(ACCESS_CUSTFILE.open(), 0);
         CUSTFILE.CLIENT_CODE = "BETA";
         ASSERT_EQ(ACCESS_CUSTFILE.fetch(CUSTFILE.CODE_KEY), 0);
         GLOBALREQUEST = request::Change;
         UpdateCUSTFILE();
         ACCESS_CUSTFILE.close();
       },
       "CST:CREDIT_LIMIT",
       "1,5",
       {},
       {{"Copy Postal Address to Site Address", [](Window& w) { return shownText(w, "CST:OP_ADDR1"); }},
        {"Display the default directory paths for this client",
         [](Window& w) { return shownText(w, "DefaultDOC_DIRECTORY"); }},
        {"Set default directories for this client",
         [](Window& w) { return shownText(w, "CST:DOC_DIRECTORY"); }}}},
      {"driver form",
       "Changing a Driver Record",
       [] {
         ASSERT_EQ(ACCESS_DRIVFILE.open(), 0);
         DRIVFILE.DRIVER_CODE = 7;
         ASSERT_EQ(ACCESS_DRIVFILE.fetch(DRIVFILE.DRIVER_KEY), 0);
         GLOBALREQUEST = request::Change;
         UpdateDRIVFILE();
         ACCESS_DRIVFILE.close();
       },
       "DRV:START_DATE",
       "31/02/2021",
       {},
       {{"Driver Jobs"}}},
  };
  return all;
}

TEST_F(WaitingButtons, EachWaitsForARefusedEntryAndWorksNothingOut) {
  for (const WindowWithButtons& win : windowsWithWaitingButtons()) {
    for (const WaitingButton& b : win.buttons) {
      SCOPED_TRACE(win.name + " / " + b.button);
      ScriptedEventSource s;
      // Standing answers, since how many questions Cancel raises differs by form. Answering No to
      // saving keeps the case from writing a record.
      s.answerAlways("Invalid Entry", Button::Ok);
      s.answerAlways("Save Record", Button::No);
      s.answerAlways("You have decided not to create the job.", Button::Ok);
      s.answerAlways("Are you sure", Button::Yes);
      std::string refusal, shownBefore;
      s.expectWindow(win.title);
      // Stepping by two with i + 1 in bounds means an empty list types nothing.
      for (std::size_t i = 0; i + 1 < win.before.size(); i += 2) s.type(win.before[i], win.before[i + 1]);
      s.type(win.entry, win.refused)
          .check([&](Window& w) {
            // Exactly one message proves that the entries typed earlier passed and that only the
            // spoiled one was refused.
            ASSERT_EQ(s.messages().size(), 1u);
            refusal = s.messages().back().text;
            EXPECT_EQ(s.messages().back().caption, "Invalid Entry");
            EXPECT_EQ(w.control(w.focus).name, win.entry);
            // Taken after the refusal, because the earlier entries may themselves have filled
            // other fields.
            shownBefore = b.shown(w);
          })
          .press(b.button)
          .check([&](Window& w) {
            // Told again, the same words; the cursor and the typed text stay.
            ASSERT_EQ(s.messages().size(), 2u);
            EXPECT_EQ(s.messages().back().text, refusal);
            EXPECT_EQ(w.control(w.focus).name, win.entry);
            EXPECT_EQ(w[win.entry].value, win.refused);
            EXPECT_EQ(b.shown(w), shownBefore);
            // A button whose work is to open another window would add a second title here.
            EXPECT_EQ(s.titles(), (std::vector<std::string>{win.title})) << "no window opened";
          })
          .press(win.cancel);
      setEventSource(&s);
      win.open();
      // The script is local to this pass, so the fixture's source must be back in place before it
      // is destroyed.
      setEventSource(&script);
      EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
      EXPECT_TRUE(s.finished());
    }
  }
  // Job 5001 comes from the fixture; any other job would mean that a cancelled form had saved.
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv WHERE JOB_NO <> 5001"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM inv_addc"), 0);
}

}  // namespace
