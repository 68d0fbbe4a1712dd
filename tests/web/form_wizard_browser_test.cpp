// A wizard form (tab style 7) in headless Chromium: the steps move in the page by the
// page script, each Next checked by the server first, and a save forged past a step
// (a field blanked after its step passed) refused by the server, which opens that step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "platform/web/form_engine.h"
#include "platform/web/portal_server.h"
#include "tests/support/dictionary_db.h"
#include "tests/web/browser_script.h"
#include "tests/web/front_run.h"
#include "web/portal/portal_pages.h"

using namespace vok;

// Serves a three-step form without a login behind the front server and lets a Python script work
// it in the browser. The form's saved callback notes how often it ran and with what values. Once
// the script has ended, the test checks its exit status, that record and the screenshots.
static auto* const formWizardBrowserTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::DictionaryDatabase("webwizardbrowser"));

namespace {

// Written by the save callback while the server handles a request and read by the test, hence the
// lock.
struct WizardBrowserSaved {
  std::mutex lock;
  int count = 0;
  std::string values;
};

TEST(FormWizardBrowser, TheStepsMoveInThePageAndTheServerRefusesAForgedSave) {
  if (const std::string missing = test::missingBrowserProgram(); !missing.empty())
    GTEST_SKIP() << missing << " is not installed (scripts/install-deps.sh)";
  // Checked before use, because building a std::string from a null pointer is undefined.
  const char* source = std::getenv("VOK_TEST_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  test::emptyTables({"WEBSESSION"});

  auto saved = std::make_shared<WizardBrowserSaved>();
  auto f = std::make_shared<web::FormDecl>();
  f->procedure = "WizardProbe";
  f->loginRequired = false;
  f->heading = "Delivery";
  f->tabStyle = 7;
  f->nextPage = "IndexPage";
  // The last true makes the field required. NAME and CITY have it and NOTE doesn't, so only the
  // first two steps can refuse a blank.
  web::FormField name{"NAME", "Name", "", web::FieldKind::Text, 20, true};
  web::FormField city{"CITY", "City", "", web::FieldKind::Text, 20, true};
  web::FormField note{"NOTE", "Note", "", web::FieldKind::Text, 30};
  f->tabs = {{"Who", {name}}, {"Where", {city}}, {"Anything else", {note}}};
  // The callback holds its own share of the record, which stays valid for as long as the form
  // does.
  f->saved = [saved](web::RequestContext&, web::FormCall& call) {
    std::lock_guard<std::mutex> hold(saved->lock);
    ++saved->count;
    saved->values = call.text(web::OwnField{"NAME"}) + "|" + call.text(web::OwnField{"CITY"}) + "|" +
                    call.text(web::OwnField{"NOTE"});
  };
  web::Routes routes = portal::clientRoutes();
  web::FormEngine::add(routes, f, {"wizardprobe"}, "Wizard");
  web::SiteSettings site = portal::clientSite();
  // Only a placeholder: FrontedPortal picks a free port itself, and server.port() gives the one to
  // use.
  site.port = 0;
  site.listenAddress = "127.0.0.1";
  test::FrontedPortal server(site, std::move(routes));
  ASSERT_TRUE(server.ok()) << server.problem();

  const std::string shots = std::filesystem::absolute("web-screenshots").string();
  // Waits for the script to end, so its saves are over before the record is read. A script that
  // could not be started or was killed gives -1 and fails here too.
  EXPECT_EQ(test::runProgram({"/usr/bin/python3", std::string(source) + "/tests/web/form_wizard_browser.py",
                              std::to_string(server.port()), shots}),
            0);
  std::lock_guard<std::mutex> hold(saved->lock);
  EXPECT_EQ(saved->count, 1);  // the forged save wrote nothing
  EXPECT_EQ(saved->values, "Ann|Perth|ring twice");
  for (const char* name : {"wizard-step1-phone", "wizard-refused-desktop", "wizard-forged-desktop"})
    EXPECT_TRUE(std::filesystem::exists(shots + "/" + name + ".png")) << name;
}

}  // namespace
