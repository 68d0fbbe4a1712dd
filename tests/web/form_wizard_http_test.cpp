// The form engine's wizard over real HTTP on loopback: one step shown at a time, Next
// only when the step's fields pass their checks, Previous back without checks, what was
// typed kept across the steps, and the save checking every step again.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/web/form_engine.h"
#include "platform/web/portal_server.h"
#include "tests/support/dictionary_db.h"
#include "tests/web/browser.h"
#include "web/portal/portal_pages.h"

using namespace vok;
using test::Browser;

static auto* const formWizardHttpTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webwizard"));

namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// What the probe's save received (written on a server thread).
struct Saved {
  std::mutex lock;
  int count = 0;
  std::string values;
};

class FormWizardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto f = std::make_shared<web::FormDecl>();
    f->procedure = "WizardProbe";
    f->tabStyle = 7;
    f->nextPage = "WizardProbe";
    web::FormField name{"NAME", "Name", "", web::FieldKind::Text, 20, true};
    web::FormField city{"CITY", "City", "", web::FieldKind::Text, 20, true};
    web::FormField code{"CODE", "Code", "", web::FieldKind::Text, 10};
    code.readOnly = true;
    web::FormField note{"NOTE", "Note", "", web::FieldKind::Text, 30};
    f->tabs = {{"Who", {name}}, {"Where", {city, code}}, {"Anything else", {note}}};
    f->saved = [](web::RequestContext&, web::FormCall& call) {
      std::lock_guard<std::mutex> hold(saved_.lock);
      ++saved_.count;
      saved_.values =
          call.field("NAME") + "|" + call.field("CITY") + "|" + call.field("CODE") + "|" + call.field("NOTE");
    };
    web::Routes routes = portal::clientRoutes();
    web::FormEngine::add(routes, f, {"wizardprobe"}, "Wizard");
    web::SiteSettings c = portal::clientSite();
    c.port = 0;
    c.listenAddress = "127.0.0.1";
    server_ = std::make_unique<web::PortalServer>(c, std::move(routes));
    ASSERT_TRUE(server_->start()) << server_->problem();
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    test::emptyTables({"WEBSESSION"});
    std::lock_guard<std::mutex> hold(saved_.lock);
    saved_.count = 0;
    saved_.values.clear();
  }

  Browser browser() { return Browser(server_->port(), server_->site().cookieName()); }

  // The step a page shows: its hidden step value and the one tab drawn without `hidden`.
  static int stepShown(const std::string& body) {
    int shown = -1;
    for (int t = 0; t < 3; ++t) {
      const std::string open =
          "id=\"tab_wizardprobe" + std::to_string(t) + "_div\" class=\"nt-tab-inner nt-wizard\"";
      if (contains(body, open + ">")) {
        EXPECT_EQ(shown, -1) << "two steps shown";
        shown = t;
      } else {
        EXPECT_TRUE(contains(body, open + " hidden>")) << t;
      }
    }
    EXPECT_TRUE(contains(body, "name=\"_wizstep\" value=\"" + std::to_string(shown) + "\""));
    return shown;
  }

  static std::unique_ptr<web::PortalServer> server_;
  static Saved saved_;
};

std::unique_ptr<web::PortalServer> FormWizardTest::server_;
Saved FormWizardTest::saved_;

TEST_F(FormWizardTest, NextOpensTheFollowingStepOnlyWhenTheStepShownPasses) {
  Browser b = browser();
  auto first = b.get("/WizardProbe");
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(stepShown(first.body), 0);
  EXPECT_TRUE(contains(first.body, "class=\"nt-wizard-header\">Who<"));
  EXPECT_TRUE(contains(first.body, "name=\"wiznext_btn\""));
  EXPECT_FALSE(contains(first.body, "name=\"wizprevious_btn\""));

  struct Case {
    const char* what;
    httplib::Params posted;
    int step;
    bool refused;
  } cases[] = {
      {"a blank required field keeps the step",
       {{"_wizstep", "0"}, {"NAME", " "}, {"wiznext_btn", "1"}},
       0,
       true},
      {"the step passes", {{"_wizstep", "0"}, {"NAME", "Ann"}, {"wiznext_btn", "1"}}, 1, false},
      // Later steps' fields are not checked yet; the read-only one is never taken.
      {"the second step fails", {{"_wizstep", "1"}, {"CODE", "FORGED"}, {"wiznext_btn", "1"}}, 1, true},
      {"back without checks", {{"_wizstep", "1"}, {"CITY", ""}, {"wizprevious_btn", "1"}}, 0, false},
      {"forward again", {{"_wizstep", "0"}, {"wiznext_btn", "1"}}, 1, false},
      {"on to the last", {{"_wizstep", "1"}, {"CITY", "Perth"}, {"wiznext_btn", "1"}}, 2, false},
      {"a step past the last is the last", {{"_wizstep", "9"}, {"wiznext_btn", "1"}}, 2, false},
      {"a step before the first is the first", {{"_wizstep", "-4"}, {"wizprevious_btn", "1"}}, 0, false},
  };
  for (const auto& k : cases) {
    auto r = b.post("/WizardProbe", k.posted);
    ASSERT_EQ(r.status, 200) << k.what;
    EXPECT_EQ(stepShown(r.body), k.step) << k.what;
    EXPECT_EQ(contains(r.body, "formerror"), k.refused) << k.what;
    EXPECT_EQ(contains(r.body, "id=\"vok-alert\""), k.refused) << k.what;
    EXPECT_EQ(contains(r.body, "name=\"wizprevious_btn\""), k.step > 0) << k.what;
    EXPECT_EQ(contains(r.body, "name=\"wiznext_btn\""), k.step < 2) << k.what;
  }
  {
    std::lock_guard<std::mutex> hold(saved_.lock);
    EXPECT_EQ(saved_.count, 0);  // stepping saves nothing
  }
  // What was typed on earlier steps came along; the save takes it all.
  auto done = b.post("/WizardProbe", {{"_wizstep", "2"}, {"NOTE", "ring twice"}, {"save_btn", "1"}});
  EXPECT_EQ(done.status, 303) << done.body.substr(0, 2000);
  std::lock_guard<std::mutex> hold(saved_.lock);
  EXPECT_EQ(saved_.count, 1);
  EXPECT_EQ(saved_.values, "Ann|Perth||ring twice");
}

TEST_F(FormWizardTest, ASaveFromAnyStepChecksEveryStepAndOpensTheFailedOne) {
  Browser b = browser();
  b.get("/WizardProbe");
  auto r = b.post("/WizardProbe", {{"_wizstep", "0"}, {"NAME", "Ann"}, {"save_btn", "1"}});
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(stepShown(r.body), 1);  // the City left blank
  EXPECT_TRUE(contains(r.body, "City Required"));
  std::lock_guard<std::mutex> hold(saved_.lock);
  EXPECT_EQ(saved_.count, 0);
}

}  // namespace
