// The shipment line form and its registration picker on the real tables: a new line
// takes the job and position; the cubic metres from the measurements (exact beyond 32
// bits) or as typed; a registration must be one of the job's driver lines; a taken
// position is refused with the form kept open; change, delete and view; the refresh list.
#include <gtest/gtest.h>

#include "dictionary/tables/container_type.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_detail.h"
#include "dictionary/tables/inv_driv.h"
#include "jobs/subrecords/detail_line_form.h"
#include "platform/ui/request.h"
#include "tests/jobs_subrecords/subrecord_test_support.h"

using namespace vok;
using namespace vok::ui;

static auto* const detailLinesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("subrecord_details"));

namespace {

const char* const kRefresh = "|INV_DETAIL|INV_DETAIL|CONTAINER_TYPE|";

class DetailLines : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"INV_DETAIL", "INV_DRIV", "CONTAINER_TYPE", "INV"});
    test::exec("INSERT INTO inv (JOB_NO) VALUES (20)");  // the lines' job, as stored
    test::exec("INSERT INTO container_type (`TYPE`) VALUES ('40FT'), ('20FT')");
    test::exec(
        "INSERT INTO inv_driv (JOB_NO, DRIVER_CODE, TRUCK_REG) VALUES (20, 1, 'ABC123'), (20, 2, 'DEF456'), "
        "(21, 3, 'GHI789')");
    test::exec(
        "INSERT INTO inv_detail (JOB_NO, POSITION, DESCRIPTION, CUBIC) VALUES (20, 1, 'First load', 2.5)");
    INV.JOB_NO = 20;
  }
  // Runs the form with `request` on the stored line of `position` (or a new line).
  void runForm(ScriptedEventSource& s, int request, std::uint8_t position) {
    setEventSource(&s);
    INV_DETAIL = dict::INV_DETAIL_Record{};
    if (request != request::Insert) {
      INV_DETAIL.JOB_NO = 20;
      INV_DETAIL.POSITION = position;
      ASSERT_EQ(ACCESS_INV_DETAIL.open(), 0);
      ASSERT_EQ(ACCESS_INV_DETAIL.fetch(INV_DETAIL.JOB_NO_KEY), 0);
    }
    GLOBALREQUEST = static_cast<std::uint8_t>(request);
    UpdateINV_DETAIL(position);
    if (request != request::Insert) ACCESS_INV_DETAIL.close();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_TRUE(s.finished());
    setEventSource(&script);
  }
  std::vector<std::string> lines() {
    return test::column(
        "SELECT CONCAT_WS('/', JOB_NO, POSITION, DESCRIPTION, CONT_TYPE, ITEMS, LENGTH, WIDTH, HEIGHT, "
        "CUBIC, "
        "TRUCK_REG) FROM inv_detail ORDER BY JOB_NO, POSITION");
  }
  test::SentRefreshLists sent;
};

std::string shown(Window& w, const char* control) { return clip(left(w[control].value)); }

}  // namespace

TEST_F(DetailLines, NewLineTakesTheJobAndPositionAndWorksOutItsCubicMetres) {
  ScriptedEventSource s;
  s.expectWindow("Record Will Be Added  (New)")
      .check([](Window& w) {
        EXPECT_EQ(shown(w, "IDET:JOB_NO"), "20");
        EXPECT_EQ(shown(w, "IDET:POSITION"), "3");
        EXPECT_EQ(w["IDET:CONT_TYPE"].choices, (std::vector<std::string>{"20FT", "40FT"}));
      })
      .type("IDET:DESCRIPTION", "Pallets")
      .type("IDET:CONT_TYPE", "40FT")
      .type("IDET:ITEMS", "2")
      .type("IDET:LENGTH", "120")
      .type("IDET:WIDTH", "80")
      .check([](Window& w) { EXPECT_EQ(shown(w, "IDET:CUBIC"), ""); })  // not all four yet
      .type("IDET:HEIGHT", "100")
      .check([](Window& w) { EXPECT_EQ(shown(w, "IDET:CUBIC"), "1.920"); })
      .type("IDET:TRUCK_REG", "ABC123")  // one of the job's: no window
      .press("&OK");
  runForm(s, request::Insert, 3);
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(lines(), (std::vector<std::string>{"20/1/First load//0/0/0/0/2.500/",
                                               "20/3/Pallets/40FT/2/120/80/100/1.920/ABC123"}));
  EXPECT_EQ(sent.lists(), std::vector<std::string>{kRefresh});
}

