// The client form on the real server: the client-code check, what a save changes and
// audits, the operator's rights, the client's default folders and the delete.
#include <gtest/gtest.h>

#include <filesystem>

#include "dictionary/library/glo.h"
#include "dictionary/tables.h"
#include "maintenance/clients/client_windows.h"
#include "platform/base/text_util.h"
#include "platform/ui/request.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;
namespace fs = std::filesystem;

static auto* const env = ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_clients_form"));

namespace {

class ClientForm : public test::ScriptedTest {
 protected:
  void SetUp() override {
    ScriptedTest::SetUp();
    test::emptyTables({"CUSTFILE", "CUSTFILE_AUDIT", "CUSTCONT", "INV", "PCJFILE", "SYSTABLE", "RATEDATES",
                       "CUSTWEBSRV", "PJOB", "PUDELADDR", "WEBUSERA", "INV_CAN"});
    test::exec(
        "INSERT INTO custfile (CLIENT_CODE, STATUS, NAME, ADDR1, ADDR2, ADDR3, PCODE, OP_PCODE, BILLING_PER, "
        "REF_LEN, FUEL_SURCHARGE_FLAG, FUEL_PERCENT_BEFORE_SWITCH, FUEL_PERCENT_AFTER_SWITCH, "
        "FUEL_PERCENT_SWITCH_DATE, FUEL_PERCENT_INTERSTATE_B, FUEL_PERCENT_INTERSTATE_A, CREDIT_LIMIT) "
        "VALUES "
        "('ACME', 'A', 'Acme', '1 Long St', 'Suite 2', 'Sydney', '2000', '3000', 'W', 1, 'C', 4.5, 5.5, "
        "'2024-06-30', 6.5, 7.5, 5000)");
    GLO.LOGIN_ID = "CLERK";
  }
  void TearDown() override {
    GLO.LOGIN_ID.clear();
    ScriptedTest::TearDown();
  }
  // Opens the form on client ACME (or a new client) with `request`, as the list does.
  void run(ScriptedEventSource& s, int request) {
    setEventSource(&s);
    ASSERT_EQ(ACCESS_CUSTFILE.open(), 0);
    if (request == request::Insert) {
      ASSERT_EQ(ACCESS_CUSTFILE.primeRecord(), 0);
    } else {
      CUSTFILE.CLIENT_CODE = "ACME";
      ASSERT_EQ(ACCESS_CUSTFILE.fetch(CUSTFILE.CODE_KEY), 0);
    }
    GLOBALREQUEST = static_cast<std::uint8_t>(request);
    UpdateCUSTFILE();
    ACCESS_CUSTFILE.close();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_TRUE(s.finished());
    setEventSource(&script);
  }
};

TEST_F(ClientForm, ClientCodeTakesCapitalsDigitsDashAndUnderscoreOnly) {
  struct Case {
    const char* code;
    bool refused;
  };
  for (Case c : {Case{"AB-1_Z9", false}, Case{"Abc", true}, Case{"AB C", true}, Case{"AB.1", true}}) {
    SCOPED_TRACE(c.code);
    ScriptedEventSource s;
    s.expectWindow("Adding a Client Record").type("CST:CLIENT_CODE", c.code);
    if (c.refused)
      s.answer("Warning", Button::Ok).check([](Window& w) { EXPECT_EQ(w.focus, w["CST:CLIENT_CODE"].id); });
    s.press("&Cancel").answer("Save Record", Button::No);
    run(s, request::Insert);
    EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  }
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM custfile"), (V{"1"}));
}

TEST_F(ClientForm, SavedChangeClearsLocalFuelRatesCopiesTheAddressAndIsAudited) {
  test::SentRefreshLists sent;
  script.expectWindow("Changing a Client Record")
      .check([](Window& w) {
        EXPECT_TRUE(w["CST:CLIENT_CODE"].readOnly);
        EXPECT_TRUE(w["Payments and Credits"].disabled);
      })
      .type("CST:NAME", "Acme Logistics")
      .press("Copy Postal Address to Site Address")
      .type("CST:FUEL_SURCHARGE_FLAG", "N")
      .press("&OK");
  run(script, request::Change);
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(test::rowsOf("SELECT NAME, OP_ADDR1, OP_ADDR2, OP_ADDR3, OP_PCODE, FUEL_SURCHARGE_FLAG, "
                         "FUEL_PERCENT_BEFORE_SWITCH, FUEL_PERCENT_AFTER_SWITCH, FUEL_PERCENT_SWITCH_DATE, "
                         "FUEL_PERCENT_INTERSTATE_B, FUEL_PERCENT_INTERSTATE_A FROM custfile"),
            (V{"Acme Logistics|1 Long St|Suite 2|Sydney|3000|N|0.00|0.00|<null>|6.50|7.50"}));
  EXPECT_EQ(test::rowsOf("SELECT CLIENT_CODE, CHANGED_BY, FIELD_CHANGED FROM custfile_audit ORDER BY AUD_ID"),
            (V{"ACME|CLERK|Client Name", "ACME|CLERK|Site Address Line 1", "ACME|CLERK|Site Address Line 2",
               "ACME|CLERK|Site Address Line 3", "ACME|CLERK|Fuel Surcharge Flag"}));
  EXPECT_EQ(sent.lists(), (V{maint::kClientRefreshList}));
}

TEST_F(ClientForm, MissingRightsLockTheirControlsAndWriteNothing) {
  test::TestRights rights;
  rights.set("UpdateCUSTFILE", 0b000001);  // "Access" only
  script
      .check([](Window& w) {
        EXPECT_TRUE(w["&OK"].disabled);
        EXPECT_TRUE(w["CST:CREDIT_LIMIT"].readOnly);
        EXPECT_FALSE(w["CST:CREDIT_LIMIT"].hidden);
        EXPECT_TRUE(w["CST:STATUS"].disabled);
        EXPECT_TRUE(w["OtherTab"].disabled);
        EXPECT_TRUE(w["CST:EXPORT_INVOICES"].disabled);
        EXPECT_FALSE(w["CST:NAME"].readOnly);
      })
      .press("&Cancel");
  run(script, request::Change);
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);

