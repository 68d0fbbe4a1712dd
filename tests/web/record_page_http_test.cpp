// The web record page over real HTTP on loopback against the real database: a page over
// the address table declared by its record's members. Each drawn form carries its own
// instance, so two forms open in two tabs of one session each save their own row; an
// instance id of nobody, of another session or one already saved is refused; one form
// posted twice at once saves once; a save writes only the columns typed differently over
// the row it opened; text a field cannot hold is refused with the field's message; and a
// page needs a login unless it says otherwise.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "dictionary/reads/pudeladdr.h"
#include "platform/db/statement.h"
#include "platform/web/html.h"
#include "platform/web/portal_server.h"
#include "platform/web/record_page.h"
#include "tests/support/dictionary_db.h"
#include "tests/web/browser.h"

using namespace vok;
using dict::PUDELADDR_Record;
using test::Browser;

static auto* const recordPageHttpTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webrecord"));

namespace {

// A page sets its save hooks typed, through RecordPage: the record source's untyped hooks
// are the engine's own, out of a page's reach.
template <typename Source>
concept UpdateHooksSettable = requires(Source& s) {
  s.beforeUpdate = nullptr;
}
|| requires(Source& s) { s.afterUpdate = nullptr; };
template <typename Source>
concept RowHooksSettable = requires(Source& s) {
  s.beforeInsert = nullptr;
}
|| requires(Source& s) { s.insert = nullptr; }
|| requires(Source& s) { s.beforeDelete = nullptr; }
|| requires(Source& s) { s.afterDelete = nullptr; }
|| requires(Source& s) { s.owned = nullptr; };
static_assert(!UpdateHooksSettable<web::RecordSource> && !RowHooksSettable<web::RecordSource>);

void recordSql(const std::string& statement, const std::vector<db::Param>& params = {}) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute(statement, params)) << c.lastError().describe();
}

std::string recordOne(const std::string& query, const std::vector<db::Param>& params = {}) {
  db::Statement st;
  EXPECT_TRUE(st.run(query, params)) << query;
  return st.fetch() ? st.text(1).value_or("") : std::string("<none>");
}

