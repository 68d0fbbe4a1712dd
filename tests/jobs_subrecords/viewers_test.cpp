// The job's viewers and the e-mail template picker, driven headless: the picture
// viewers list only the job's own files and show the chosen one, the partner view shows
// its text, and the picker puts the chosen body into the e-mail message text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dictionary/library/glo.h"
#include "dictionary/tables/email_templates.h"
#include "dictionary/tables/inv_misc.h"
#include "jobs/subrecords/subrecord_windows.h"
#include "platform/ui/request.h"
#include "services/settings/settings_access.h"
#include "tests/jobs_subrecords/subrecord_test_support.h"

using namespace vok;
using namespace vok::ui;

// Opens each viewer under a scripted event source that checks the window's contents and then
// closes it. The picture tests point two folder settings at a temporary tree and also check the
// rows written to `INV_MISC`; the partner tests read seeded rows of that table, once with the
// table renamed away. The template picker is judged by `GLOBALRESPONSE` and the global message
// text. Loops install a new local event source for each case, so the fixture's `script` has to be
// put back after them.
static auto* const viewersTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("subrecord_viewers"));

namespace {

class Viewers : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    root_ = std::filesystem::temp_directory_path() / ("vok_viewers_" + std::to_string(::getpid()));
    // Files left in the folder by an earlier process with the same id would change the listings.
    std::filesystem::remove_all(root_);
    test::emptyTables({"INV_MISC", "EMAIL_TEMPLATES"});
  }
  void TearDown() override {
    std::filesystem::remove_all(root_);
    test::ScriptedTest::TearDown();
  }
  void file(const std::string& relative) {
    auto p = root_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << "picture";
  }
  // Gives the folder of one picture kind, "sig" or "img", as the text to store in a setting.
  std::string root(const char* kind) { return (root_ / kind).string(); }
  std::filesystem::path root_;
};

}  // namespace

TEST_F(Viewers, PictureViewersListTheJobsOwnFilesAndShowTheChosenOne) {
  SET_SYSTABLE_VALUE("Job Signature Folder", root("sig"));
  // The added slash must not show up twice in the paths expected below.
  SET_SYSTABLE_VALUE("Job Images Folder", root("img") + "/");
  // Besides the wanted pictures there are near misses: files of job 990, a .txt among the
  // signatures and a .gif among the images.
  for (const char* f : {"sig/0/0/99.gif", "sig/0/0/99.txt", "sig/0/0/99_b.gif", "sig/0/0/990.gif",
                        "img/0/0/99.jpg", "img/0/0/990.jpg", "img/0/0/99.gif", "img/1/234/1234567_1.jpg"})
    file(f);
  struct Case {
    void (*viewer)(std::uint32_t);
    std::uint32_t job;
    const char* title;
    const char* column;
    const char* group;
    std::vector<std::string> rows;
    std::string firstShown;   // after opening
    std::string secondShown;  // after choosing the last row
    const char* recordType;
  };
  // Job 99 has two signatures, so choosing the last row changes the picture; with a single image
  // both expected paths are the same. Job 1234567 reads from folder 1/234. Job 5 looks in 0/0,
  // which holds files of other jobs only, and must show an empty list and no picture.
  const std::vector<Case> cases = {{ViewPOD_Signatures,
                                    99,
                                    "POD Signatures",
                                    "Signature File Names",
                                    "Signature",
                                    {"99.gif", "99_b.gif"},
                                    root("sig") + "/0/0/99.gif",
                                    root("sig") + "/0/0/99_b.gif",
                                    "SIGNATURES"},
                                   {ViewJobImages,
                                    99,
                                    "Job Images",
                                    "Image File Names",
                                    "Image",
                                    {"99.jpg"},
                                    root("img") + "/0/0/99.jpg",
                                    root("img") + "/0/0/99.jpg",
                                    "IMAGES"},
                                   {ViewJobImages,
                                    1234567,
                                    "Job Images",
                                    "Image File Names",
                                    "Image",
                                    {"1234567_1.jpg"},
                                    root("img") + "/1/234/1234567_1.jpg",
                                    root("img") + "/1/234/1234567_1.jpg",
                                    "IMAGES"},
                                   {ViewPOD_Signatures,
                                    5,
                                    "POD Signatures",
                                    "Signature File Names",
                                    "Signature",
                                    {},
                                    "",
                                    "",
                                    "SIGNATURES"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.job));
    ScriptedEventSource s;
    setEventSource(&s);
    // The check runs later, inside `c.viewer`, and the case it refers to lives in `cases` until
    // the loop is over.
    s.expectWindow(c.title).check([&c](Window& w) {
      EXPECT_EQ(w.listOf(w["List"]).columns.at(0).header, c.column);
      EXPECT_NE(w.find(c.group), nullptr);
      EXPECT_EQ(test::rowsShown(w), c.rows);
      // The first file is shown on opening, before any row has been chosen.
      EXPECT_EQ(w["Picture"].value, c.firstShown);
    });
    // With no rows the index would be -1, so the step is left out; with two rows it is 1, the last
    // row.
    if (!c.rows.empty())
      s.choose("List", static_cast<int>(c.rows.size()) - 1).check([&c](Window& w) {
        EXPECT_EQ(w["Picture"].value, c.secondShown);
      });
    s.press("&OK");
    c.viewer(c.job);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_TRUE(s.finished());
    // The job's record of its files was rebuilt from the disk (signatures: the ".gif" files).
    auto stored = test::column("SELECT DATA1 FROM inv_misc WHERE JOB_NO = ? AND RECORD_TYPE = ?",
                               {c.job, c.recordType});
    // One row per job and kind, however many files there are: both signatures of job 99 share a
    // row, and a job without files has none.
    EXPECT_EQ(stored.size(), c.rows.empty() ? 0u : 1u);
  }
  setEventSource(&script);
}

