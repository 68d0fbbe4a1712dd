// The job's dimension list and form on the real `INV_DIM` table: the line's cubic
// metres and cubic weight with the client's factor before the service's; a quantity
// left empty counts one; a measurement set back to 0 keeps the results; add, change,
// delete; the refresh list; too large a line is refused with a message.
#include <gtest/gtest.h>

#include "dictionary/tables/custcubconv.h"
#include "dictionary/tables/inv_dim.h"
#include "dictionary/tables/service.h"
#include "jobs/subrecords/item_dimensions.h"
#include "platform/ui/request.h"
#include "tests/jobs_subrecords/subrecord_test_support.h"

using namespace vok;
using namespace vok::ui;

// Enters dimension lines through the scripted list and form, and checks the results shown while
// typing as well as the row stored. The job, client and service reach the list as arguments of
// BrowseINV_DIM, and the factor is looked up from the client and service. Cubic metres are
// quantity x height x length x width / 1,000,000, and cubic weight is that figure times the
// factor. Results appear only once all three measurements are filled.
static auto* const dimensionsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("subrecord_dimensions"));

namespace {

class Dimensions : public test::ScriptedTest {
 protected:
  // ACME has its own factor for ROAD only, so on AIR it falls back to the service's 200. ZERO has
  // a row with factor 0, which counts as having none, and PLAIN has no row.
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"INV", "INV_DIM", "SERVICE", "CUSTCUBCONV"});
    test::exec("INSERT INTO inv (JOB_NO) VALUES (50), (51)");  // the lines' jobs, as stored
    test::exec("INSERT INTO service (SERVICE, CUB_CONV) VALUES ('ROAD', 250), ('AIR', 200)");
    test::exec(
        "INSERT INTO custcubconv (CLIENT_CODE, SERVICE, CUB_CONV) VALUES ('ACME', 'ROAD', 333), "
        "('ZERO', 'ROAD', 0)");
  }
  // No column is guarded against NULL: CONCAT_WS would drop it and the text would come out one
  // part short.
  std::vector<std::string> stored() {
    return test::column(
        "SELECT CONCAT_WS('/', JOB_NO, QTY, HEIGHT, LENGTH, WIDTH, CUBIC_METRES, CUBIC_WEIGHT) FROM inv_dim "
        "ORDER BY ID");
  }
  test::SentRefreshLists sent;
};

std::string shownDimension(Window& w, const char* control) { return clip(left(w[control].value)); }

}  // namespace

TEST_F(Dimensions, LineResultsUseTheClientsFactorBeforeTheServices) {
  struct Case {
    const char* client;
    const char* service;
    const char* qty;
    const char* height;
    const char* length;
    const char* width;
    const char* cubic;
    const char* weight;
    const char* stored;
  };
  // 2 x 50 x 40 x 30 gives 0.120, which makes 30.0 at the service's 250 and 39.96, rounded to
  // 40.0, at ACME's 333. The service NONE has no factor, so its weight shows blank and is stored
  // as 0.0.
  for (Case c :
       {Case{"PLAIN", "ROAD", "2", "50", "40", "30", "0.120", "30.0", "50/2/50/40/30/0.120/30.0"},
        Case{"PLAIN", "ROAD", "", "50", "40", "30", "0.060", "15.0", "50/1/50/40/30/0.060/15.0"},
        Case{"ACME", "ROAD", "2", "50", "40", "30", "0.120", "40.0", "50/2/50/40/30/0.120/40.0"},
        Case{"ZERO", "ROAD", "2", "50", "40", "30", "0.120", "30.0", "50/2/50/40/30/0.120/30.0"},
        Case{"ACME", "AIR", "2", "120", "80", "100", "1.920", "384.0", "50/2/120/80/100/1.920/384.0"},
        Case{"PLAIN", "NONE", "1", "100", "100", "100", "1.000", "", "50/1/100/100/100/1.000/0.0"}}) {
    SCOPED_TRACE(std::string(c.client) + "/" + c.service + " " + c.qty);
    // Emptied on each pass, so the check at the end sees this case's line alone.
    test::emptyTables({"INV_DIM"});
    ScriptedEventSource s;
    setEventSource(&s);
    s.expectWindow("Job Dimensions")
        .press("&Add")
        .expectWindow("Record Will Be Added")
        .check([](Window& w) { EXPECT_EQ(shownDimension(w, "IDIM:JOB_NO"), "50"); })
        .type("IDIM:QTY", c.qty)
        .type("IDIM:HEIGHT", c.height)
        .type("IDIM:LENGTH", c.length)
        .check([](Window& w) { EXPECT_EQ(shownDimension(w, "IDIM:CUBIC_METRES"), ""); })  // width still 0
        .type("IDIM:WIDTH", c.width)
        .check([&c](Window& w) {
          EXPECT_EQ(shownDimension(w, "IDIM:CUBIC_METRES"), c.cubic);
          EXPECT_EQ(shownDimension(w, "IDIM:CUBIC_WEIGHT"), c.weight);
        })
        .press("&OK")
        .press("&Close");
    BrowseINV_DIM(50, c.client, c.service);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_EQ(stored(), std::vector<std::string>{c.stored});
  }
  // The source last set was local to the loop and is gone, so the fixture's own script must be put
  // back.
  setEventSource(&script);
}

