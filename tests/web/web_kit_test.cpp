// The web kit's parts without a server: session values kept as text, tag expansion that
// never reaches into data, list orders, page names for redirects, and the login a request
// holds apart from the program's.
#include <gtest/gtest.h>

#include <thread>

#include "dictionary/library/glo.h"
#include "platform/base/session.h"
#include "platform/security/secwin_api.h"
#include "platform/web/form_engine.h"
#include "platform/web/list_engine.h"
#include "platform/web/named_values.h"
#include "platform/web/request_context.h"
#include "platform/web/routes.h"

using namespace vok::web;

namespace {

TEST(WebNamedValues, NamesIgnoreCaseAndAnyTextSurvivesTheStore) {
  NamedValues v;
  v.set("LoginName", "Ann");
  EXPECT_EQ(v.get("loginname"), "Ann");
  EXPECT_TRUE(v.has("LOGINNAME"));
  v.set("odd\tname", "line one\nline two\\ and a tab\t\r");
  v.set("empty", "");
  NamedValues back = NamedValues::parse(v.serialise());
  EXPECT_EQ(back.get("odd\tname"), "line one\nline two\\ and a tab\t\r");
  EXPECT_TRUE(back.has("empty"));
  EXPECT_EQ(back.get("LoginName"), "Ann");
  back.remove("LOGINNAME");
  EXPECT_FALSE(back.has("LoginName"));
}

class WebTemplate : public ::testing::Test {
 protected:
  WebTemplate() : ctx(site, routes, session) {
    routes.addTag("Greeting", [](RequestContext& c) { c.write("Hello <!-- Net:s:Name -->"); });
    routes.addTag("Loop", [](RequestContext& c) { c.write("<!-- Net:Loop -->"); });
  }
  SiteSettings site;
  Routes routes;
  WebSession session;
  RequestContext ctx;
};

TEST_F(WebTemplate, TagsOfTheTemplateExpandAndTagsInDataStayText) {
  ctx.setSessionValue("Name", "<!-- Net:Greeting --><b>");
  ctx.setSessionValue("Secret", "s3");
  ctx.write("[<!-- Net:Greeting -->|<!-- Net:GREETING?x=1 -->|<!-- Net:Unknown -->]");
  EXPECT_EQ(ctx.body,
            "[Hello &lt;!-- Net:Greeting --&gt;&lt;b&gt;|Hello &lt;!-- Net:Greeting --&gt;&lt;b&gt;|]");
  ctx.body.clear();
  ctx.text("<!-- Net:s:Secret -->");
  EXPECT_EQ(ctx.body, "&lt;!-- Net:s:Secret --&gt;");
  ctx.body.clear();
  ctx.write("<!-- Net:Loop -->end");  // a tag that names itself stops after a few levels
  EXPECT_EQ(ctx.body, "end");
  ctx.body.clear();
  ctx.write("open <!-- Net:s:Name");  // an unclosed tag is plain text
  EXPECT_EQ(ctx.body, "open <!-- Net:s:Name");
}

TEST(WebRedirects, OnlyPlainPageNamesAreFollowed) {
  for (const char* good : {"IndexPage", "Agent_IndexPage", "index.htm", "SelectAccount"})
    EXPECT_TRUE(RequestContext::plainPageName(good)) << good;
  for (const char* bad : {"", "//evil.example", "https://evil.example", "/etc", "a b", "..", ".hidden",
                          "x?y=1", "a\r\nSet-Cookie: x"})
    EXPECT_FALSE(RequestContext::plainPageName(bad)) << bad;
}

TEST(WebListOrder, TheUniqueColumnsEndEveryOrderOnce) {
  ListDecl l;
  l.uniqueColumns = {"USER_ID", "LINE_NO"};
  l.defaultOrder = "USER_ID, LINE_NO";
  l.columns = {{"Account Code", "WUA:CLIENT_CODE", "CLIENT_CODE", 1, "UPPER(CLIENT_CODE)", ""},
               {"Pos", "WUA:LINE_NO", "LINE_NO", 2, "LINE_NO", ""}};
  struct Case {
    int sort;
    const char* order;
  } cases[] = {
      {0, "USER_ID, LINE_NO"},
      {1, "UPPER(CLIENT_CODE), USER_ID, LINE_NO"},
      {-1, "UPPER(CLIENT_CODE) DESC, USER_ID, LINE_NO"},
      {-2, "LINE_NO DESC, USER_ID"},
      {7, "USER_ID, LINE_NO"},
  };
  for (const auto& k : cases) EXPECT_EQ(ListEngine::orderFor(l, k.sort), k.order) << k.sort;
}

TEST(WebRequestLogin, EachRequestHoldsItsOwnLoginAndTheProgramsStaysApart) {
  vok::Session& program = vok::programSession();
  GLO.LOGIN_ID = "OPER";  // the desktop's login globals are the program session's fields
  EXPECT_EQ(program.LOGIN_ID.clip(), "OPER");
  vok::security::setAppLoginHandle(4242);
  EXPECT_EQ(program.loginHandle(), 4242);
  std::string seenOnAnotherThread;
  std::thread([&] { seenOnAnotherThread = std::string(GLO.LOGIN_ID.clip()); }).join();
  EXPECT_EQ(seenOnAnotherThread, "OPER");  // every desktop thread works for the one login

  SiteSettings site;
  Routes routes;
  WebSession ann;
  ann.loggedIn = true;
  ann.values.set("LoginID", "ann");
  ann.values.set("LoginName", "Ann");
  WebSession nobody;
  nobody.values.set("LoginID", "forged");  // values of a session that is not logged in
  RequestContext first(site, routes, ann);
  RequestContext second(site, routes, nobody);
  EXPECT_EQ(first.login().LOGIN_ID.clip(), "ann");
  EXPECT_EQ(first.login().LOGIN_NAME.clip(), "Ann");
  EXPECT_FALSE(second.login().loggedIn());
  EXPECT_EQ(first.login().loginHandle(), 0);  // a web user is no operator: no rights of one
  EXPECT_EQ(first.login().allowed("BrowseSYSUSER"), 0u);
  EXPECT_EQ(program.LOGIN_ID.clip(), "OPER");
  vok::security::setAppLoginHandle(0);
  GLO.LOGIN_ID = "";
}

TEST(WebFormEngine, ReadOnlyFieldsAndDropListsAreHeldOnTheServer) {
  FormDecl form;
  form.procedure = "Probe";
  form.loginRequired = false;
  FormField name{"NAME", "Name", "", FieldKind::Text, 5, true};
  FormField code{"CODE", "Code", "", FieldKind::Text, 10};
  code.readOnly = true;
  FormField pick{"PICK", "Pick", "", FieldKind::Select, 10};
  pick.choices = [](RequestContext&) {
    return std::vector<std::pair<std::string, std::string>>{{"A1", "A1"}};
  };
  form.tabs = {{"Probe", {name, code, pick}}};
  form.nextPage = "Done";
  std::string savedCode, savedName, savedPick;
  form.saved = [&](RequestContext&, FormCall& call) {
    savedCode = call.text(OwnField{"CODE"});
    savedName = call.text(OwnField{"NAME"});
    savedPick = call.text(OwnField{"PICK"});
  };
  SiteSettings site;
  site.defaultPage = "Home";
  Routes routes;
  WebSession session;
  session.values.set("CODE", "C1");
  RequestContext ctx(site, routes, session);
  ctx.method = "POST";
  ctx.values.set("CODE", "FORGED");  // a read-only field sent anyway
  ctx.values.set("NAME", "Anne");
  ctx.values.set("PICK", "Z9");  // not one of the choices
  FormEngine::post(ctx, form);
  EXPECT_EQ(ctx.status, 303);
  EXPECT_EQ(ctx.location, "Done");
  EXPECT_EQ(savedCode, "C1");
  EXPECT_EQ(savedName, "Anne");
  EXPECT_EQ(savedPick, "");
  EXPECT_EQ(session.values.get("CODE"), "C1");

  // Text longer than the field, or not UTF-8, is refused with the field's message, never
  // cut unseen; bytes that are not text are not kept in the session either (its store
  // takes text only), while a long text comes back as typed.
  for (const auto& [typed, message] : std::vector<std::pair<std::string, std::string>>{
           {"longer than five", "Name holds at most 5 characters."},
           {"A\xff", "Name cannot take these characters (the text is not valid UTF-8)"}}) {
    savedName = "unchanged";
    WebSession third;
    RequestContext bad(site, routes, third);
    bad.method = "POST";
    bad.values.set("NAME", typed);
    FormEngine::post(bad, form);
    EXPECT_EQ(bad.status, 200) << message;
    EXPECT_EQ(savedName, "unchanged");
    EXPECT_NE(bad.body.find("data-alert=\"" + message + "\""), std::string::npos) << bad.body;
    EXPECT_EQ(third.values.has("NAME"), message.find("UTF-8") == std::string::npos) << message;
  }

  // A required field left blank: no save, the form again with the field marked.
  savedName = "unchanged";
  WebSession second;
  RequestContext again(site, routes, second);
  again.method = "POST";
  again.values.set("NAME", "   ");
  FormEngine::post(again, form);
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(savedName, "unchanged");
  EXPECT_NE(again.body.find("class=\"FormEntry formrqd formerror\""), std::string::npos);
  EXPECT_NE(again.body.find("data-alert=\"Name Required\""), std::string::npos);
  EXPECT_EQ(again.value("retryfield"), "NAME");
}

}  // namespace
