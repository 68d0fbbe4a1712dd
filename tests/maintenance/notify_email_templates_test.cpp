// The predefined e-mail messages on the real server: titles in capitals and unique, the
// body cut in the list but kept whole, the form's captions.
#include <gtest/gtest.h>

#include "dictionary/tables/email_templates.h"
#include "maintenance/notify/notify_windows.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

// One test drives the template list and its form through additions, a refused duplicate and a
// change; the other opens the form directly as a view. Both start from a single stored template,
// LATE PICKUP. The table is read back through a separate statement, so the checks see what was
// stored and not what the windows show. The fixture also collects the refresh lists sent, which
// tell whether a run announced changes.
static auto* const notifyEmailTemplatesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_notify_templates"));

namespace {

// The stored templates as "title=body", in title order.
V storedTemplates() {
  // Columns are counted from 1. A null title or body is turned into an empty string, so the two
  // cannot be told apart in the result.
  db::Statement st;
  EXPECT_TRUE(st.run("SELECT TITLE, BODY FROM email_templates ORDER BY TITLE"));
  V out;
  while (st.fetch()) out.push_back(st.text(1).value_or("") + "=" + st.text(2).value_or(""));
  return out;
}

class EmailTemplates : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"EMAIL_TEMPLATES"});
    auto& c = db::Connection::forThread();
    ASSERT_TRUE(
        c.execute("INSERT INTO email_templates (TITLE, BODY) VALUES ('LATE PICKUP', 'Sorry, late.')"));
  }
  // As a member it exists before SetUp and for the whole test, so lists sent by either procedure
  // are collected.
  test::SentRefreshLists sent;
};

TEST_F(EmailTemplates, TitlesAreCapitalsAndUniqueAndLongBodiesAreKeptWhole) {
  // The body is 309 characters long, 300 letters, a line break of two and 7 more, so it passes the
  // 255 shown in the list and also has a break to preserve.
  const std::string longBody = std::string(300, 'x') + "\r\nRegards";
  script.expectWindow("Predefined Email Messages")
      .check([](Window& w) { EXPECT_EQ(w["Close"].tip, "Accept operation"); })
      .press("Add")
      .expectWindow("Record Will Be Added  (New)")
      .type("EMA:TITLE", "delivered")
      .type("EMA:BODY", longBody)
      .press("&OK")
      .expectWindow("Predefined Email Messages")
      .check([](Window& w) {
        // The title typed in small letters comes back in capitals and sorts before LATE PICKUP.
        // For the same reason the later "late pickup" collides with the stored title.
        EXPECT_EQ(test::listColumn(w, 0), (V{"DELIVERED", "LATE PICKUP"}));
        EXPECT_EQ(test::listColumn(w, 1)[0], std::string(255, 'x'));  // the list shows the first 255
      })
      .press("Add")
      .type("EMA:TITLE", "late pickup")  // a title another template has
      .type("EMA:BODY", "Again")
      .press("&OK")
      .answer("Duplicate Key Error", Button::Ok)
      .press("&Cancel")
      .answer("Changes will be lost!", Button::Yes)
      .chooseText("List", "LATE PICKUP")
      .press("Edit")
      .expectWindow("Record Will Be Changed  (LATE PICKUP)")
      .type("EMA:BODY", "Sorry, we are late.")
      .press("&OK")
      .press("&Close");
  BrowseEMAIL_TEMPLATES();
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  // The full body is stored, line break included, although the list cut it. The abandoned
  // duplicate left no row.
  EXPECT_EQ(storedTemplates(), (V{"DELIVERED=" + longBody, "LATE PICKUP=Sorry, we are late."}));
  // There are three lists for two stored changes, as the attempt refused for its duplicate title
  // is counted too.
  EXPECT_EQ(sent.lists(), (V{"|EMAIL_TEMPLATES|EMAIL_TEMPLATES|", "|EMAIL_TEMPLATES|EMAIL_TEMPLATES|",
                             "|EMAIL_TEMPLATES|EMAIL_TEMPLATES|"}));
}

TEST_F(EmailTemplates, AViewLocksOnlyTheTitleAndWritesNothing) {
  ACCESS_EMAIL_TEMPLATES.open();
  EMAIL_TEMPLATES.TITLE = std::string_view("LATE PICKUP");
  // The view shows the record held in the buffer, so the row is fetched by its title before the
  // form is called.
  ASSERT_EQ(ACCESS_EMAIL_TEMPLATES.tryFetch(EMAIL_TEMPLATES.TITLE_KEY), 0);
  ACCESS_EMAIL_TEMPLATES.close();
  script.expectWindow("View Record")
      .check([](Window& w) {
        EXPECT_TRUE(w["EMA:TITLE"].readOnly);
        // The body stays open to typing even in a view, so the script changes it and presses OK to
        // prove that the text is not written.
        EXPECT_FALSE(w["EMA:BODY"].readOnly);
      })
      .type("EMA:BODY", "changed")
      .press("&OK");
  GLOBALREQUEST = request::View;
  UpdateEMAIL_TEMPLATES();
  expectCleanRun();
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  // The stored body is unchanged, and with nothing written no refresh list may be sent.
  EXPECT_EQ(storedTemplates(), (V{"LATE PICKUP=Sorry, late."}));
  EXPECT_TRUE(sent.lists().empty());
}

}  // namespace