TEST_F(Dimensions, ZeroMeasurementKeepsTheResultsAndAChangedFactorShowsOnTheNextEdit) {
  // The stored 30.0 was worked out at the old factor 250. Job 51's line must come through the edit
  // and delete untouched.
  test::exec(
      "INSERT INTO inv_dim (JOB_NO, QTY, HEIGHT, LENGTH, WIDTH, CUBIC_METRES, CUBIC_WEIGHT) VALUES "
      "(50, 2, 50, 40, 30, 0.120, 30.0), (51, 1, 1, 1, 1, 0, 0)");
  test::exec("UPDATE service SET CUB_CONV = 300 WHERE SERVICE = 'ROAD'");
  // The cells are joined with bars and the row ID comes last, so the text is cut at the last bar.
  // An empty list gives an empty text, which fails the comparison without reading a missing row.
  auto firstRow = [](Window& w) {
    auto rows = test::rowsShown(w);
    return rows.empty() ? std::string() : rows[0].substr(0, rows[0].rfind('|'));  // without the row id
  };
  // The list shows the stored weight, so the new factor has no effect until the line is edited.
  script.check([&](Window& w) { EXPECT_EQ(firstRow(w), "2|50|40|30|0.120|30.0|50"); })
      .press("&Edit")
      .expectWindow("Record Will Be Changed")
      .type("IDIM:HEIGHT", "0")
      .check([](Window& w) {
        // With the height at 0 nothing is worked out again. Setting it back to 50 does so at the
        // new factor: 0.120 x 300 = 36.0.
        EXPECT_EQ(shownDimension(w, "IDIM:CUBIC_METRES"), "0.120");
        EXPECT_EQ(shownDimension(w, "IDIM:CUBIC_WEIGHT"), "30.0");
      })
      .type("IDIM:HEIGHT", "50")
      .check([](Window& w) { EXPECT_EQ(shownDimension(w, "IDIM:CUBIC_WEIGHT"), "36.0"); })
      .press("&OK")
      .check([&](Window& w) { EXPECT_EQ(firstRow(w), "2|50|40|30|0.120|36.0|50"); })
      .press("Delete")
      .answer("Confirm Delete", Button::Yes)
      .check([](Window& w) { EXPECT_TRUE(test::rowsShown(w).empty()); })
      .press("&Close");
  BrowseINV_DIM(50, "PLAIN", "ROAD");
  expectCleanRun();
  EXPECT_EQ(stored(), (std::vector<std::string>{"51/1/1/1/1/0.000/0.0"}));
  // One list for the change and one for the delete.
  EXPECT_EQ(sent.lists(), std::vector<std::string>(2, "|INV_DIM|INV_DIM|"));
}

// 200 x 250 x 250 x 250 comes to 3125.000 cubic metres and a weight of 781250.0, so the message
// appears when the width completes the line, and the results stay blank. With quantity 2 it fits:
// 31.250 and, at 250, 7812.5.
TEST_F(Dimensions, ALineTooLargeForItsFieldsIsNotWorkedOut) {
  script.press("&Add")
      .type("IDIM:QTY", "200")
      .type("IDIM:HEIGHT", "250")
      .type("IDIM:LENGTH", "250")
      .type("IDIM:WIDTH", "250")
      .answer("Dimensions", Button::Ok)
      .check([](Window& w) { EXPECT_EQ(shownDimension(w, "IDIM:CUBIC_METRES"), ""); })
      .type("IDIM:QTY", "2")
      .press("&OK")
      .press("&Close");
  BrowseINV_DIM(50, "PLAIN", "ROAD");
  expectCleanRun();
  EXPECT_EQ(stored(), (std::vector<std::string>{"50/2/250/250/250/31.250/7812.5"}));
}