  // Without "Update" a delete is refused before anything is asked.
  ScriptedEventSource s;
  s.answer("AccessRestricted", Button::Ok);
  run(s, request::Delete);
  EXPECT_EQ(test::column("SELECT COUNT(*) FROM custfile"), (V{"1"}));
}

TEST_F(ClientForm, DefaultFoldersAreProposedAndMadeLevelByLevel) {
  const fs::path root = fs::temp_directory_path() / ("vok_clients_" + std::to_string(::getpid()));
  fs::remove_all(root);
  EXPECT_EQ(maint::defaultClientFolder("D:\\DOCS", "ABC01", "IN"), "D:\\DOCS\\ABC01\\IN");
  EXPECT_EQ(maint::defaultClientFolder("D:\\DOCS", "ABC01", ""), "D:\\DOCS\\ABC01");
  EXPECT_EQ(maint::defaultClientFolder("", "ABC01", "IN"), "");
  test::exec("INSERT INTO systable (VARIABLENAME, VARIABLEVALUE) VALUES (?, ?), (?, ?), (?, ?)",
             {std::string("Default Document Directory Root"), root.string(),
              std::string("Default Document Sub-Directory"), std::string("IN"),
              std::string("Default POD Directory Root"), root.string()});
  const std::string doc = (root / "ACME" / "IN").string(), pod = (root / "ACME").string();
  script.press("Set default directories for this client")
      .answer("Information", Button::Ok)
      .check([](Window& w) { EXPECT_EQ(clip(w["CST:DOC_DIRECTORY"].value), ""); })
      .press("Display the default directory paths for this client")
      .check([&](Window& w) {
        EXPECT_EQ(clip(w["DefaultDOC_DIRECTORY"].value), doc);
        EXPECT_EQ(clip(w["DefaultQGT_DIRECTORY"].value), "");
      })
      .type("CST:MISC_DIRECTORY", "/elsewhere")
      .press("Set default directories for this client")
      .answer("Warning", Button::Yes)  // a folder was set: overwrite it
      .check([&](Window& w) {
        EXPECT_EQ(clip(w["CST:DOC_DIRECTORY"].value), doc);
        EXPECT_EQ(clip(w["CST:POD_DIRECTORY"].value), pod);
        EXPECT_EQ(clip(w["CST:MISC_DIRECTORY"].value), "");  // blank default, no message
      })
      .press("&OK");
  run(script, request::Change);
  EXPECT_TRUE(fs::is_directory(doc));
  EXPECT_EQ(test::rowsOf("SELECT DOC_DIRECTORY, POD_DIRECTORY, MISC_DIRECTORY FROM custfile"),
            (V{doc + "|" + pod + "|"}));
  fs::remove_all(root);
}

TEST_F(ClientForm, DeleteIsRefusedWhileMoneyOrJobsRemain) {
  struct Case {
    const char* blocker;  // SQL that keeps the client, or none
    const char* warning;
  };
  for (Case c : {Case{"UPDATE custfile SET BFWD = 0.01",
                      "Client record cannot be deleted as there is an outstanding amount."},
                 Case{"INSERT INTO inv (JOB_NO, CLIENT_CODE, STATUS) VALUES (5, 'ACME', '')",
                      "Client has related invoices."},
                 Case{"", nullptr}}) {
    SCOPED_TRACE(c.blocker);
    test::SentRefreshLists sent;
    test::exec("INSERT INTO custcont (CLIENT_CODE) VALUES ('ACME')");
    if (*c.blocker) test::exec(c.blocker);
    ScriptedEventSource s;
    if (c.warning)
      s.answer(c.warning, Button::Ok);
    else
      s.answer("Confirm Delete", Button::Yes);
    run(s, request::Delete);
    const V left = c.warning ? V{"1"} : V{"0"};
    EXPECT_EQ(test::column("SELECT COUNT(*) FROM custfile WHERE CLIENT_CODE = 'ACME'"), left);
    EXPECT_EQ(sent.lists(), c.warning ? V{} : V{maint::kClientRefreshList});
    if (!c.warning) {
      EXPECT_EQ(test::column("SELECT COUNT(*) FROM custcont"), (V{"0"}));
    }
    test::exec("UPDATE custfile SET BFWD = 0");
    test::emptyTables({"INV", "CUSTCONT"});
  }
}

}  // namespace
