// Lists inside another form and the record forms they open in dialogs, over real HTTP
// against the real database: a list in a form's tab writes no form element of its own
// (its record buttons carry their request for the page script) and stays so when the
// page script asks it again; the same list on its own page has its own forms; a record
// form's right is checked at every request; the step after a delete runs in the
// delete's transaction, and its refusal undoes the delete.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "dictionary/reads/pudeladdr.h"
#include "platform/db/statement.h"
#include "platform/web/list_engine.h"
#include "platform/web/portal_server.h"
#include "platform/web/record_page.h"
#include "tests/support/dictionary_db.h"
#include "tests/web/browser.h"

using namespace vok;
using dict::PUDELADDR_Record;
using test::Browser;

// The tests send requests to one portal running in the test process, then check both the HTML that
// comes back and the rows left in pudeladdr. The suite registers a guarded address form, a list
// over the same table that opens it, and a holder form whose tab names that list. The login page
// copies a right from its query into the session, and the guarded form reads it from there. Data
// in the rows decides the outcome of a delete: a DET2 of KEEP makes the step after it refuse.
static auto* const embeddedListHttpTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webembedded"));

namespace {

std::string embeddedOne(const std::string& query, const std::vector<db::Param>& params = {}) {
  db::Statement st;
  EXPECT_TRUE(st.run(query, params)) << query;
  return st.fetch() ? st.text(1).value_or("") : std::string("<none>");
}

bool embeddedHas(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Rows the delete step still saw of the deleted address (-1: it did not run).
std::atomic<int> seenAfterDelete{-1};

std::shared_ptr<const web::FormDecl> guardedAddressForm() {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "UpdateGuarded";
  f->heading = "Update Guarded";
  // Reads the session when it is called, so the answer follows the login that sent the request.
  // Any value but "Y", a missing one included, refuses.
  f->allowed = [](web::RequestContext& ctx) { return ctx.sessionValue("Right") == "Y"; };
  web::RecordPage<PUDELADDR_Record> page(*f, ACCESS_PUDELADDR, PUDELADDR);
  page.key(&PUDELADDR_Record::REC_ID, PUDELADDR_Record::REC_ID_KEY);
  page.afterDelete([](web::RequestContext&, web::FormCall& call, const PUDELADDR_Record& row) {
    seenAfterDelete = std::stoi(
        embeddedOne("SELECT COUNT(*) FROM pudeladdr WHERE REC_ID = ?", {static_cast<long long>(row.REC_ID)}));
    // Failing the call is what undoes the delete; the message is tied to the CODE field.
    if (row.DET2.clip() == "KEEP") call.fail(&PUDELADDR_Record::CODE, "This address is kept.");
  });
  f->tabs = {{"Address", {page.field(&PUDELADDR_Record::CODE, "Address Code")}}};
  return f;
}

std::shared_ptr<const web::ListDecl> guardedList() {
  auto l = std::make_shared<web::ListDecl>();
  l->procedure = "BrowseGuarded";
  l->table = "pudeladdr";
  // The name the key travels under in requests and in data-key, as in PUD:REC_ID=1; keyColumn
  // below is the same key as the database knows it.
  l->keyField = "PUD:REC_ID";
  l->keyColumn = "REC_ID";
  l->uniqueColumns = {"REC_ID"};
  web::ListColumn code;
  code.caption = "Code";
  code.field = "PUD:CODE";
  code.column = "CODE";
  code.sortNumber = 1;
  code.sortExpression = "UPPER(CODE)";
  l->columns = {code};
  l->defaultOrder = "REC_ID";
  // Has to match the procedure of guardedAddressForm, since the record buttons send their requests
  // to this page.
  l->formPage = "UpdateGuarded";
  l->insertText = "Insert";
  l->changeText = "Change";
  l->deleteText = "Delete";
  l->deleteQuestion = "Really delete this address?";
  return l;
}

// A memory form whose tab holds the list.
std::shared_ptr<const web::FormDecl> holderForm() {
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "Holder";
  // The tab has one field of its own, then a function that writes a placeholder comment. The name
  // after "Net:" is the list's procedure, and the list is drawn in its place, inside the holder's
  // form element.
  f->tabs = {{"Holder",
              {{"NOTE", "Note", "", web::FieldKind::Text, 10}},
              [](web::RequestContext& ctx, web::FormCall&) { ctx.write("<!-- Net:BrowseGuarded -->"); }}};
  return f;
}

class EmbeddedListTest : public ::testing::Test {
 protected:
  // One server serves the whole suite, so tests share its pages but not their data, which SetUp
  // puts back before each one.
  static void SetUpTestSuite() {
    web::SiteSettings site;
    site.portal = "client";
    site.title = "Embedded lists";
    site.defaultPage = "Holder";
    site.loginPage = "TestLogin";
    web::Routes routes;
    web::PageRoute login;
    login.procedure = "TestLogin";
    login.names = {"testlogin"};
    // Stands in for a real login: it logs the session in without a password and keeps the right
    // given in the query, so /TestLogin?right=N makes a session that the guarded form refuses.
    login.wholePage = [](web::RequestContext& ctx) {
      (void)ctx.logIn();
      ctx.setSessionValue("Right", ctx.value("right"));
      ctx.raw("<body data-token=\"" + ctx.token() + "\">login</body>");
    };
    routes.addPage(login);
    web::FormEngine::add(routes, guardedAddressForm(), {"updateguarded"});
    web::ListEngine::add(routes, guardedList(), {"browseguarded"});
    web::FormEngine::add(routes, holderForm(), {"holder"});
    // The routes are moved into the server, so every page has to be added before this.
    server_ = std::make_unique<web::PortalServer>(site, std::move(routes));
    ASSERT_TRUE(server_->start()) << server_->problem();
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    // Sessions and form state go as well as addresses, so no login or half-open form of an earlier
    // test reaches the next one.
    test::emptyTables({"PUDELADDR", "WEBSESSION", "WEBFORM"});
    auto& c = db::Connection::forThread();
    ASSERT_TRUE(
        c.execute("INSERT INTO pudeladdr (REC_ID, CLIENT_CODE, CODE, DET2) VALUES (1, 'A1', 'GONE', ''), "
                  "(2, 'A1', 'KEPT', 'KEEP')"));
  }

  // The right goes into the address unescaped, so pass plain letters only.
  Browser loggedIn(const char* right) {
    Browser b(server_->port(), server_->site().cookieName());
    b.get(std::string("/TestLogin?right=") + right);
    return b;
  }

  static std::unique_ptr<web::PortalServer> server_;
};

std::unique_ptr<web::PortalServer> EmbeddedListTest::server_;

TEST_F(EmbeddedListTest, AListInsideAFormWritesNoFormOfItsOwnAndItsButtonsCarryTheirRequest) {
  Browser b = loggedIn("Y");
  auto page = b.get("/Holder");
  const auto at = page.body.find("<form action=\"Holder\"");
  ASSERT_NE(at, std::string::npos) << page.body;
  // Starts five characters on, past the holder's own "<form", so that another "<form" found in
  // this text can only be a nested one. The text ends at the first "</form>", and a nested form
  // would have opened before that.
  const std::string inside = page.body.substr(at + 5, page.body.find("</form>", at) - at - 5);
  EXPECT_TRUE(embeddedHas(inside, "BrowseGuarded_tbl"));
  EXPECT_FALSE(embeddedHas(inside, "<form")) << "a form inside a form";
  EXPECT_TRUE(
      embeddedHas(inside,
                  "<div id=\"BrowseGuarded_update_b\" class=\"nt-button-bar\" data-embedded=\"1\" "
                  "data-list=\"browseguarded\" data-form=\"UpdateGuarded\" data-key=\"PUD:REC_ID\">"));
  for (const char* button :
       {"data-record=\"Insert_btn\"", "data-record=\"Change_btn\"",
        "data-record=\"Delete_btn\" value=\"Delete\" data-confirm=\"Really delete this address?\""})
    EXPECT_TRUE(embeddedHas(inside, button)) << button;
  EXPECT_TRUE(embeddedHas(inside, "data-embedded-list=\"browseguarded\""));
  // The page script's refresh keeps the embedding; the list on its own page has its forms.
  auto refreshed = b.part("/browseguarded_refresh", {{"BrowseGuarded_sort", "-1"}});
  // The request says nothing of being embedded; the server has to remember it from the page drawn
  // before.
  EXPECT_FALSE(embeddedHas(refreshed.body, "<form"));
  EXPECT_TRUE(embeddedHas(refreshed.body, "data-embedded=\"1\""));
  // Drawing the list on its own page also ends the remembered embedding, which the last refresh
  // below shows. The order of these requests therefore matters.
  auto own = b.get("/BrowseGuarded");
  EXPECT_TRUE(embeddedHas(own.body, "<form method=\"get\" action=\"UpdateGuarded\""));
  EXPECT_TRUE(embeddedHas(own.body, "data-confirm=\"Really delete this address?\""));
  EXPECT_FALSE(embeddedHas(b.part("/browseguarded_refresh", {}).body, "data-embedded=\"1\""));
}

TEST_F(EmbeddedListTest, AFormsRightIsCheckedAtEveryRequest) {
  Browser without = loggedIn("N");
  // Three ways in are tried without the right: opening the record, deleting it and sending a
  // single field's value. The count of 2 afterwards shows that the refused delete removed nothing.
  auto draw = without.get("/UpdateGuarded?Change_btn=Change&PUD%3AREC_ID=1&_popup_=1");
  EXPECT_EQ(draw.status, 403);
  EXPECT_FALSE(embeddedHas(draw.body, "GONE"));
  EXPECT_EQ(without.post("/UpdateGuarded", {{"Delete_btn", "Delete"}, {"PUD:REC_ID", "1"}}).status, 403);
  EXPECT_EQ(without.part("/updateguarded_pud__code_value", {{"event", "1"}, {"Value", "X"}}).status, 403);
  EXPECT_EQ(embeddedOne("SELECT COUNT(*) FROM pudeladdr"), "2");
  Browser with = loggedIn("Y");
  // The same request as the first refused one, now with the right, so the 403 above came from the
  // right and not from a bad address or key.
  auto open = with.get("/UpdateGuarded?Change_btn=Change&PUD%3AREC_ID=1&_popup_=1");
  EXPECT_EQ(open.status, 200);
  EXPECT_TRUE(embeddedHas(open.body, "GONE"));
}

TEST_F(EmbeddedListTest, TheStepAfterADeleteSeesTheRowGoneAndItsRefusalUndoesTheDelete) {
  Browser b = loggedIn("Y");
  // Back to -1 so that the 0 expected below proves the step ran in this test.
  seenAfterDelete = -1;
  auto gone = b.post("/UpdateGuarded", {{"Delete_btn", "Delete"}, {"PUD:REC_ID", "1"}, {"_popup_", "1"}});
  EXPECT_TRUE(embeddedHas(gone.body, "vok-popup-done"));
  EXPECT_EQ(seenAfterDelete, 0);
  EXPECT_EQ(embeddedOne("SELECT COUNT(*) FROM pudeladdr WHERE REC_ID = 1"), "0");
  auto kept = b.post("/UpdateGuarded", {{"Delete_btn", "Delete"}, {"PUD:REC_ID", "2"}, {"_popup_", "1"}});
  EXPECT_TRUE(embeddedHas(kept.body, "This address is kept."));
  // The refusal message alone would not prove the undo; the row still being there does.
  EXPECT_EQ(embeddedOne("SELECT COUNT(*) FROM pudeladdr WHERE REC_ID = 2"), "1");
}

}  // namespace