bool pageHas(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The form instance a page carries.
std::string formIdOf(const std::string& page) {
  static const std::regex re("name=\"FormState\" value=\"([0-9a-f]+)\"");
  std::smatch m;
  return std::regex_search(page, m, re) ? std::string(m[1]) : std::string();
}

std::string account(web::RequestContext& ctx) {
  return ctx.loggedIn() ? ctx.sessionValue("CurrentAccount") : "";
}

std::shared_ptr<const web::FormDecl> addressPage() {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "UpdateAddress";
  f->heading = "Update Address";
  f->nextPage = "UpdateAddress";
  web::RecordPage<PUDELADDR_Record> page(*f, ACCESS_PUDELADDR, PUDELADDR);
  page.key(&PUDELADDR_Record::REC_ID, PUDELADDR_Record::REC_ID_KEY);
  page.owned([](web::RequestContext& ctx, const PUDELADDR_Record& row) {
    return row.CLIENT_CODE.clip() == account(ctx);
  });
  page.beforeInsert([](web::RequestContext& ctx, web::FormCall&, PUDELADDR_Record& row) {
    row.CLIENT_CODE = account(ctx);
  });
  web::FormField code = page.field(&PUDELADDR_Record::CODE, "Address Code");
  code.required = true;
  f->tabs = {{"Address Details",
              {page.shown(&PUDELADDR_Record::REC_ID, "Rec.ID"), code,
               page.field(&PUDELADDR_Record::LOC, "Suburb/Town"),
               page.field(&PUDELADDR_Record::DET1, "Company Name"),
               page.field(&PUDELADDR_Record::DET2, "Address 1")}}};
  return f;
}

// The same table with a field as a checkbox (ticked "Y", unticked "N") and one with a
// calendar beside it.
std::shared_ptr<const web::FormDecl> flaggedAddressPage() {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "FlagAddress";
  f->nextPage = "FlagAddress";
  web::RecordPage<PUDELADDR_Record> page(*f, ACCESS_PUDELADDR, PUDELADDR);
  page.key(&PUDELADDR_Record::REC_ID, PUDELADDR_Record::REC_ID_KEY);
  page.owned([](web::RequestContext& ctx, const PUDELADDR_Record& row) {
    return row.CLIENT_CODE.clip() == account(ctx);
  });
  web::FormField day = page.field(&PUDELADDR_Record::DET3, "Day");
  day.datePicker = true;
  f->tabs = {{"Flag",
              {page.field(&PUDELADDR_Record::DET1, "Company Name"), day,
               page.checkbox(&PUDELADDR_Record::DET4, "Closed", "Y", "N")}}};
  return f;
}

// What the hooks of the page with files saw (one request at a time in these tests).
struct FilesSeen {
  std::vector<std::string> uploads;  // "field:name:size"
  std::vector<std::string> refused;
  std::vector<std::string> cancelled;  // the instance's code at each cancel
};
FilesSeen& filesSeen() {
  static FilesSeen seen;
  return seen;
}

// A page with file inputs in a tab that only a session with "Files" Y has, a typed code
// put in capitals before the checks, and a cancel that sees the form's instance.
std::shared_ptr<const web::FormDecl> filesPage() {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "UpdateFiles";
  f->nextPage = "UpdateFiles";
  f->cancelButton = true;
  web::RecordPage<PUDELADDR_Record> page(*f, ACCESS_PUDELADDR, PUDELADDR);
  page.key(&PUDELADDR_Record::REC_ID, PUDELADDR_Record::REC_ID_KEY);
  page.owned([](web::RequestContext& ctx, const PUDELADDR_Record& row) {
    return row.CLIENT_CODE.clip() == account(ctx);
  });
  page.beforeInsert([](web::RequestContext& ctx, web::FormCall&, PUDELADDR_Record& row) {
    row.CLIENT_CODE = account(ctx);
  });
  web::FormField file{"UPLOAD", "Upload file", "", web::FieldKind::File, 250};
  f->tabs = {
      {"Address", {page.field(&PUDELADDR_Record::CODE, "Address Code")}},
      {"Documents",
       {file, page.field(&PUDELADDR_Record::DET1, "Company Name")},
       {},
       [](web::RequestContext& ctx, const web::FormCall&) { return ctx.sessionValue("Files") == "Y"; }}};
  f->prime = [](web::RequestContext&, web::FormCall& call) { call.set(&PUDELADDR_Record::CODE, "PRIMED"); };
  f->taken = [](web::RequestContext&, web::FormCall& call) {
    std::string code = call.text(&PUDELADDR_Record::CODE);
    for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    call.set(&PUDELADDR_Record::CODE, code);
  };
  f->saved = [](web::RequestContext& ctx, web::FormCall&) {
    for (const auto& u : ctx.uploads)
      filesSeen().uploads.push_back(u.field + ":" + u.fileName + ":" + std::to_string(u.content.size()));
    filesSeen().refused = ctx.refusedUploads;
  };
  f->cancelled = [](web::RequestContext&, web::FormCall& call) {
    filesSeen().cancelled.push_back(call.text(&PUDELADDR_Record::CODE));
  };
  return f;
}

// A check held open until the test lets it go: two checks of one form in flight at once.
struct HeldCheck {
  std::mutex m;
  std::condition_variable cv;
  bool entered = false;
  bool released = false;
  void enterAndWait() {
    std::unique_lock lock(m);
    entered = true;
    cv.notify_all();
    cv.wait_for(lock, std::chrono::seconds(10), [this] { return released; });
  }
  bool waitEntered() {
    std::unique_lock lock(m);
    return cv.wait_for(lock, std::chrono::seconds(10), [this] { return entered; });
  }
  void release() {
    std::lock_guard lock(m);
    released = true;
    cv.notify_all();
  }
};
HeldCheck& heldCheck() {
  static HeldCheck held;
  return held;
}

// The address table with a company name whose check "Slow Co" holds open, a third line
// kept as a padded twenty characters, and two fields that must be filled.
std::shared_ptr<const web::FormDecl> slowAddressPage() {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "SlowAddress";
  f->nextPage = "SlowAddress";
  web::RecordPage<PUDELADDR_Record> page(*f, ACCESS_PUDELADDR, PUDELADDR);
  page.key(&PUDELADDR_Record::REC_ID, PUDELADDR_Record::REC_ID_KEY);
  page.owned([](web::RequestContext& ctx, const PUDELADDR_Record& row) {
    return row.CLIENT_CODE.clip() == account(ctx);
  });
  page.beforeInsert([](web::RequestContext& ctx, web::FormCall&, PUDELADDR_Record& row) {
    row.CLIENT_CODE = account(ctx);
  });
  web::FormField company = page.field(&PUDELADDR_Record::DET1, "Company Name");
  company.onValue = [](web::RequestContext&, web::FormCall& call) {
    if (call.text(&PUDELADDR_Record::DET1) == "Slow Co") heldCheck().enterAndWait();
    return std::vector<std::string>{};
  };
  web::FormField code = page.field(&PUDELADDR_Record::CODE, "Address Code");
  code.required = true;
  web::FormField suburb = page.field(&PUDELADDR_Record::LOC, "Suburb/Town");
  suburb.required = true;
  f->tabs = {{"Address",
              {code, company, page.field(&PUDELADDR_Record::DET2, "Address 1"),
               page.field(&PUDELADDR_Record::DET3, "Address 2", "@s20"), suburb}}};
  return f;
}

class RecordPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    web::SiteSettings site;
    site.portal = "client";
    site.title = "Record pages";
    site.defaultPage = "UpdateAddress";
    site.loginPage = "TestLogin";
    site.threads = 8;
    site.maxUploadBytes = 100;
    web::Routes routes;
    // A login for the tests: the session works for the account the request names.
    web::PageRoute login;
    login.procedure = "TestLogin";
    login.names = {"testlogin"};
    login.wholePage = [](web::RequestContext& ctx) {
      if (ctx.hasValue("account")) {
        (void)ctx.logIn();
        ctx.setSessionValue("CurrentAccount", ctx.value("account"));
        ctx.setSessionValue("Files", ctx.value("files"));
      }
      ctx.raw("<body data-token=\"" + ctx.token() + "\">login</body>");
    };
    routes.addPage(login);
    web::FormEngine::add(routes, addressPage(), {"UpdateAddress"});
    web::FormEngine::add(routes, flaggedAddressPage(), {"FlagAddress"});
    web::FormEngine::add(routes, filesPage(), {"UpdateFiles"});
    web::FormEngine::add(routes, slowAddressPage(), {"SlowAddress"});
    server_ = std::make_unique<web::PortalServer>(site, std::move(routes));
    ASSERT_TRUE(server_->start()) << server_->problem();
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override { test::emptyTables({"PUDELADDR", "WEBSESSION", "WEBFORM"}); }

  Browser loggedIn(const char* account) {
    Browser b(server_->port(), server_->site().cookieName());
    b.get(std::string("/TestLogin?account=") + account);
    return b;
  }

  static long long addAddress(const char* client, const char* code, const char* company) {
    PUDELADDR = {};
    PUDELADDR.CLIENT_CODE = client;
    PUDELADDR.CODE = code;
    PUDELADDR.DET1 = company;
    PUDELADDR.DET2 = "1 First St";
    EXPECT_EQ(ACCESS_PUDELADDR.insert(), 0) << ACCESS_PUDELADDR.errorText();
    return PUDELADDR.REC_ID;
  }

  static std::string company(long long id) {
    return recordOne("SELECT CONCAT(CODE, '|', DET1, '|', DET2) FROM pudeladdr WHERE REC_ID = ?", {id});
  }

  static std::unique_ptr<web::PortalServer> server_;
};

