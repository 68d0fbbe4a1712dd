// The pack ID form and search list on the real `INV_PACKID` table: a new pack ID
// belongs to the job in the `INV` buffer; a pack ID the job already holds is refused
// with the form kept open, the same pack ID on another job is not; a blank reason code;
// change, view and delete; the refresh list; cancelling writes nothing.
#include "jobs/subrecords/pack_ids.h"

#include <gtest/gtest.h>

#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_packid.h"
#include "dictionary/tables/reason_codes.h"
#include "platform/ui/request.h"
#include "tests/jobs_subrecords/subrecord_test_support.h"

using namespace vok;
using namespace vok::ui;

static auto* const packIdsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("subrecord_packids"));

namespace {

const char* const kPackIdRefresh = "|INV_PACKID|INV_PACKID|REASON_CODES|";

class PackIds : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"INV", "INV_PACKID", "REASON_CODES"});
    test::exec("INSERT INTO inv (JOB_NO) VALUES (40), (41)");  // the pack IDs' jobs, as stored
    test::exec(
        "INSERT INTO reason_codes (REASON_CODE, DESCRIPTION) VALUES ('DMG', 'Damaged'), ('ADD', 'Added')");
    test::exec("INSERT INTO inv_packid (JOB_NO, PACK_ID, REASON_CODE, ITEMS) VALUES (40, 'PK-1', 'DMG', 1)");
  }
  void runForm(ScriptedEventSource& s, int request, const char* packId = nullptr) {
    setEventSource(&s);
    if (packId) {
      INV_PACKID.ID = static_cast<std::uint32_t>(std::stoul(
          test::column("SELECT ID FROM inv_packid WHERE PACK_ID = ? AND JOB_NO = 40", {packId}).at(0)));
      ASSERT_EQ(ACCESS_INV_PACKID.open(), 0);
      ASSERT_EQ(ACCESS_INV_PACKID.fetch(INV_PACKID.PRIMARY_KEY), 0);
    } else {
      INV_PACKID = dict::INV_PACKID_Record{};
      INV_PACKID.JOB_NO = 999;  // whatever the buffer held before
    }
    GLOBALREQUEST = static_cast<std::uint8_t>(request);
    UpdateINV_PACKID();
    if (packId) ACCESS_INV_PACKID.close();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_TRUE(s.finished());
    setEventSource(&script);
  }
  std::vector<std::string> stored() {
    return test::column(
        "SELECT CONCAT_WS('/', JOB_NO, PACK_ID, REASON_CODE, ITEMS, WEIGHT, CUBIC, LENGTH, LENGTH_UOM) "
        "FROM inv_packid ORDER BY ID");
  }
  test::SentRefreshLists sent;
};

}  // namespace

TEST_F(PackIds, NewPackIdBelongsToTheJobInTheBufferAndDuplicatesAreRefused) {
  INV.JOB_NO = 40;
  ScriptedEventSource s;
  s.expectWindow("Record Will Be Added")
      .check([](Window& w) {
        EXPECT_EQ(clip(left(w["IPK:JOB_NO"].value)), "40");
        EXPECT_TRUE(w["IPK:JOB_NO"].readOnly);
        EXPECT_EQ(w["IPK:REASON_CODE"].choices, (std::vector<std::string>{"", "ADD", "DMG"}));
      })
      .type("IPK:PACK_ID", "PK-1")
      .press("&OK")
      .answer("Duplicate Key Error", Button::Ok)
      .expectWindow("Record Will Be Added")
      .type("IPK:PACK_ID", "PK-2")
      .type("IPK:REASON_CODE", "ADD")
      .type("IPK:ITEMS", "3")
      .type("IPK:WEIGHT", "12.5")
      .type("IPK:CUBIC", "0.125")
      .type("IPK:LENGTH", "1.5")
      .type("IPK:LENGTH_UOM", "M")
      .press("&OK");
  runForm(s, request::Insert);
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  // The same pack ID on another job, with no reason code.
  INV.JOB_NO = 41;
  ScriptedEventSource other;
  other.type("IPK:PACK_ID", "PK-1").press("&OK");
  runForm(other, request::Insert);
  EXPECT_EQ(stored(),
            (std::vector<std::string>{"40/PK-1/DMG/1/0.0/0.000/0.00/", "40/PK-2/ADD/3/12.5/0.125/1.50/M",
                                      "41/PK-1//0/0.0/0.000/0.00/"}));
  EXPECT_EQ(sent.lists(), std::vector<std::string>(3, kPackIdRefresh));

  // The search list shows every job's pack IDs, sorted by pack ID, and finds them.
  script.expectWindow("Pack ID search")
      .check([](Window& w) {
        EXPECT_EQ(test::rowsShown(w).size(), 3u);
        EXPECT_EQ(test::rowsShown(w)[0].substr(0, 5), "PK-1|");
        EXPECT_EQ(test::rowsShown(w)[1].substr(0, 5), "PK-1|");
      })
      .type("Locator", "PK-2")
      .check([](Window& w) {
        ASSERT_EQ(test::rowsShown(w).size(), 1u);
        EXPECT_EQ(test::rowsShown(w)[0].substr(0, 25), "PK-2|ADD|3|12.5|0.125|40|");
      })
      .press("Close");
  BrowseINV_PACKID();
  expectCleanRun();
}

TEST_F(PackIds, ChangeViewDeleteAndCancel) {
  INV.JOB_NO = 40;
  ScriptedEventSource cancel;
  cancel.type("IPK:PACK_ID", "DROPPED").press("&Cancel").answer("Changes will be lost!", Button::Yes);
  runForm(cancel, request::Insert);
  EXPECT_TRUE(sent.lists().empty());

  ScriptedEventSource change;
  change.expectWindow("Record Will Be Changed").type("IPK:ITEMS", "9").press("&OK");
  runForm(change, request::Change, "PK-1");

  ScriptedEventSource view;
  view.expectWindow("View Record")
      .check([](Window& w) {
        EXPECT_TRUE(w["IPK:PACK_ID"].readOnly);
        EXPECT_TRUE(w["IPK:REASON_CODE"].disabled);
      })
      .press("&OK");
  runForm(view, request::View, "PK-1");
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  EXPECT_EQ(stored(), (std::vector<std::string>{"40/PK-1/DMG/9/0.0/0.000/0.00/"}));

  ScriptedEventSource remove;
  remove.answer("Confirm Delete", Button::Yes);
  runForm(remove, request::Delete, "PK-1");
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(sent.lists(), std::vector<std::string>(2, kPackIdRefresh));

  script.check([](Window& w) { EXPECT_TRUE(test::rowsShown(w).empty()); }).press("Close");
  BrowseINV_PACKID();
  expectCleanRun();
}
