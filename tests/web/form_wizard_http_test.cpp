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
    f->loginRequired = false;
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
      saved_.values = call.text(web::OwnField{"NAME"}) + "|" + call.text(web::OwnField{"CITY"}) + "|" +
                      call.text(web::OwnField{"CODE"}) + "|" + call.text(web::OwnField{"NOTE"});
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

  // Whether the step button `name` is there and not hidden.
  static bool buttonShown(const std::string& body, const std::string& name) {
    const auto at = body.find("name=\"" + name + "\"");
    if (at == std::string::npos) return false;
    const std::string tag = body.substr(at, body.find('>', at) - at);
    return !contains(tag, " hidden");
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
  EXPECT_TRUE(buttonShown(first.body, "wiznext_btn"));
  EXPECT_FALSE(buttonShown(first.body, "wizprevious_btn"));
  EXPECT_TRUE(contains(first.body, "data-wizard=\"wizardprobe\" data-steps=\"3\""));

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
    EXPECT_EQ(buttonShown(r.body, "wizprevious_btn"), k.step > 0) << k.what;
    EXPECT_EQ(buttonShown(r.body, "wiznext_btn"), k.step < 2) << k.what;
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

// The script's Next: the step's fields posted to "p_nexttab_N", checked by the server,
// which marks the failed ones or names the step to show; what passes is kept for the
// save, which still checks every step.
TEST_F(FormWizardTest, TheScriptsNextIsCheckedByTheServerAndASaveStillChecksEveryStep) {
  Browser b = browser();
  b.get("/WizardProbe");
  struct Case {
    const char* what;
    const char* part;
    httplib::Params posted;
    const char* next;  // the step the answer names; "" refused
  } cases[] = {
      {"a blank name stays", "/wizardprobe_nexttab_0", {{"NAME", ""}}, ""},
      {"a name passes", "/wizardprobe_nexttab_0", {{"NAME", "Ann"}}, "1"},
      {"the city blank", "/wizardprobe_nexttab_1", {{"CITY", " "}, {"CODE", "FORGED"}}, ""},
      {"the city typed", "/wizardprobe_nexttab_1", {{"CITY", "Perth"}}, "2"},
      {"the last step names itself", "/wizardprobe_nexttab_2", {{"NOTE", "hi"}}, "2"},
  };
  for (const auto& k : cases) {
    auto r = b.part(k.part, k.posted);
    ASSERT_EQ(r.status, 200) << k.what;
    const bool refused = std::string(k.next).empty();
    EXPECT_EQ(contains(r.body, "id=\"vok-wizard-step\""), !refused) << k.what << r.body;
    if (!refused) {
      EXPECT_TRUE(contains(r.body, std::string("data-step=\"") + k.next + "\"")) << k.what;
    }
    EXPECT_EQ(contains(r.body, "formerror"), refused) << k.what;
    EXPECT_EQ(contains(r.body, "id=\"vok-alert\""), refused) << k.what;
  }
  // A save forged past the steps (the name blanked after its step passed) is refused and
  // opens the step that failed; the read-only field was never taken.
  auto forged =
      b.post("/WizardProbe", {{"_wizstep", "2"}, {"NAME", ""}, {"CITY", "Perth"}, {"save_btn", "1"}});
  EXPECT_EQ(forged.status, 200);
  EXPECT_EQ(stepShown(forged.body), 0);
  EXPECT_TRUE(contains(forged.body, "Name Required"));
  {
    std::lock_guard<std::mutex> hold(saved_.lock);
    EXPECT_EQ(saved_.count, 0);
  }
  auto done = b.post("/WizardProbe", {{"_wizstep", "2"}, {"NAME", "Ann"}, {"save_btn", "1"}});
  EXPECT_EQ(done.status, 303);
  std::lock_guard<std::mutex> hold(saved_.lock);
  EXPECT_EQ(saved_.values, "Ann|Perth||hi");
}

}  // namespace