std::unique_ptr<web::PortalServer> RecordPageTest::server_;

TEST_F(RecordPageTest, TwoFormsOpenInOneSessionEachSaveTheirOwnRowAndOnlyWhatWasTyped) {
  const long long a = addAddress("B10", "HOME", "Acme Depot");
  const long long b = addAddress("B10", "WORK", "Acme Works");
  Browser ann = loggedIn("B10");
  // Two tabs: the first opens address a, the second address b; the first then saves.
  const std::string tabA =
      formIdOf(ann.get("/UpdateAddress?Change_btn=1&PUD:REC_ID=" + std::to_string(a)).body);
  const std::string tabB =
      formIdOf(ann.get("/UpdateAddress?Change_btn=1&PUD:REC_ID=" + std::to_string(b)).body);
  ASSERT_FALSE(tabA.empty());
  ASSERT_FALSE(tabB.empty());
  ASSERT_NE(tabA, tabB);
  // Meanwhile another user changes a column the form does not change.
  recordSql("UPDATE pudeladdr SET DET2 = 'moved by the office' WHERE REC_ID = ?", {a});
  auto savedA = ann.post("/UpdateAddress", {{"FormState", tabA},
                                            {"PUD:CODE", "HOME"},
                                            {"PUD:LOC", ""},
                                            {"PUD:DET1", "Typed for A"},
                                            {"PUD:DET2", "1 First St"},
                                            {"save_btn", "1"}});
  EXPECT_EQ(savedA.status, 303) << savedA.body.substr(0, 2000);
  auto savedB = ann.post("/UpdateAddress", {{"FormState", tabB},
                                            {"PUD:CODE", "WORK"},
                                            {"PUD:LOC", ""},
                                            {"PUD:DET1", "Typed for B"},
                                            {"PUD:DET2", "1 First St"},
                                            {"save_btn", "1"}});
  EXPECT_EQ(savedB.status, 303) << savedB.body.substr(0, 2000);
  EXPECT_EQ(company(a), "HOME|Typed for A|moved by the office");
  EXPECT_EQ(company(b), "WORK|Typed for B|1 First St");
  // A form that changes a column another user changed meanwhile is refused.
  const std::string again =
      formIdOf(ann.get("/UpdateAddress?Change_btn=1&PUD:REC_ID=" + std::to_string(b)).body);
  recordSql("UPDATE pudeladdr SET DET1 = 'office' WHERE REC_ID = ?", {b});
  auto clash =
      ann.post("/UpdateAddress",
               {{"FormState", again}, {"PUD:CODE", "WORK"}, {"PUD:DET1", "mine"}, {"save_btn", "1"}});
  EXPECT_EQ(clash.status, 200);
  EXPECT_TRUE(pageHas(clash.body, "changed by another user")) << clash.body.substr(0, 2000);
  EXPECT_EQ(company(b), "WORK|office|1 First St");
}