TEST_F(DetailLines, CubicMetresFromTheMeasurementsOrAsTyped) {
  struct Case {
    const char* items;
    const char* length;
    const char* width;
    const char* height;
    const char* typed;  // cubic metres typed after the measurements
    const char* stored;
  };
  for (Case c :
       {Case{"2", "120", "80", "100", "", "1.920"}, Case{"200", "250", "250", "250", "", "3125.000"},
        Case{"2", "120", "80", "100", "9", "1.920"},  // OK works it out again
        Case{"", "120", "80", "100", "5.5", "5.500"}, Case{"2", "120", "", "100", "7.25", "7.250"}}) {
    SCOPED_TRACE(std::string(c.items) + " x " + c.length + " x " + c.width + " x " + c.height);
    test::emptyTables({"INV_DETAIL"});
    ScriptedEventSource s;
    s.type("IDET:ITEMS", c.items).type("IDET:LENGTH", c.length).type("IDET:WIDTH", c.width);
    s.type("IDET:HEIGHT", c.height).type("IDET:CUBIC", c.typed).press("&OK");
    runForm(s, request::Insert, 2);
    EXPECT_EQ(test::column("SELECT CUBIC FROM inv_detail"), std::vector<std::string>{c.stored});
  }
}

TEST_F(DetailLines, RegistrationMustBeOneOfTheJobsDriverLines) {
  // Not carried: "Select Registration" lists the job's registrations; a choice stands.
  ScriptedEventSource chosen;
  chosen
      .type("IDET:TRUCK_REG", "GHI789")  // another job's truck
      .expectWindow("Select Registration")
      .check([](Window& w) {
        EXPECT_EQ(test::rowsShown(w, "SQL2"), (std::vector<std::string>{"ABC123", "DEF456"}));
      })
      .chooseText("SQL2", "DEF456")
      .press("&Select")
      .expectWindow("Record Will Be Added  (New)")
      .check([](Window& w) { EXPECT_EQ(shown(w, "IDET:TRUCK_REG"), "DEF456"); })
      .press("&OK");
  runForm(chosen, request::Insert, 2);
  EXPECT_EQ(test::column("SELECT TRUCK_REG FROM inv_detail WHERE POSITION = 2"),
            std::vector<std::string>{"DEF456"});

  // Closed without a choice: the typed value stays and the focus is back on it; a typed
  // text that looks like SQL is only a value; a blank registration is always accepted.
  ScriptedEventSource closed;
  closed
      .type("IDET:TRUCK_REG", "x' OR '1'=")  // the field's 10 characters (longer is refused)
      .expectWindow("Select Registration")
      .press("Close")
      .check([](Window& w) {
        EXPECT_EQ(shown(w, "IDET:TRUCK_REG"), "x' OR '1'=");
        EXPECT_EQ(w.focus, w["IDET:TRUCK_REG"].id);
      })
      .type("IDET:TRUCK_REG", "")
      .press("&OK");
  runForm(closed, request::Insert, 4);
  EXPECT_EQ(test::column("SELECT TRUCK_REG FROM inv_detail WHERE POSITION = 4"),
            std::vector<std::string>{""});

  // A job without driver lines offers an empty list.
  INV.JOB_NO = 22;
  ScriptedEventSource none;
  none.type("IDET:TRUCK_REG", "ABC123")
      .check([](Window& w) { EXPECT_TRUE(test::rowsShown(w, "SQL2").empty()); })
      .press("Close")
      .press("&Cancel")
      .answer("Changes will be lost!", Button::Yes);
  runForm(none, request::Insert, 1);
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM inv_detail WHERE JOB_NO = 22"), std::vector<std::string>{"0"});
}

TEST_F(DetailLines, TakenPositionRefusedThenChangeViewAndDelete) {
  ScriptedEventSource dup;
  dup.type("IDET:DESCRIPTION", "Second")
      .type("IDET:POSITION", "1")
      .press("&OK")
      .answer("Duplicate Key Error", Button::Ok)
      .expectWindow("Record Will Be Added  (New)")
      .type("IDET:POSITION", "2")
      .press("&OK");
  runForm(dup, request::Insert, 1);
  EXPECT_EQ(test::column("SELECT CONCAT(POSITION, DESCRIPTION) FROM inv_detail ORDER BY POSITION"),
            (std::vector<std::string>{"1First load", "2Second"}));

  ScriptedEventSource change;
  change.expectWindow("Record Will Be Changed  (20)").type("IDET:DESCRIPTION", "Changed").press("&OK");
  runForm(change, request::Change, 2);

  ScriptedEventSource view;
  view.expectWindow("View Record")
      .check([](Window& w) {
        EXPECT_TRUE(w["IDET:DESCRIPTION"].readOnly);
        EXPECT_TRUE(w["IDET:CONT_TYPE"].disabled);
      })
      .press("&OK");
  runForm(view, request::View, 2);
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);

  ScriptedEventSource remove;
  remove.answer("Confirm Delete", Button::Yes);
  runForm(remove, request::Delete, 1);
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(test::column("SELECT CONCAT(POSITION, DESCRIPTION) FROM inv_detail"),
            (std::vector<std::string>{"2Changed"}));
  // The refused save, the good one, the change and the delete each sent the list.
  EXPECT_EQ(sent.lists(), std::vector<std::string>(4, kRefresh));
}
