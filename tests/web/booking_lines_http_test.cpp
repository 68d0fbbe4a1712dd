// The booking portal's extra legs and containers over real HTTP against the real server:
// the lists of the job of the booking form they are opened from (order, sort,
// selection), the forms in their dialogs (new rows at the job's next position, changes
// and deletes of exactly the row shown), the refusals (no login, no permission, a row of
// another job named by a request, a job past the stage that takes lines), two tabs of one
// session, a cancelled booking's lines, many clerks adding rows to one job at once, and
// the lists embedded in another form.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/security/password_hash.h"
#include "platform/web/form_engine.h"
#include "platform/web/html.h"
#include "platform/web/named_values.h"
#include "platform/web/portal_server.h"
#include "platform/web/web_session.h"
#include "tests/support/dictionary_db.h"
#include "tests/web/browser.h"
#include "tests/web/held_job.h"
#include "web/booking/booking_pages.h"

using namespace vok;
using test::Browser;

static auto* const bookingLinesHttpTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webbookinglines"));

namespace {

void linesSql(const std::string& statement, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(statement, params)) << statement << ": " << c.lastError().describe();
}

bool linesHold(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// One figure or text the database answers ("" when no row).
std::string linesValue(const std::string& sql, const std::vector<db::Param>& params = {}) {
  db::Statement st;
  if (!st.run(sql, params) || !st.fetch()) return "";
  return st.text(1).value_or("");
}

// The row ids of a drawn list, in the order shown.
std::vector<std::string> linesRowIds(const std::string& body) {
  std::vector<std::string> out;
  static const std::regex rowRe("<tr data-nt-id=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), rowRe); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

std::string linesAttribute(const std::string& body, const std::string& id, const std::string& name) {
  const auto at = body.find("id=\"" + id + "\"");
  if (at == std::string::npos) return "<no " + id + ">";
  const auto end = body.find('>', at);
  const auto attr = body.find(" " + name + "=\"", at);
  if (attr == std::string::npos || attr > end) return "<no " + name + ">";
  const auto from = attr + name.size() + 3;
  return body.substr(from, body.find('"', from) - from);
}

// The record form instance a page carries.
std::string linesFormOf(const std::string& body) {
  static const std::regex formRe("name=\"FormState\" value=\"([0-9a-f]+)\"");
  std::smatch m;
  return std::regex_search(body, m, formRe) ? std::string(m[1]) : std::string("(no form)");
}

// The value of the input named `name` in a page.
std::string linesInputValue(const std::string& body, const std::string& name) {
  const std::regex re("name=\"" + name + "\"[^>]*value=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(body, m, re) ? std::string(m[1]) : std::string("(no input)");
}

// The session value `name` of the browser's session set as a page of the portal would.
void setLinesSessionValue(const Browser& b, const std::string& name, const std::string& value) {
  const std::string hash = web::WebSessionStore::hashOf(b.cookie);
  web::NamedValues values =
      web::NamedValues::parse(linesValue("SELECT SESSION_VALUES FROM websession WHERE SID_HASH = ?", {hash}));
  values.set(name, value);
  linesSql("UPDATE websession SET SESSION_VALUES = ? WHERE SID_HASH = ?", {values.serialise(), hash});
}

// The booking form opened on the account's job `job` (stored for the account first when
// it is not): its instance, which the lists and line forms of the job are opened from.
std::string openJobForm(Browser& b, long long job) {
  linesSql(
      "INSERT IGNORE INTO inv (JOB_NO, CLIENT_CODE, JOB_SOURCE, TO_ACTION) VALUES (?, 'HT1', 'Local', 'D')",
      {job});
  auto page = b.get("/UpdateINV?Change_btn=Change&INV%3AJOB_NO=" + std::to_string(job));
  EXPECT_EQ(page.status, 200) << job;
  return linesFormOf(page.body);
}

// `path` asked from the booking form instance `form` (as its embedded lists ask).
std::string from(const std::string& form, const std::string& path) {
  return path + (path.find('?') == std::string::npos ? "?" : "&") + "LinesOfForm=" + form;
}

std::string linesSessionValueOf(const Browser& b, const std::string& name) {
  return web::NamedValues::parse(linesValue("SELECT SESSION_VALUES FROM websession WHERE SID_HASH = ?",
                                            {web::WebSessionStore::hashOf(b.cookie)}))
      .get(name);
}

long long addLinesLeg(long long job, int position, const char* loc, const char* company = "") {
  linesSql(
      "INSERT INTO inv_foj (JOB_NO, POSITION, TO_LOC, TO_DET1, TO_ACTION, POD_NAME) VALUES (?, ?, ?, ?, 'D', "
      "'Kept Pod')",
      {job, position, loc, company});
  return std::stoll(linesValue("SELECT MAX(ID) FROM inv_foj"));
}

long long addLinesContainer(long long job, int position, const char* number, const char* type = "") {
  linesSql(
      "INSERT INTO inv_cont (JOB_NO, POSITION, CONTAINER_NO, CONTAINER_TYPE, IMP_EXP, FCL_LCL, SEAL_NO) "
      "VALUES (?, ?, ?, ?, 'IMP', 'FCL', 'SEAL-1')",
      {job, position, number, type});
  return std::stoll(linesValue("SELECT MAX(ID) FROM inv_cont"));
}

std::string linesLegCount(long long job) {
  return linesValue("SELECT COUNT(*) FROM inv_foj WHERE JOB_NO = ?", {job});
}

// A memory form whose tab holds both lists, as the booking form embeds them.
std::shared_ptr<const web::FormDecl> linesEmbeddingForm() {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "EmbedLines";
  f->tabs = {{"Lines",
              {{"NOTE", "Note", "", web::FieldKind::Text, 10}},
              [](web::RequestContext& ctx, web::FormCall&) {
                ctx.write("<!-- Net:browseinv_foj --><!-- Net:BrowseINV_CONT -->");
              }}};
  return f;
}

class BookingLinesHttpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    web::SiteSettings site = booking::bookingSite();
    site.port = 0;
    site.listenAddress = "127.0.0.1";
    web::Routes routes = booking::bookingRoutes();
    web::FormEngine::add(routes, linesEmbeddingForm(), {"embedlines"});
    server_ = std::make_unique<web::PortalServer>(site, routes);
    ASSERT_TRUE(server_->start()) << server_->problem();
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    test::emptyTables({"WEBUSER", "WEBUSERA", "WEBSESSION", "WEBFORM", "INV", "INV_FOJ", "INV_CONT",
                       "CONTAINER_TYPE", "LOCFILE", "CUSTFILE", "CONTROL", "COUNTERS", "UNUSED_NUM_POOL",
                       "INV_DRIV"});
    static const std::string hash = security::hashPassword("Clerk-pass-1");
    linesSql(
        "INSERT INTO webuser (USER_ID, COMPANY_CODE, LOGIN_ID, PASSWORD, LOGIN_TYPE, LOGIN_NAME, "
        "COMPANY_NAME, "
        "JOB_BOOKING, EXTRA_JOB_LEGS, CONTAINERS) VALUES "
        "(41, 'HCC', 'clerk', ?, 'C', 'Cleo Clerk', 'Harbour Traders', 'Y', 'Y', 'Y'), "
        "(42, 'HCC', 'plain', ?, 'C', 'Pat Plain', 'Harbour Traders', 'Y', 'N', 'N'), "
        "(43, 'OTC', 'other', ?, 'C', 'Otto Other', 'Other Traders', 'Y', 'Y', 'Y')",
        {hash, hash, hash});
    linesSql(
        "INSERT INTO webusera (USER_ID, LINE_NO, CLIENT_CODE) VALUES (41, 1, 'HT1'), (42, 1, 'HT1'), "
        "(43, 1, 'OT1')");
    linesSql("INSERT INTO counters (COUNTER_NAME, LAST_NUM_USED) VALUES ('INV', 100000)");
    linesSql("INSERT INTO locfile (ID, LOC) VALUES (1, 'NORTH SIDE'), (2, 'SOUTH BANK')");
    linesSql("INSERT INTO container_type (TYPE) VALUES ('reefer 40'), ('Dry 20'), ('FLAT RACK')");
  }

  static Browser clerk(const char* login = "clerk", const char* company = "HCC") {
    Browser b(server_->port(), server_->site().cookieName());
    b.get("/LoginForm");
    auto in = b.post(
        "/LoginForm",
        {{"LOGIN_COY", company}, {"LOGIN_ID", login}, {"LOGIN_PASSWORD", "Clerk-pass-1"}, {"save_btn", "1"}});
    EXPECT_EQ(in.status, 303) << login;
    b.get("/IndexPage");
    return b;
  }

  static std::unique_ptr<web::PortalServer> server_;
};

std::unique_ptr<web::PortalServer> BookingLinesHttpTest::server_;

TEST_F(BookingLinesHttpTest, NoLoginOrNoPermissionGetsNoListNoFormAndWritesNothing) {
  const long long leg = addLinesLeg(500, 3, "NORTH SIDE");
  const long long box = addLinesContainer(500, 1, "BOX-1");
  Browser owner = clerk();
  const std::string ownersForm = openJobForm(owner, 500);
  Browser anonymous(server_->port(), server_->site().cookieName());
  anonymous.get("/IndexPage");
  Browser plain = clerk("plain");
  const std::string plainForm = openJobForm(plain, 500);
  const std::string legId = std::to_string(leg);
  const std::string boxId = std::to_string(box);
  const std::vector<std::pair<std::string, std::string>> asked = {
      {"/BrowseINV_FOJ", "BrowseINV_FOJ_tbl"},
      {"/BrowseINV_CONT", "BrowseINV_CONT_tbl"},
      {"/UpdateINV_FOJ?Insert_btn=Insert", "UpdateINV_FOJ_frm"},
      {"/UpdateINV_CONT?Insert_btn=Insert", "UpdateINV_CONT_frm"},
      {"/UpdateINV_FOJ?Change_btn=Change&FOJ%3AID=" + legId + "&_popup_=1", "NORTH SIDE"},
      {"/UpdateINV_CONT?View_btn=View&CONT%3AID=" + boxId + "&_popup_=1", "BOX-1"}};
  // A visitor naming another session's booking form, a login without the right naming its own.
  for (Browser* b : {&anonymous, &plain})
    for (const auto& [path, absent] : asked) {
      auto reply = b->get(from(b == &plain ? plainForm : ownersForm, path));
      EXPECT_FALSE(linesHold(reply.body, absent)) << path;
      if (b == &plain) {
        EXPECT_EQ(reply.status, 403) << path;
      }
    }
  // Deletes and row refreshes of either: refused, and the rows stay.
  for (Browser* b : {&anonymous, &plain}) {
    const std::string form = b == &plain ? plainForm : ownersForm;
    b->post("/UpdateINV_FOJ",
            {{"Delete_btn", "Delete"}, {"FOJ:ID", legId}, {"_popup_", "1"}, {"LinesOfForm", form}});
    b->post("/UpdateINV_CONT",
            {{"Delete_btn", "Delete"}, {"CONT:ID", boxId}, {"_popup_", "1"}, {"LinesOfForm", form}});
    EXPECT_FALSE(linesHold(b->part("/browseinv_foj_row", {{"FOJ:ID", legId}, {"LinesOfForm", form}}).body,
                           "NORTH SIDE"));
  }
  EXPECT_EQ(linesLegCount(500), "1");
  EXPECT_EQ(linesValue("SELECT COUNT(*) FROM inv_cont"), "1");
}

TEST_F(BookingLinesHttpTest, TheListsShowTheFormsJobInPositionOrderAndSortAsAsked) {
  const long long north = addLinesLeg(500, 4, "north side", "beta");
  const long long south = addLinesLeg(500, 3, "SOUTH BANK", "Alpha");
  const long long north2 = addLinesLeg(500, 7, "NORTH SIDE", "alpha");
  addLinesLeg(501, 3, "OTHER JOB");
  Browser b = clerk();
  const std::string f500 = openJobForm(b, 500);
  const auto ids = [](std::initializer_list<long long> l) {
    std::vector<std::string> out;
    for (long long v : l) out.push_back(std::to_string(v));
    return out;
  };
  auto first = b.get(from(f500, "/BrowseINV_FOJ"));
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(linesRowIds(first.body), ids({south, north, north2})) << "position order";
  EXPECT_FALSE(linesHold(first.body, "OTHER JOB"));
  // The whole job in one table: no ways to other pages.
  EXPECT_FALSE(linesHold(first.body, "browseinv_foj_next_btn"));
  EXPECT_EQ(linesAttribute(first.body, "BrowseINV_FOJ_tbl", "data-nt-value"), std::to_string(south));
  EXPECT_EQ(linesSessionValueOf(b, "FOJ:ID"), std::to_string(south)) << "the first row is the selection";
  EXPECT_TRUE(linesHold(first.body, "name=\"Change_btn\"") && linesHold(first.body, "name=\"Delete_btn\""));
  EXPECT_TRUE(linesHold(first.body, "Are you sure you want to delete this record?"));
  // The record buttons and the table carry the form the list is of.
  EXPECT_TRUE(linesHold(first.body, "<input type=\"hidden\" name=\"LinesOfForm\" value=\"" + f500 + "\""))
      << first.body;
  EXPECT_EQ(linesAttribute(first.body, "BrowseINV_FOJ_tbl", "data-carry"), "LinesOfForm=" + f500);

  struct Sort {
    const char* n;
    std::vector<std::string> rows;
  } sorts[] = {{"2", ids({north, north2, south})},   // Suburb/Town, letter case ignored, ties by id
               {"-2", ids({south, north, north2})},  // reversed, ties still by id
               {"1", ids({south, north2, north})},   // Company Name
               {"9", ids({south, north, north2})}};  // no such column: position order
  for (const auto& s : sorts) {
    auto sorted = b.get(from(f500, std::string("/BrowseINV_FOJ?BrowseINV_FOJ_sort=") + s.n));
    EXPECT_EQ(linesRowIds(sorted.body), s.rows) << s.n;
  }
  // The sort chosen holds in the session, for another job too.
  b.get(from(f500, "/BrowseINV_FOJ?BrowseINV_FOJ_sort=-2"));
  const std::string f502 = openJobForm(b, 502);
  addLinesLeg(502, 3, "AAA");
  const long long later = addLinesLeg(502, 4, "ZZZ");
  EXPECT_EQ(linesRowIds(b.get(from(f502, "/BrowseINV_FOJ")).body).front(), std::to_string(later));

  // A job without rows: the one row "No Records found", no header, only Insert.
  const std::string f503 = openJobForm(b, 503);
  auto empty = b.get(from(f503, "/BrowseINV_CONT"));
  EXPECT_TRUE(linesHold(empty.body, "No Records found"));
  EXPECT_FALSE(linesHold(empty.body, "<thead"));
  EXPECT_TRUE(linesHold(empty.body, "name=\"Insert_btn\""));
  EXPECT_FALSE(linesHold(empty.body, "name=\"Change_btn\""));
  EXPECT_EQ(linesAttribute(empty.body, "BrowseINV_CONT_tbl", "data-nt-value"), "<no data-nt-value>");

  // Containers: by position, then by the upper-cased type on request.
  const long long c1 = addLinesContainer(500, 2, "B-2", "reefer 40");
  const long long c2 = addLinesContainer(500, 1, "A-1", "Dry 20");
  const long long c3 = addLinesContainer(500, 2, "C-3", "DRY 20");
  EXPECT_EQ(linesRowIds(b.get(from(f500, "/BrowseINV_CONT")).body), ids({c2, c1, c3}));
  EXPECT_EQ(linesRowIds(b.get(from(f500, "/BrowseINV_CONT?BrowseINV_CONT_sort=2")).body), ids({c2, c3, c1}));
  EXPECT_EQ(linesRowIds(b.get(from(f500, "/BrowseINV_CONT?BrowseINV_CONT_sort=-2")).body), ids({c1, c2, c3}));
  // No booking form named, or one that is not open (another session's, made up): nothing,
  // whatever job the session last opened.
  setLinesSessionValue(b, "INV:JOB_NO", "500");
  EXPECT_TRUE(linesRowIds(b.get("/BrowseINV_CONT").body).empty());
  EXPECT_TRUE(linesRowIds(b.get(from("0123abcd", "/BrowseINV_CONT")).body).empty());
  Browser other = clerk();
  EXPECT_TRUE(linesRowIds(other.get(from(f500, "/BrowseINV_CONT")).body).empty());
}

TEST_F(BookingLinesHttpTest, NewRowsTakeTheFormsJobAndTheNextPositionWhateverIsPosted) {
  addLinesLeg(500, 3, "NORTH SIDE");
  addLinesLeg(500, 4, "NORTH SIDE");
  addLinesLeg(500, 7, "NORTH SIDE");
  Browser b = clerk();
  const std::string f500 = openJobForm(b, 500);
  auto form = b.get(from(f500, "/UpdateINV_FOJ?Insert_btn=Insert&_popup_=1"));
  ASSERT_EQ(form.status, 200);
  EXPECT_EQ(form.body.rfind("<div id=\"popup_updateinv_foj_div\" class=\"nt-hidden\">", 0), 0u);
  EXPECT_EQ(linesAttribute(form.body, "updateinv_foj_div", "data-popup-title"), "Update Extra Job Legs");
  EXPECT_TRUE(linesHold(form.body, "value=\"8\"")) << "the position it would take";
  // A blank suburb is refused and nothing is written.
  auto refused = b.post("/UpdateINV_FOJ",
                        {{"FOJ:TO_LOC", ""}, {"FOJ:TO_ACTION", "P"}, {"_popup_", "1"}, {"save_btn", "1"}});
  EXPECT_TRUE(linesHold(refused.body, "Suburb/Town Required"));
  EXPECT_EQ(linesLegCount(500), "3");
  // A posted job number, position or booking form is not taken; the action chosen is kept.
  const std::string f501 = openJobForm(b, 501);
  auto saved = b.post("/UpdateINV_FOJ", {{"FOJ:JOB_NO", "501"},
                                         {"FOJ:POSITION", "3"},
                                         {"FOJ:TO_LOC", "SOUTH BANK"},
                                         {"FOJ:TO_DET1", "Depot"},
                                         {"FOJ:TO_ACTION", "P"},
                                         {"LinesOfForm", f501},
                                         {"FormState", linesFormOf(form.body)},
                                         {"_popup_", "1"},
                                         {"save_btn", "1"}});
  ASSERT_TRUE(linesHold(saved.body, "vok-popup-done")) << saved.body.substr(0, 600);
  const std::string id = linesAttribute(saved.body, "vok-popup-done", "data-key");
  EXPECT_EQ(linesValue(
                "SELECT CONCAT(JOB_NO, '/', POSITION, '/', TO_LOC, '/', TO_ACTION) FROM inv_foj WHERE ID = ?",
                {std::stoll(id)}),
            "500/8/SOUTH BANK/P");
  EXPECT_EQ(linesLegCount(501), "0");
  EXPECT_EQ(linesSessionValueOf(b, "FOJ:ID"), id) << "the new leg is the list's selection";

  // The first extra leg of a job is at 3; the first container at 1.
  const std::string f600 = openJobForm(b, 600);
  b.get(from(f600, "/UpdateINV_FOJ?Insert_btn=Insert&_popup_=1"));
  b.post("/UpdateINV_FOJ",
         {{"FOJ:TO_LOC", "NORTH SIDE"}, {"FOJ:TO_ACTION", "D"}, {"_popup_", "1"}, {"save_btn", "1"}});
  EXPECT_EQ(linesValue("SELECT POSITION FROM inv_foj WHERE JOB_NO = 600"), "3");

  // Containers: the type list in letter-case-blind order after "--Select Type--",
  // Import/Export primed IMP; dates and times as typed.
  auto box = b.get(from(f600, "/UpdateINV_CONT?Insert_btn=Insert&_popup_=1"));
  const auto a = box.body.find("--Select Type--"), d = box.body.find(">Dry 20<"),
             f = box.body.find(">FLAT RACK<"), r = box.body.find(">reefer 40<");
  EXPECT_TRUE(a < d && d < f && f < r) << box.body;
  EXPECT_TRUE(linesHold(box.body, "value=\"IMP\" selected"));
  auto boxSaved = b.post("/UpdateINV_CONT", {{"CONT:CONTAINER_NO", "MSCU1234567"},
                                             {"CONT:CONTAINER_TYPE", "FLAT RACK"},
                                             {"CONT:IMP_EXP", "EXP"},
                                             {"CONT:ETA_DATE", "25/12/2023"},
                                             {"CONT:ETA_TIME", "14:30"},
                                             {"CONT:JOB_NO", "999"},
                                             {"_popup_", "1"},
                                             {"save_btn", "1"}});
  ASSERT_TRUE(linesHold(boxSaved.body, "vok-popup-done")) << boxSaved.body.substr(0, 600);
  EXPECT_EQ(linesValue(
                "SELECT CONCAT(JOB_NO, '/', POSITION, '/', CONTAINER_TYPE, '/', IMP_EXP, '/', ETA_DATE, '/', "
                "ETA_TIME) FROM inv_cont"),
            "600/1/FLAT RACK/EXP/2023-12-25/14:30:00.00");
  // With containers at 1, 2 and 5 the next is 6; after deleting 2 the next is still 6.
  const std::string f601 = openJobForm(b, 601);
  addLinesContainer(601, 1, "A");
  const long long two = addLinesContainer(601, 2, "B");
  addLinesContainer(601, 5, "C");
  b.get(from(f601, "/BrowseINV_CONT"));
  auto gone = b.post(
      "/UpdateINV_CONT",
      {{"Delete_btn", "Delete"}, {"CONT:ID", std::to_string(two)}, {"_popup_", "1"}, {"LinesOfForm", f601}});
  EXPECT_TRUE(linesHold(gone.body, "vok-popup-done"));
  b.get(from(f601, "/UpdateINV_CONT?Insert_btn=Insert&_popup_=1"));
  b.post("/UpdateINV_CONT", {{"CONT:IMP_EXP", "IMP"}, {"_popup_", "1"}, {"save_btn", "1"}});
  EXPECT_EQ(linesValue("SELECT GROUP_CONCAT(POSITION ORDER BY POSITION) FROM inv_cont WHERE JOB_NO = 601"),
            "1,5,6");

  // No position is left after 255: a clear refusal, nothing written, never a wrap to 0.
  const std::string f602 = openJobForm(b, 602);
  addLinesLeg(602, 255, "NORTH SIDE");
  b.get(from(f602, "/UpdateINV_FOJ?Insert_btn=Insert&_popup_=1"));
  auto full = b.post("/UpdateINV_FOJ",
                     {{"FOJ:TO_LOC", "X"}, {"FOJ:TO_ACTION", "D"}, {"_popup_", "1"}, {"save_btn", "1"}});
  EXPECT_TRUE(linesHold(full.body, "No further leg can be added")) << full.body.substr(0, 400);
  EXPECT_EQ(linesLegCount(602), "1");
}

// A leg deleted while the office gives its job a driver: the delete waits on the job, then
// reads the job's lines as the office committed them, and the leg stays.
TEST_F(BookingLinesHttpTest, ALegDeleteWaitingWhileTheOfficeGivesTheJobADriverIsRefused) {
  Browser b = clerk();
  const std::string f500 = openJobForm(b, 500);
  const long long leg = addLinesLeg(500, 3, "NORTH SIDE", "Mine");
  b.get(from(f500, "/BrowseINV_FOJ"));
  const auto asked = test::whileTheOfficeAddsADriverLine<Browser::Reply>(500, 4, [&] {
    return b.post(
        "/UpdateINV_FOJ",
        {{"Delete_btn", "Delete"}, {"FOJ:ID", std::to_string(leg)}, {"_popup_", "1"}, {"LinesOfForm", f500}});
  });
  EXPECT_TRUE(
      linesHold(asked.body, "This job has been allocated to a driver: it can no longer be changed here."))
      << asked.body.substr(0, 600);
  EXPECT_EQ(linesLegCount(500), "1");
}

TEST_F(BookingLinesHttpTest, ARowOfAnotherJobNamedByARequestIsNotFoundAndNothingIsWritten) {
  const long long mine = addLinesLeg(500, 3, "NORTH SIDE", "Mine");
  const long long theirs = addLinesLeg(501, 3, "SOUTH BANK", "Theirs");
  const long long theirBox = addLinesContainer(501, 1, "THEIR-BOX");
  Browser b = clerk();
  const std::string f500 = openJobForm(b, 500);
  const std::string t = std::to_string(theirs);
  const std::string tb = std::to_string(theirBox);
  for (const std::string& path : {"/UpdateINV_FOJ?Change_btn=Change&FOJ%3AID=" + t + "&_popup_=1",
                                  "/UpdateINV_FOJ?View_btn=View&FOJ%3AID=" + t,
                                  "/UpdateINV_CONT?Change_btn=Change&CONT%3AID=" + tb + "&_popup_=1"}) {
    auto reply = b.get(from(f500, path));
    EXPECT_TRUE(linesHold(reply.body, "Record not found")) << path;
    EXPECT_FALSE(linesHold(reply.body, "SOUTH BANK") || linesHold(reply.body, "THEIR-BOX")) << path;
  }
  auto del = b.post("/UpdateINV_FOJ",
                    {{"Delete_btn", "Delete"}, {"FOJ:ID", t}, {"_popup_", "1"}, {"LinesOfForm", f500}});
  EXPECT_EQ(del.status, 404);
  EXPECT_TRUE(linesHold(del.body, "Record not found"));
  auto delBox = b.post("/UpdateINV_CONT",
                       {{"Delete_btn", "Delete"}, {"CONT:ID", tb}, {"_popup_", "1"}, {"LinesOfForm", f500}});
  EXPECT_EQ(delBox.status, 404);
  EXPECT_EQ(linesLegCount(501), "1");
  EXPECT_EQ(linesValue("SELECT COUNT(*) FROM inv_cont WHERE JOB_NO = 501"), "1");
  // A row click or a row refresh naming it: not taken, not shown.
  b.get(from(f500, "/BrowseINV_FOJ"));
  b.part("/BrowseINV_FOJ", {{"_Clicked", "1"}, {"FOJ:ID", t}, {"LinesOfForm", f500}});
  EXPECT_EQ(linesSessionValueOf(b, "FOJ:ID"), std::to_string(mine));
  EXPECT_FALSE(
      linesHold(b.part("/browseinv_foj_row", {{"FOJ:ID", t}, {"LinesOfForm", f500}}).body, "SOUTH BANK"));
  // The session's selection of another job: this job's first row is the selection.
  setLinesSessionValue(b, "FOJ:ID", t);
  EXPECT_EQ(linesAttribute(b.get(from(f500, "/BrowseINV_FOJ")).body, "BrowseINV_FOJ_tbl", "data-nt-value"),
            std::to_string(mine));

  // A leg opened for change under job 500, moved to job 501 by the office before the save:
  // not the form's job's leg any more, nothing written.
  b.get(from(f500, "/UpdateINV_FOJ?Change_btn=Change&FOJ%3AID=" + std::to_string(mine) + "&_popup_=1"));
  linesSql("UPDATE inv_foj SET JOB_NO = 501, POSITION = 9 WHERE ID = ?", {mine});
  auto late = b.post("/UpdateINV_FOJ", {{"FOJ:TO_DET1", "Changed"}, {"_popup_", "1"}, {"save_btn", "1"}});
  EXPECT_TRUE(linesHold(late.body, "Record not found")) << late.body.substr(0, 400);
  EXPECT_EQ(linesValue("SELECT TO_DET1 FROM inv_foj WHERE ID = ?", {mine}), "Mine");
  linesSql("UPDATE inv_foj SET JOB_NO = 500, POSITION = 3 WHERE ID = ?", {mine});

  // A job moved to another account while its form is open: none of its rows is listed,
  // and none is added to it.
  const std::string f501 = openJobForm(b, 501);
  linesSql("UPDATE inv SET CLIENT_CODE = 'OT1' WHERE JOB_NO = 501");
  EXPECT_TRUE(linesRowIds(b.get(from(f501, "/BrowseINV_FOJ")).body).empty());
  EXPECT_TRUE(linesRowIds(b.get(from(f501, "/BrowseINV_CONT")).body).empty());
  b.get(from(f501, "/UpdateINV_FOJ?Insert_btn=Insert&_popup_=1"));
  auto added =
      b.post("/UpdateINV_FOJ",
             {{"FOJ:TO_LOC", "NORTH SIDE"}, {"FOJ:TO_ACTION", "D"}, {"_popup_", "1"}, {"save_btn", "1"}});
  EXPECT_TRUE(linesHold(added.body, "No job is open for this booking.")) << added.body.substr(0, 400);
  EXPECT_EQ(linesLegCount(501), "1");
  // The account's own job is its.
  EXPECT_EQ(linesRowIds(b.get(from(f500, "/BrowseINV_FOJ")).body),
            std::vector<std::string>{std::to_string(mine)});
}

TEST_F(BookingLinesHttpTest, ChangeAndDeleteWriteExactlyTheRowShown) {
  const long long shown = addLinesLeg(500, 3, "NORTH SIDE", "Shown");
  const long long other = addLinesLeg(500, 4, "SOUTH BANK", "Other");
  Browser b = clerk();
  const std::string f500 = openJobForm(b, 500);
  const std::string open =
      from(f500, "/UpdateINV_FOJ?Change_btn=Change&FOJ%3AID=" + std::to_string(shown) + "&_popup_=1");
  b.get(open);
  // The request names the other leg: the form writes the one it showed.
  auto saved = b.post("/UpdateINV_FOJ", {{"FOJ:ID", std::to_string(other)},
                                         {"FOJ:TO_DET1", "Changed"},
                                         {"FOJ:TO_ACTION", "B"},
                                         {"_popup_", "1"},
                                         {"save_btn", "1"}});
  ASSERT_TRUE(linesHold(saved.body, "vok-popup-done")) << saved.body.substr(0, 600);
  EXPECT_EQ(linesAttribute(saved.body, "vok-popup-done", "data-action"), "2");
  EXPECT_EQ(
      linesValue("SELECT CONCAT(TO_DET1, '/', TO_ACTION, '/', POD_NAME) FROM inv_foj WHERE ID = ?", {shown}),
      "Changed/B/Kept Pod")
      << "the fields the form does not show are kept";
  EXPECT_EQ(linesValue("SELECT TO_DET1 FROM inv_foj WHERE ID = ?", {other}), "Other");
  // The list's one-row refresh shows the change.
  EXPECT_TRUE(
      linesHold(b.part("/browseinv_foj_row", {{"FOJ:ID", std::to_string(shown)}, {"LinesOfForm", f500}}).body,
                "Changed"));

  // A changed position: 3 or more, and not another leg's.
  struct Case {
    const char* position;
    const char* message;
  } cases[] = {{"2", "Position must be a whole number from 3 to 255."},
               {"1,5", "Position must be a whole number from 3 to 255."},
               {"4", "Creates Duplicate Record on JOB_NO_KEY --&gt; Job Number, Position"},
               {"300", "Position must be a whole number from 3 to 255."}};
  for (const auto& c : cases) {
    b.get(open);
    auto reply =
        b.post("/UpdateINV_FOJ", {{"FOJ:POSITION", c.position}, {"_popup_", "1"}, {"save_btn", "1"}});
    EXPECT_TRUE(linesHold(reply.body, c.message)) << c.position << ": " << reply.body.substr(0, 500);
    EXPECT_FALSE(linesHold(reply.body, "vok-popup-done")) << c.position;
    EXPECT_EQ(linesValue("SELECT POSITION FROM inv_foj WHERE ID = ?", {shown}), "3") << c.position;
  }
  b.get(open);
  b.post("/UpdateINV_FOJ", {{"FOJ:POSITION", "9"}, {"_popup_", "1"}, {"save_btn", "1"}});
  EXPECT_EQ(linesValue("SELECT POSITION FROM inv_foj WHERE ID = ?", {shown}), "9");

  // A container changed keeps what the form does not show (its seal number).
  const long long box = addLinesContainer(500, 1, "BOX-1");
  b.get(from(f500, "/UpdateINV_CONT?Change_btn=Change&CONT%3AID=" + std::to_string(box) + "&_popup_=1"));
  b.post("/UpdateINV_CONT", {{"CONT:VESSEL_NAME", "Coral Sea"}, {"_popup_", "1"}, {"save_btn", "1"}});
  EXPECT_EQ(
      linesValue("SELECT CONCAT(VESSEL_NAME, '/', SEAL_NO, '/', FCL_LCL) FROM inv_cont WHERE ID = ?", {box}),
      "Coral Sea/SEAL-1/FCL");

  // Delete removes the row named and no other.
  auto gone = b.post(
      "/UpdateINV_FOJ",
      {{"Delete_btn", "Delete"}, {"FOJ:ID", std::to_string(other)}, {"_popup_", "1"}, {"LinesOfForm", f500}});
  EXPECT_TRUE(linesHold(gone.body, "vok-popup-done"));
  EXPECT_EQ(linesValue("SELECT GROUP_CONCAT(ID) FROM inv_foj"), std::to_string(shown));
}

TEST_F(BookingLinesHttpTest, ClerksAddingRowsToOneJobAtOnceGetDistinctPositions) {
  constexpr int kClerks = 6;
  std::vector<Browser> clerks;
  std::vector<std::string> forms;
  for (int i = 0; i < kClerks; ++i) {
    clerks.push_back(clerk());
    forms.push_back(openJobForm(clerks.back(), 500));
    clerks.back().get(from(forms.back(), "/UpdateINV_FOJ?Insert_btn=Insert&_popup_=1"));
  }
  std::vector<Browser> boxes;
  for (int i = 0; i < kClerks; ++i) {
    // The same clerk's session on a second connection.
    Browser box(server_->port(), server_->site().cookieName());
    box.cookie = clerks[static_cast<std::size_t>(i)].cookie;
    box.token = clerks[static_cast<std::size_t>(i)].token;
    boxes.push_back(std::move(box));
    boxes.back().get(from(forms[static_cast<std::size_t>(i)], "/UpdateINV_CONT?Insert_btn=Insert&_popup_=1"));
  }
  std::vector<std::string> answers(2 * kClerks);
  std::vector<std::thread> at;
  for (int i = 0; i < kClerks; ++i) {
    at.emplace_back([&, i] {
      answers[static_cast<std::size_t>(i)] =
          clerks[static_cast<std::size_t>(i)]
              .post(
                  "/UpdateINV_FOJ",
                  {{"FOJ:TO_LOC", "NORTH SIDE"}, {"FOJ:TO_ACTION", "D"}, {"_popup_", "1"}, {"save_btn", "1"}})
              .body;
    });
    at.emplace_back([&, i] {
      answers[static_cast<std::size_t>(kClerks + i)] =
          boxes[static_cast<std::size_t>(i)]
              .post("/UpdateINV_CONT", {{"CONT:IMP_EXP", "IMP"}, {"_popup_", "1"}, {"save_btn", "1"}})
              .body;
    });
  }
  for (auto& t : at) t.join();
  for (const auto& a : answers) EXPECT_TRUE(linesHold(a, "vok-popup-done")) << a.substr(0, 400);
  EXPECT_EQ(linesValue("SELECT GROUP_CONCAT(POSITION ORDER BY POSITION) FROM inv_foj WHERE JOB_NO = 500"),
            "3,4,5,6,7,8");
  EXPECT_EQ(linesValue("SELECT GROUP_CONCAT(POSITION ORDER BY POSITION) FROM inv_cont WHERE JOB_NO = 500"),
            "1,2,3,4,5,6");
}

TEST_F(BookingLinesHttpTest, ListsInsideAnotherFormWriteNoFormOfTheirOwnAndStaySoWhenRefreshed) {
  addLinesLeg(500, 3, "NORTH SIDE");
  Browser b = clerk();
  auto page = b.get("/EmbedLines");
  ASSERT_EQ(page.status, 200);
  const auto formAt = page.body.find("<form action=\"EmbedLines\"");
  const auto formEnd = page.body.find("</form>", formAt);
  ASSERT_NE(formAt, std::string::npos);
  const std::string inside = page.body.substr(formAt + 5, formEnd - formAt - 5);
  EXPECT_EQ(inside.find("<form"), std::string::npos) << "no form inside the embedding form";
  for (const char* list : {"BrowseINV_FOJ", "BrowseINV_CONT"}) {
    EXPECT_TRUE(linesHold(inside, std::string(list) + "_tbl")) << list;
    EXPECT_EQ(linesAttribute(page.body, std::string(list) + "_update_b", "data-embedded"), "1") << list;
    EXPECT_EQ(linesSessionValueOf(b, std::string(list) + ":NoForm"), "1") << list;
    EXPECT_EQ(linesSessionValueOf(b, std::string(list) + ":FormName"), "EmbedLines_frm") << list;
  }
  EXPECT_EQ(linesAttribute(page.body, "BrowseINV_FOJ_update_b", "data-form"), "UpdateINV_FOJ");
  EXPECT_EQ(linesAttribute(page.body, "browseinv_foj_div", "data-embedded-list"), "browseinv_foj");
  // The refresh after a dialog saved (a partial request) keeps the embedding; the list
  // asked as a page of its own has its own forms again.
  auto refreshed = b.part("/browseinv_foj_refresh", {{"BrowseINV_FOJ_sort", "-2"}});
  EXPECT_EQ(refreshed.body.find("<form"), std::string::npos);
  EXPECT_TRUE(linesHold(refreshed.body, "data-embedded=\"1\""));
  auto own = b.get("/BrowseINV_FOJ");
  EXPECT_TRUE(linesHold(own.body, "<form method=\"get\" action=\"UpdateINV_FOJ\""));
  EXPECT_EQ(linesSessionValueOf(b, "BrowseINV_FOJ:NoForm"), "0");
}

// Two tabs of one session: a new booking in one, a stored job viewed in the other. The
// legs and containers added in the first tab are the new booking's, whatever the other
// tab opened since; the lists inside the booking form carry that form into their dialogs.
TEST_F(BookingLinesHttpTest, LinesBelongToTheBookingFormTheyAreOpenedFromNotToTheLastJobViewed) {
  Browser b = clerk();
  auto bookingTab = b.get("/UpdateINV?Insert_btn=Insert");
  ASSERT_EQ(bookingTab.status, 200);
  const std::string booking = linesFormOf(bookingTab.body);
  const std::string number = linesInputValue(bookingTab.body, "INV:JOB_NO");
  ASSERT_EQ(number, "100001");
  // The embedded lists and their record buttons carry the booking form's instance.
  for (const char* list : {"BrowseINV_FOJ", "BrowseINV_CONT"})
    EXPECT_EQ(linesAttribute(bookingTab.body, std::string(list) + "_update_b", "data-carry"),
              "LinesOfForm=" + booking)
        << list;
  // The other tab views job 100007 of the account.
  linesSql(
      "INSERT INTO inv (JOB_NO, CLIENT_CODE, JOB_SOURCE, TO_ACTION, REFERENCE) VALUES (100007, 'HT1', "
      "'Local', "
      "'D', 'VIEWED')");
  auto viewTab = b.get("/UpdateINV?View_btn=View&INV%3AJOB_NO=100007");
  ASSERT_TRUE(linesHold(viewTab.body, "VIEWED"));
  // Back in the booking tab: a leg and a container, as its dialogs post them.
  b.get(from(booking, "/UpdateINV_FOJ?Insert_btn=Insert&_popup_=1"));
  auto leg = b.post("/UpdateINV_FOJ", {{"FOJ:TO_LOC", "SOUTH BANK"},
                                       {"FOJ:TO_ACTION", "D"},
                                       {"_popup_", "1"},
                                       {"LinesOfForm", booking},
                                       {"save_btn", "1"}});
  ASSERT_TRUE(linesHold(leg.body, "vok-popup-done")) << leg.body.substr(0, 600);
  b.get(from(booking, "/UpdateINV_CONT?Insert_btn=Insert&_popup_=1"));
  auto box = b.post("/UpdateINV_CONT", {{"CONT:CONTAINER_NO", "NEW-BOX"},
                                        {"CONT:IMP_EXP", "IMP"},
                                        {"_popup_", "1"},
                                        {"LinesOfForm", booking},
                                        {"save_btn", "1"}});
  ASSERT_TRUE(linesHold(box.body, "vok-popup-done")) << box.body.substr(0, 600);
  EXPECT_EQ(linesValue("SELECT GROUP_CONCAT(JOB_NO) FROM inv_foj"), number);
  EXPECT_EQ(linesValue("SELECT GROUP_CONCAT(JOB_NO) FROM inv_cont"), number);
  EXPECT_EQ(linesLegCount(100007), "0");
  // The list refreshed in the booking tab shows them; the viewed job's shows none.
  EXPECT_EQ(linesRowIds(b.part("/browseinv_foj_refresh", {{"LinesOfForm", booking}}).body).size(), 1u);
  EXPECT_TRUE(linesRowIds(b.part("/browseinv_foj_refresh", {{"LinesOfForm", linesFormOf(viewTab.body)}}).body)
                  .empty());
}

// A booking cancelled with two legs and two containers leaves none of them: the next
// booking, of another account, takes the number back with no lines under it.
TEST_F(BookingLinesHttpTest, ACancelledBookingLeavesNoneOfItsLinesToTheNextBookingOfTheNumber) {
  Browser b = clerk();
  auto page = b.get("/UpdateINV?Insert_btn=Insert");
  const std::string booking = linesFormOf(page.body);
  const std::string number = linesInputValue(page.body, "INV:JOB_NO");
  ASSERT_EQ(number, "100001");
  for (const char* suburb : {"NORTH SIDE", "SOUTH BANK"}) {
    b.get(from(booking, "/UpdateINV_FOJ?Insert_btn=Insert&_popup_=1"));
    ASSERT_TRUE(linesHold(
        b.post("/UpdateINV_FOJ",
               {{"FOJ:TO_LOC", suburb}, {"FOJ:TO_ACTION", "D"}, {"_popup_", "1"}, {"save_btn", "1"}})
            .body,
        "vok-popup-done"));
  }
  for (const char* container : {"BOX-A", "BOX-B"}) {
    b.get(from(booking, "/UpdateINV_CONT?Insert_btn=Insert&_popup_=1"));
    ASSERT_TRUE(linesHold(
        b.post(
             "/UpdateINV_CONT",
             {{"CONT:CONTAINER_NO", container}, {"CONT:IMP_EXP", "IMP"}, {"_popup_", "1"}, {"save_btn", "1"}})
            .body,
        "vok-popup-done"));
  }
  ASSERT_EQ(linesLegCount(100001), "2");
  ASSERT_EQ(linesValue("SELECT COUNT(*) FROM inv_cont WHERE JOB_NO = 100001"), "2");
  auto cancelled = b.post("/UpdateINV", {{"cancel_btn", "1"}, {"FormState", booking}});
  EXPECT_EQ(cancelled.status, 303);
  EXPECT_EQ(linesValue("SELECT GROUP_CONCAT(UNUSED_NUMBER) FROM unused_num_pool"), "100001");
  EXPECT_EQ(linesLegCount(100001), "0");
  EXPECT_EQ(linesValue("SELECT COUNT(*) FROM inv_cont WHERE JOB_NO = 100001"), "0");
  // Another account's clerk opens the next booking: the number, and nothing under it.
  Browser other = clerk("other", "OTC");
  auto next = other.get("/UpdateINV?Insert_btn=Insert");
  EXPECT_EQ(linesInputValue(next.body, "INV:JOB_NO"), "100001");
  const std::string nextForm = linesFormOf(next.body);
  EXPECT_TRUE(linesRowIds(other.get(from(nextForm, "/BrowseINV_FOJ")).body).empty());
  EXPECT_TRUE(linesRowIds(other.get(from(nextForm, "/BrowseINV_CONT")).body).empty());
  EXPECT_FALSE(linesHold(next.body, "BOX-A") || linesHold(next.body, "SOUTH BANK"));
}

// Lines are added, changed and deleted only while the job's stage takes them: never on a
// job despatched, picked up, delivered, in accounts or billed (its lines stay as they are).
TEST_F(BookingLinesHttpTest, ALineOfAJobPastItsBookingIsNeitherAddedChangedNorDeleted) {
  struct Stage {
    long long job;
    const char* office;  // what the office did with the job
    const char* refusal;
  } stages[] = {
      {700, "DATE_DESPATCHED = CURDATE()",
       "This job has been allocated to a driver: it can no longer be changed here."},
      {701, "DATE_PICKED_UP = CURDATE()", "This job has been picked up: it can no longer be changed here."},
      {702, "DATE_DELIVERED = CURDATE(), AGENT_CODE = 'AGT1'",
       "The delivery of this job has been recorded already and cannot be changed here."},
      {703, "STATUS = 'A'", "The job has been moved to accounts: it can no longer be changed here."},
      {704, "DATE_BILLED = CURDATE(), INVOICE_BILLED = 9",
       "The job has been billed: it can no longer be changed."},
      {705, "STATUS = 'B'", "The job has been billed: it can no longer be changed."},
  };
  Browser b = clerk();
  for (const auto& s : stages) {
    const long long leg = addLinesLeg(s.job, 3, "NORTH SIDE", "Before");
    const long long box = addLinesContainer(s.job, 1, "BOX-BEFORE");
    const std::string form = openJobForm(b, s.job);
    // Opened while booked, written after the office moved the job on.
    b.get(from(form, "/UpdateINV_FOJ?Insert_btn=Insert&_popup_=1"));
    const std::string insertForm = b.form;
    b.get(from(form, "/UpdateINV_FOJ?Change_btn=Change&FOJ%3AID=" + std::to_string(leg) + "&_popup_=1"));
    const std::string changeForm = b.form;
    linesSql("UPDATE inv SET " + std::string(s.office) + " WHERE JOB_NO = ?", {s.job});
    auto added = b.post("/UpdateINV_FOJ", {{"FOJ:TO_LOC", "SOUTH BANK"},
                                           {"FOJ:TO_ACTION", "D"},
                                           {"_popup_", "1"},
                                           {"FormState", insertForm},
                                           {"save_btn", "1"}});
    EXPECT_TRUE(linesHold(added.body, web::escapeHtml(s.refusal))) << s.job << added.body.substr(0, 500);
    auto changed =
        b.post("/UpdateINV_FOJ",
               {{"FOJ:TO_DET1", "After"}, {"_popup_", "1"}, {"FormState", changeForm}, {"save_btn", "1"}});
    EXPECT_TRUE(linesHold(changed.body, web::escapeHtml(s.refusal))) << s.job << changed.body.substr(0, 500);
    auto deleted = b.post("/UpdateINV_CONT", {{"Delete_btn", "Delete"},
                                              {"CONT:ID", std::to_string(box)},
                                              {"_popup_", "1"},
                                              {"LinesOfForm", form}});
    EXPECT_TRUE(linesHold(deleted.body, web::escapeHtml(s.refusal))) << s.job << deleted.body.substr(0, 500);
    EXPECT_EQ(linesValue("SELECT GROUP_CONCAT(TO_DET1) FROM inv_foj WHERE JOB_NO = ?", {s.job}), "Before")
        << s.job;
    EXPECT_EQ(linesValue("SELECT GROUP_CONCAT(CONTAINER_NO) FROM inv_cont WHERE JOB_NO = ?", {s.job}),
              "BOX-BEFORE")
        << s.job;
  }
}

}  // namespace