TEST_F(RecordPageTest, ACheckboxStoresItsTickedOrUntickedValueAndADateEntryHasItsCalendar) {
  const long long a = addAddress("B10", "HOME", "Acme Depot");
  Browser ann = loggedIn("B10");
  const auto flag = [&] { return recordOne("SELECT DET4 FROM pudeladdr WHERE REC_ID = ?", {a}); };
  const auto open = [&] { return ann.get("/FlagAddress?Change_btn=1&PUD:REC_ID=" + std::to_string(a)); };
  // What a save posts for the box (none: the box was not ticked), and what is stored.
  struct Case {
    const char* posted;
    const char* stored;
    bool shownTicked;
  } cases[] = {{"Y", "Y", true}, {nullptr, "N", false}, {"Y", "Y", true}, {"X", "N", false}};
  for (const auto& c : cases) {
    auto page = open();
    ASSERT_NE(formIdOf(page.body), "") << page.body.substr(0, 2000);
    httplib::Params values{{"FormState", formIdOf(page.body)}, {"PUD:DET1", "Acme Depot"}, {"save_btn", "1"}};
    if (c.posted) values.emplace("PUD:DET4", c.posted);
    auto saved = ann.post("/FlagAddress", values);
    EXPECT_EQ(saved.status, 303) << saved.body.substr(0, 2000);
    EXPECT_EQ(flag(), c.stored) << (c.posted ? c.posted : "(none)");
    EXPECT_EQ(
        std::regex_search(open().body,
                          std::regex("<input type=\"checkbox\" name=\"PUD:DET4\"[^>]*value=\"Y\" checked")),
        c.shownTicked)
        << (c.posted ? c.posted : "(none)");
  }
  // The box as the page draws it, and the calendar beside the date entry (hidden until
  // the page script shows it).
  const std::string page = open().body;
  EXPECT_TRUE(std::regex_search(
      page, std::regex("<input type=\"checkbox\" name=\"PUD:DET4\" id=\"flagaddress_pud__det4\"")))
      << page.substr(0, 3000);
  EXPECT_TRUE(pageHas(page,
                      "<input type=\"date\" class=\"vok-datepick\" hidden tabindex=\"-1\" "
                      "data-date-for=\"flagaddress_pud__det3\""));
  EXPECT_FALSE(pageHas(page, "data-date-for=\"flagaddress_pud__det1\""));
}

