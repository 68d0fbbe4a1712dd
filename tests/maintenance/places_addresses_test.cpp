// Pickup and delivery addresses: capitals, the client and location look-ups with their
// selection windows, the required address code, and codes unique per client.
#include <gtest/gtest.h>

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/pudeladdr.h"
#include "maintenance/places/places_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/ui/window.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

// Plays one long operator session on the pickup and delivery address list and compares the stored
// addresses afterwards. The fixture seeds clients and locations chosen so that typed beginnings
// match two of them, and the single test queues every step before the browse procedure runs. The
// steps build on one another: the last add is refused only because an earlier one stored the same
// client and code. Reordering them changes the expected rows.
static auto* const placesAddressesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("places_addresses"));

namespace {

using V = std::vector<std::string>;

// Returns void because ASSERT_TRUE can only be used in such a function. A failure ends this helper
// and marks the test as failed, but the caller carries on.
void execAddressSql(const std::string& sql) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(sql)) << c.lastError().describe();
}

// Gives one string per stored address, sorted by client and then code, so a general address with a
// blank client comes first.
V addresses() {
  V out;
  db::Statement st;
  EXPECT_TRUE(st.run("SELECT CLIENT_CODE, CODE, LOC, DET1 FROM pudeladdr ORDER BY CLIENT_CODE, CODE"));
  while (st.fetch()) {
    std::string line;
    // Columns are numbered from 1. NULL and blank both become an empty piece, and each piece ends
    // in a bar: a general address HOME with nothing else reads "|HOME|||".
    for (int i = 1; i <= 4; ++i) line += clip(st.text(i).value_or("")) + "|";
    out.push_back(line);
  }
  return out;
}

class Addresses : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"PUDELADDR", "CUSTFILE", "LOCFILE"});
    // Two active clients begin with AC, so typing "AC" must offer a choice. OLDCO is inactive and
    // shows that an exact code is still accepted.
    execAddressSql(
        "INSERT INTO custfile (CLIENT_CODE, STATUS) VALUES ('ACME', 'A'), ('ACMX', 'A'), ('OLDCO', 'I')");
    // CARLTON and CARLINGFORD share the beginning "carl"; RICHMOND must stay out of that
    // selection.
    execAddressSql("INSERT INTO locfile (LOC) VALUES ('CARLTON'), ('CARLINGFORD'), ('RICHMOND')");
  }
};

}  // namespace

TEST_F(Addresses, LookUpsCapitalsAndCodesPerClient) {
  // Declared ahead of the browse call so that the lists sent during it can be read at the end.
  test::SentRefreshLists sent;
  script.expectWindow("Pickup / Delivery Addresses")
      .press("&Add")
      .expectWindow("Adding a Pickup/Delivery Record")
      .type("PUD:CLIENT_CODE", "oldco")  // exact, though inactive: no selection
      .type("PUD:CODE", "home")
      .type("PUD:DET1", "smith pty")
      .type("PUD:LOC", "carl")  // a beginning: the selection offers both
      .expectWindow("City/Town/Suburb File")
      .check([](Window& w) { EXPECT_EQ(w.listOf(w["List"]).rows.size(), 2u); })
      .chooseText("List", "CARLTON")
      .press("&Select")
      .expectWindow("Adding a Pickup/Delivery Record")
      .check([](Window& w) {
        // The chosen name replaces the typed beginning, and the form resumes with its earlier
        // entries intact.
        EXPECT_EQ(clip(w["PUD:LOC"].value), "CARLTON");
        // "oldco" was typed in small letters and is held in capitals.
        EXPECT_EQ(clip(w["PUD:CLIENT_CODE"].value), "OLDCO");
      })
      .press("OK")
      .expectWindow("Pickup / Delivery Addresses")
      .press("&Add")
      .type("PUD:CLIENT_CODE", "AC")  // active clients beginning with AC
      .expectWindow("Select Client")
      .check([](Window& w) { EXPECT_EQ(w.listOf(w["List"]).rows.size(), 2u); })
      .chooseText("List", "ACME")
      .press("&Select")
      .expectWindow("Adding a Pickup/Delivery Record")
      .type("PUD:LOC", "NOWHERE")  // cancelled: the text stays, the focus too
      .expectWindow("City/Town/Suburb File")
      .press("Close")
      .expectWindow("Adding a Pickup/Delivery Record")
      .check([](Window& w) {
        // Closing the selection without a choice brings the operator back to the same entry, which
        // still has the unknown text in it.
        EXPECT_EQ(w.focus, w["PUD:LOC"].id);
        EXPECT_EQ(clip(w["PUD:LOC"].value), "NOWHERE");
      })
      .type("PUD:LOC", "")
      .press("OK")  // the address code is required, and the operator is told so
      .answer("cannot be left blank.", Button::Ok)
      .check([](Window& w) { EXPECT_EQ(w.focus, w["PUD:CODE"].id); })
      .type("PUD:CODE", "HOME")
      .press("OK")
      .expectWindow("Pickup / Delivery Addresses")
      .press("&Add")
      .type("PUD:CODE", "HOME")  // a general address
      .press("OK")
      .expectWindow("Pickup / Delivery Addresses")
      .press("&Add")
      .type("PUD:CLIENT_CODE", "ACME")
      .type("PUD:CODE", "HOME")
      .press("OK")
      .answer("Duplicate Key Error", Button::Ok)
      .press("Cancel")
      .answer("Save Record", Button::No)
      .expectWindow("Pickup / Delivery Addresses")
      .check([](Window& w) { EXPECT_EQ(w.listOf(w["List"]).rows.size(), 3u); })
      .press("&Close");
  // Everything queued above happens inside this call.
  BrowsePUDELADDR();
  expectCleanRun();
  // HOME is stored three times, once without a client and once each for ACME and OLDCO, because a
  // code need only be unique within its client. The second HOME for ACME was refused, so there is
  // no fourth row. "smith pty" was stored in capitals.
  EXPECT_EQ(addresses(), (V{"|HOME|||", "ACME|HOME|||", "OLDCO|HOME|CARLTON|SMITH PTY|"}));
  ASSERT_FALSE(sent.lists().empty());
  // Only the first list sent is pinned down; the number of later ones is left open.
  EXPECT_EQ(sent.lists().front(), "|PUDELADDR|");
}