// The rows are shown in record type order, not as inserted. The ship-to row has a blank first
// value, which leaves an empty line before town=Perth, and the IMAGES row of job 7 is not part of
// the text.
TEST_F(Viewers, PartnerViewShowsTheSavedValues) {
  test::exec(
      "INSERT INTO inv_misc (JOB_NO, RECORD_TYPE, DATA1, DATA2) VALUES (7, 'QDEX-SH', 'name=Shipper', ''), "
      "(7, 'QDEX', 'ref=A1', 'items=2'), (7, 'QDEX-ST', '', 'town=Perth'), (7, 'IMAGES', '7.jpg', '')");
  struct Case {
    std::uint32_t job;
    std::string text;
  };
  for (const Case& c :
       {Case{7,
             "ref=A1\r\nitems=2\r\n\r\nShipper Address details:\r\nname=Shipper\r\n\r\nShip To Address "
             "details:\r\n\r\ntown=Perth"},
        Case{8, ""}}) {
    SCOPED_TRACE(c.job);
    ScriptedEventSource s;
    setEventSource(&s);
    s.expectWindow("QDEX original saved values")
        .check([&c](Window& w) {
          EXPECT_EQ(w["QDEX_VALUES"].value, c.text);
          EXPECT_TRUE(w["QDEX_VALUES"].readOnly);
        })
        .press("&OK");
    ViewQDEX(c.job);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_TRUE(s.messages().empty());  // no rows is not a failure
  }
  setEventSource(&script);
}

// Moving the table away makes the read fail for real. The window must still open, with empty text,
// after the user has been told.
TEST_F(Viewers, PartnerViewReportsAFailedReadAndOpensEmpty) {
  test::exec("RENAME TABLE inv_misc TO inv_misc_away");
  script.answerAlways("", Button::Ok)
      .expectWindow("QDEX original saved values")
      .check([](Window& w) { EXPECT_EQ(w["QDEX_VALUES"].value, ""); })
      .press("&OK");
  ViewQDEX(7);
  // Has to be undone before the test ends, because the `SetUp` of this fixture empties `INV_MISC`
  // by name.
  test::exec("RENAME TABLE inv_misc_away TO inv_misc");
  bool told = false;
  // Searches the recorded messages, so other messages raised by the failed read do not matter.
  for (const auto& m : script.messages())
    told = told || (m.caption == "Information" && m.text == "No original saved values found for this job.");
  EXPECT_TRUE(told) << ::testing::PrintToString(script.messages().size());
}

// Only Select or a double click may replace the text; Cancel leaves it as it was, even with a row
// chosen.
TEST_F(Viewers, TemplatePickerReplacesTheMessageTextOnlyOnSelect) {
  // Long enough to reveal a message field that cuts the body short.
  const std::string longBody(1000, 'b');
  test::exec(
      "INSERT INTO email_templates (TITLE, BODY) VALUES ('Welcome', 'Hello and welcome'), ('Long', ?), "
      "('Delay', 'Your delivery is late')",
      {longBody});
  struct Case {
    const char* name;
    // The steps that differ between cases; the loop queues them after the shared window check and
    // before the picker is called.
    std::function<void(ScriptedEventSource&)> steps;
    int response;
    std::string text;
  };
  // The double click goes by position: row 0 is Delay because the list is sorted by title,
  // although Welcome was inserted first.
  const std::vector<Case> cases = {
      {"select", [](ScriptedEventSource& s) { s.chooseText("List", "Welcome").press("&Select"); },
       response::Completed, "Hello and welcome"},
      {"a body of 1000 fits whole",
       [](ScriptedEventSource& s) { s.chooseText("List", "Long").press("&Select"); }, response::Completed,
       longBody},
      {"cancel", [](ScriptedEventSource& s) { s.chooseText("List", "Delay").press("&Cancel"); },
       response::Cancelled, "typed before"},
      {"double click", [](ScriptedEventSource& s) { s.doubleClick("List", 0); }, response::Completed,
       "Your delivery is late"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset for every case, since an earlier one may have replaced the text and the cancel case
    // expects to find this value again.
    GLO.EMAILMESSAGETEXT = "typed before";
    ScriptedEventSource s;
    setEventSource(&s);
    s.expectWindow("Select Predefined Email Message").check([](Window& w) {
      EXPECT_EQ(test::rowsShown(w).size(), 3u);
      EXPECT_EQ(test::rowsShown(w).front().substr(0, 6), "Delay|");  // by title
    });
    c.steps(s);
    SelectEMAIL_TEMPLATES();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_EQ(GLOBALRESPONSE, c.response);
    EXPECT_EQ(std::string(GLO.EMAILMESSAGETEXT.view()), c.text);
  }
  // With no templates the picker still opens, and cancelling it leaves the message text alone.
  test::emptyTables({"EMAIL_TEMPLATES"});
  GLO.EMAILMESSAGETEXT = "kept";
  ScriptedEventSource s;
  setEventSource(&s);
  s.check([](Window& w) { EXPECT_TRUE(test::rowsShown(w).empty()); }).press("&Cancel");
  SelectEMAIL_TEMPLATES();
  EXPECT_EQ(std::string(GLO.EMAILMESSAGETEXT.view()), "kept");
  // The local event source is about to go out of scope, so the fixture's own is installed again
  // first.
  setEventSource(&script);
}