TEST_F(RecordPageTest, AFormIdOfNobodyOfAnotherSessionOrAlreadySavedIsRefused) {
  const long long a = addAddress("B10", "HOME", "Acme Depot");
  Browser ann = loggedIn("B10");
  Browser eve = loggedIn("B10");  // the same account, another session
  const std::string form =
      formIdOf(ann.get("/UpdateAddress?Change_btn=1&PUD:REC_ID=" + std::to_string(a)).body);
  ASSERT_FALSE(form.empty());
  struct Case {
    Browser* who;
    std::string id;
    int status;
  } cases[] = {
      {&ann, std::string(64, 'a'), 403},  // made up
      {&ann, "", 403},                    // none: the session's latest form is no source
      {&ann, form.substr(0, 63), 403},    // not an id
      {&eve, form, 403},                  // another session's form
  };
  for (const auto& k : cases) {
    auto r =
        k.who->post("/UpdateAddress",
                    {{"FormState", k.id}, {"PUD:CODE", "HOME"}, {"PUD:DET1", "forged"}, {"save_btn", "1"}});
    EXPECT_EQ(r.status, k.status) << k.id;
    EXPECT_TRUE(pageHas(r.body, "no longer open")) << k.id;
  }
  EXPECT_EQ(company(a), "HOME|Acme Depot|1 First St");
  auto saved =
      ann.post("/UpdateAddress",
               {{"FormState", form}, {"PUD:CODE", "HOME"}, {"PUD:DET1", "saved"}, {"save_btn", "1"}});
  EXPECT_EQ(saved.status, 303);
  recordSql("UPDATE pudeladdr SET DET1 = 'office' WHERE REC_ID = ?", {a});
  // The same form sent again (a replay, the back button) writes nothing.
  auto replay =
      ann.post("/UpdateAddress",
               {{"FormState", form}, {"PUD:CODE", "HOME"}, {"PUD:DET1", "replayed"}, {"save_btn", "1"}});
  EXPECT_EQ(replay.status, 409);
  EXPECT_TRUE(pageHas(replay.body, "saved already"));
  EXPECT_EQ(company(a), "HOME|office|1 First St");
  // Another account's row is never opened.
  const long long other = addAddress("Z99", "SECRET", "Other Co");
  auto page = ann.get("/UpdateAddress?Change_btn=1&PUD:REC_ID=" + std::to_string(other));
  EXPECT_TRUE(pageHas(page.body, "Record not found"));
  EXPECT_FALSE(pageHas(page.body, "Other Co"));
  EXPECT_TRUE(formIdOf(page.body).empty());
}

TEST_F(RecordPageTest, OneNewFormPostedTwiceAtOnceSavesOnce) {
  Browser ann = loggedIn("B10");
  for (int trial = 0; trial < 5; ++trial) {
    const std::string form = formIdOf(ann.get("/UpdateAddress?Insert_btn=1").body);
    ASSERT_FALSE(form.empty());
    const std::string code = "C" + std::to_string(trial);
    std::vector<int> statuses(2);
    std::vector<std::thread> clicks;
    for (int i = 0; i < 2; ++i)
      clicks.emplace_back([&, i] {
        Browser same(server_->port(), server_->site().cookieName());  // the same cookie and token
        same.cookie = ann.cookie;
        same.token = ann.token;
        statuses[static_cast<std::size_t>(i)] =
            same.post("/UpdateAddress",
                      {{"FormState", form}, {"PUD:CODE", code}, {"PUD:DET1", "Twice"}, {"save_btn", "1"}})
                .status;
      });
    for (auto& t : clicks) t.join();
    EXPECT_EQ(recordOne("SELECT COUNT(*) FROM pudeladdr WHERE CODE = ?", {code}), "1") << trial;
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<int>{303, 409})) << trial;
  }
  EXPECT_EQ(recordOne("SELECT COUNT(*) FROM pudeladdr WHERE CLIENT_CODE = 'B10'"), "5");
}

TEST_F(RecordPageTest, TextAFieldCannotHoldIsRefusedWithTheFieldsMessage) {
  Browser ann = loggedIn("B10");
  struct Case {
    std::string company;
    const char* message;
  } cases[] = {
      {std::string(31, 'x'), "Company Name holds at most 30 characters."},
      {"Bad \xff\xfe bytes", "Company Name cannot take these characters"},
      {"Tab\x01", "Company Name cannot take control characters"},
  };
  for (const auto& k : cases) {
    const std::string form = formIdOf(ann.get("/UpdateAddress?Insert_btn=1").body);
    auto r = ann.post("/UpdateAddress",
                      {{"FormState", form}, {"PUD:CODE", "X"}, {"PUD:DET1", k.company}, {"save_btn", "1"}});
    EXPECT_EQ(r.status, 200) << k.message;
    EXPECT_TRUE(pageHas(r.body, web::escapeHtml(k.message))) << k.message << "\n" << r.body.substr(0, 3000);
    // The form comes back with its instance, and a good value then saves.
    EXPECT_EQ(formIdOf(r.body), form);
  }
  EXPECT_EQ(recordOne("SELECT COUNT(*) FROM pudeladdr"), "0");
}

TEST_F(RecordPageTest, TheFocusGoesToTheFirstFieldOneCanTypeIn) {
  Browser ann = loggedIn("B10");
  const auto focused = [](const std::string& page, const std::string& id) {
    return std::regex_search(page, std::regex("id=\"" + id + "\"[^>]*data-focus=\"1\""));
  };
  auto page = ann.get("/UpdateAddress?Insert_btn=1");
  EXPECT_FALSE(focused(page.body, "updateaddress_pud__rec_id"));  // read-only
  EXPECT_TRUE(focused(page.body, "updateaddress_pud__code")) << page.body.substr(0, 3000);
}

TEST_F(RecordPageTest, APageNeedsALoginUnlessItSaysOtherwise) {
  addAddress("B10", "HOME", "Acme Depot");
  Browser nobody(server_->port(), server_->site().cookieName());
  auto page = nobody.get("/UpdateAddress?Insert_btn=1");
  EXPECT_EQ(page.status, 200);
  EXPECT_TRUE(formIdOf(page.body).empty());
  EXPECT_EQ(recordOne("SELECT COUNT(*) FROM webform"), "0");
}

}  // namespace

namespace {

TEST_F(RecordPageTest, FilesTravelWithAMultipartPostAndATabThatIsNotThereIsNeitherDrawnNorTaken) {
  filesSeen() = {};
  Browser b(server_->port(), server_->site().cookieName());
  b.get("/TestLogin?account=HT1&files=Y");
  auto page = b.get("/UpdateFiles");
  EXPECT_TRUE(pageHas(page.body, "enctype=\"multipart/form-data\""));
  EXPECT_TRUE(pageHas(page.body, "<input type=\"file\" name=\"UPLOAD\""));
  EXPECT_TRUE(pageHas(page.body, "<legend>Documents</legend>"));
  httplib::Client c("127.0.0.1", server_->port());
  httplib::MultipartFormDataItems items{{"_token", b.token, "", ""},
                                        {"FormState", formIdOf(page.body), "", ""},
                                        {"PUD:CODE", "abc", "", ""},
                                        {"PUD:DET1", "Typed Co", "", ""},
                                        {"save_btn", "1", "", ""},
                                        {"UPLOAD", "hello", "..\\a/b\\c.txt", "text/plain"},
                                        {"UPLOAD", std::string(101, 'x'), "big.bin", "text/plain"}};
  auto r = c.Post("/UpdateFiles", {{"Cookie", server_->site().cookieName() + "=" + b.cookie}}, items);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 303) << r->body;
  EXPECT_EQ(filesSeen().uploads, std::vector<std::string>{"UPLOAD:c.txt:5"});
  EXPECT_EQ(filesSeen().refused, std::vector<std::string>{"big.bin"});
  EXPECT_EQ(recordOne("SELECT CONCAT(CODE, '|', DET1) FROM pudeladdr WHERE CLIENT_CODE = 'HT1'"),
            "ABC|Typed Co");

  // Without the tab: not drawn, and what a post names for its fields is not taken.
  Browser plain = loggedIn("HT2");
  auto without = plain.get("/UpdateFiles");
  EXPECT_FALSE(pageHas(without.body, "<legend>Documents</legend>"));
  EXPECT_EQ(
      plain.post("/UpdateFiles", {{"PUD:CODE", "def"}, {"PUD:DET1", "Forged Co"}, {"save_btn", "1"}}).status,
      303);
  EXPECT_EQ(recordOne("SELECT CONCAT(CODE, '|', DET1) FROM pudeladdr WHERE CLIENT_CODE = 'HT2'"), "DEF|");

  // Cancel runs with the page's instance and closes it: its save then writes nothing.
  plain.get("/UpdateFiles");
  plain.post("/UpdateFiles", {{"cancel_btn", "1"}});
  EXPECT_EQ(filesSeen().cancelled, std::vector<std::string>{"PRIMED"});
  auto late = plain.post("/UpdateFiles", {{"PUD:CODE", "late"}, {"save_btn", "1"}});
  EXPECT_EQ(late.status, 409);
  EXPECT_EQ(recordOne("SELECT COUNT(*) FROM pudeladdr WHERE CODE = 'LATE'"), "0");
}

}  // namespace

namespace {

TEST_F(RecordPageTest, TwoValueRequestsInFlightKeepBothFields) {
  Browser ann = loggedIn("B10");
  const std::string form = formIdOf(ann.get("/SlowAddress?Insert_btn=1").body);
  ASSERT_FALSE(form.empty());
  // The company's check is held open after it read the form; the address line's check
  // runs to its end meanwhile; then the company's ends.
  heldCheck().entered = heldCheck().released = false;
  auto slow = std::async(std::launch::async, [&] {
    Browser same(server_->port(), server_->site().cookieName());
    same.cookie = ann.cookie;
    same.token = ann.token;
    return same
        .part("/slowaddress_pud__det1_value", {{"event", "1"}, {"Value", "Slow Co"}, {"FormState", form}})
        .status;
  });
  ASSERT_TRUE(heldCheck().waitEntered());
  EXPECT_EQ(ann.part("/slowaddress_pud__det2_value",
                     {{"event", "1"}, {"Value", "2 Second St"}, {"FormState", form}})
                .status,
            200);
  heldCheck().release();
  EXPECT_EQ(slow.get(), 200);
  // Both typed values are the form's: a save that posts neither writes both.
  auto saved = ann.post(
      "/SlowAddress", {{"FormState", form}, {"PUD:CODE", "BOTH"}, {"PUD:LOC", "MASCOT"}, {"save_btn", "1"}});
  EXPECT_EQ(saved.status, 303) << saved.body.substr(0, 3000);
  EXPECT_EQ(recordOne("SELECT CONCAT(CODE, '|', DET1, '|', DET2) FROM pudeladdr WHERE CLIENT_CODE = 'B10'"),
            "BOTH|Slow Co|2 Second St");
}

TEST_F(RecordPageTest, NoInputArrivesHoldingPaddingOfItsColumn) {
  const long long a = addAddress("B10", "HOME", "Acme Depot");
  Browser ann = loggedIn("B10");
  const auto input = [](const std::string& page, const std::string& name) {
    static const std::regex valueRe("value=\"([^\"]*)\"");
    const auto at = page.find("name=\"" + name + "\"");
    std::smatch m;
    const std::string rest = at == std::string::npos ? std::string() : page.substr(at, 600);
    return std::regex_search(rest, m, valueRe) ? std::string(m[1]) : std::string("<none>");
  };
  // A new row and a row read: a blank third line (a twenty-character picture) is empty,
  // the company as typed without the column's trailing blanks.
  for (const std::string& path : {std::string("/SlowAddress?Insert_btn=1"),
                                  "/SlowAddress?Change_btn=1&PUD:REC_ID=" + std::to_string(a)}) {
    const std::string page = ann.get(path).body;
    EXPECT_EQ(input(page, "PUD:DET3"), "") << path;
    EXPECT_EQ(input(page, "PUD:DET2"), path.find("Change") != std::string::npos ? "1 First St" : "") << path;
  }
  const std::string changed = ann.get("/SlowAddress?Change_btn=1&PUD:REC_ID=" + std::to_string(a)).body;
  EXPECT_EQ(input(changed, "PUD:DET1"), "Acme Depot");
  // A value request's answer too.
  auto answer = ann.part("/slowaddress_pud__det3_value",
                         {{"event", "1"}, {"Value", "Level 2      "}, {"FormState", formIdOf(changed)}});
  EXPECT_EQ(input(answer.body, "PUD:DET3"), "Level 2") << answer.body;
}

TEST_F(RecordPageTest, ASaveShowsEveryErrorBesideItsFieldAndAboveTheFormAndKeepsWhatWasTyped) {
  Browser ann = loggedIn("B10");
  const std::string form = formIdOf(ann.get("/SlowAddress?Insert_btn=1").body);
  auto r = ann.post("/SlowAddress", {{"FormState", form},
                                     {"PUD:CODE", ""},
                                     {"PUD:DET1", std::string(31, 'x')},
                                     {"PUD:DET2", "Typed street"},
                                     {"PUD:LOC", ""},
                                     {"save_btn", "1"}});
  EXPECT_EQ(r.status, 200);
  const std::string& page = r.body;
  const auto top = page.find("<div id=\"vok-errors\"");
  ASSERT_NE(top, std::string::npos) << page.substr(0, 3000);
  ASSERT_LT(top, page.find("<form"));
  const std::string summary = page.substr(top, page.find("</div>", top) - top);
  const char* messages[] = {"Address Code Required", "Company Name holds at most 30 characters.",
                            "Suburb/Town Required"};
  EXPECT_TRUE(pageHas(summary, "Please correct these 3 things:")) << summary;
  std::size_t last = 0;
  for (const char* m : messages) {
    const auto at = summary.find(web::escapeHtml(m));
    EXPECT_NE(at, std::string::npos) << m << "\n" << summary;
    EXPECT_GT(at, last) << m;  // in the form's order
    last = at;
  }
  // Beside each field, in its comment.
  const std::pair<const char*, const char*> beside[] = {{"slowaddress_pud__code_comment_div", messages[0]},
                                                        {"slowaddress_pud__det1_comment_div", messages[1]},
                                                        {"slowaddress_pud__loc_comment_div", messages[2]}};
  for (const auto& [id, m] : beside) {
    const auto at = page.find(std::string("id=\"") + id + "\"");
    ASSERT_NE(at, std::string::npos) << id;
    const std::string cell = page.substr(at, page.find("</div>", at) - at);
    EXPECT_TRUE(pageHas(cell, web::escapeHtml(m))) << cell;
    EXPECT_TRUE(pageHas(cell, "nt-comment-error")) << cell;
  }
  // What was typed stays in its fields.
  EXPECT_TRUE(pageHas(page, "value=\"" + std::string(31, 'x') + "\"")) << page.substr(0, 3000);
  EXPECT_TRUE(pageHas(page, "value=\"Typed street\""));
  EXPECT_EQ(recordOne("SELECT COUNT(*) FROM pudeladdr"), "0");
  // Mended, it saves; the form that passes shows no list of errors.
  auto saved = ann.post("/SlowAddress", {{"FormState", form},
                                         {"PUD:CODE", "OK"},
                                         {"PUD:DET1", "Fine Co"},
                                         {"PUD:LOC", "MASCOT"},
                                         {"save_btn", "1"}});
  EXPECT_EQ(saved.status, 303);
  EXPECT_FALSE(pageHas(ann.get("/SlowAddress?Insert_btn=1").body, "vok-errors"));
}

}  // namespace
