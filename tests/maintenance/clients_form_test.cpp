// The client form on the real server: the client-code check, what a save changes and
// audits, the operator's rights, the client's default folders and the delete.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "dictionary/library/glo.h"
#include "dictionary/tables/cust_client.h"
#include "dictionary/tables/custcont.h"
#include "dictionary/tables/custcubconv.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/custfile_audit.h"
#include "dictionary/tables/custfile_comp.h"
#include "dictionary/tables/custwebsrv.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_can.h"
#include "dictionary/tables/pcjfile.h"
#include "dictionary/tables/pjob.h"
#include "dictionary/tables/pudeladdr.h"
#include "dictionary/tables/ratedates.h"
#include "dictionary/tables/systable.h"
#include "dictionary/tables/webusera.h"
#include "jobs/library/job_procedures.h"
#include "maintenance/clients/client_windows.h"
#include "platform/base/text_util.h"
#include "platform/ui/procedure_registry.h"
#include "platform/ui/request.h"
#include "tests/jobs_despatch/despatch_fixture.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/sent_refresh_lists.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;
namespace fs = std::filesystem;

static auto* const clientsFormTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("maint_clients_form"));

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

// Cancel on a client nobody changed asks nothing, whatever its tick boxes' fields hold:
// a field holding neither of its box's values ("N" where the box writes "Y" or blank, a
// blank where it writes "1" or "0") is not taken as a change.
TEST_F(ClientForm, CancelWithNothingChangedAsksNothing) {
  test::exec("UPDATE custfile SET CHARGE_TOLL = 'N', COD_CLIENT = 'N', EXCLUDE_FROM_STATS = 'N'");
  script.expectWindow("Changing a Client Record").press("&Cancel");
  run(script, request::Change);
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  EXPECT_EQ(test::column("SELECT CONCAT_WS('/', CHARGE_TOLL, COD_CLIENT, EXCLUDE_FROM_STATS) FROM custfile"),
            (V{"N/N/N"}));
}

// OK on a new client with a refused or empty code stops with the field's message: no
// client is ever stored under an empty code.
TEST_F(ClientForm, ARefusedOrEmptyNewCodeIsNeverSaved) {
  for (const char* code : {"Abc", "AB C", ""}) {
    SCOPED_TRACE(std::string("code '") + code + "'");
    ScriptedEventSource s;
    s.expectWindow("Adding a Client Record");
    if (*code) s.type("CST:CLIENT_CODE", code).answer("Warning", Button::Ok);
    s.type("CST:NAME", "Newco");
    s.press("&OK")
        .answer("Client Code", Button::Ok)
        .check([](Window& w) { EXPECT_EQ(w.focus, w["CST:CLIENT_CODE"].id); })
        .press("&Cancel")
        .answer("Save Record", Button::No);
    run(s, request::Insert);
    EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
    EXPECT_EQ(test::column("SELECT CLIENT_CODE FROM custfile"), (V{"ACME"}));
  }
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

// Windows opened from the client form read other clients through the same buffer and
// access object (look-ups, selections); the form's save still goes to its own client,
// also when the other client has clients of its own, which no update may take away.
TEST_F(ClientForm, ASaveAfterLookUpsOfOtherClientsChangesOnlyTheFormsClient) {
  using Steps = std::function<void(ScriptedEventSource&)>;
  struct Case {
    const char* name;
    Steps lookUp;
  };
  const Steps cubicFound = [](ScriptedEventSource& s) {
    s.press("Cubic Conversion Exceptions")
        .expectWindow("Client Cubic Conversion Exceptions to the standard")
        .press("&Add")
        .type("CSC:CLIENT_CODE", "OTHER")  // found by its key
        .press("&Cancel")
        .answer("Changes will be lost!", Button::Yes)
        .press("&Close");
  };
  const Steps cubicChosen = [](ScriptedEventSource& s) {
    s.press("Cubic Conversion Exceptions")
        .press("&Add")
        .type("CSC:CLIENT_CODE", "OT")  // not a client: chosen from the selection
        .expectWindow("Select Client")
        .chooseText("List", "OTHER")
        .press("Select")
        .press("&Cancel")
        .answer("Changes will be lost!", Button::Yes)
        .press("&Close");
  };
  const Steps complaintsChosen = [](ScriptedEventSource& s) {
    s.press("Client Complaints")
        .expectWindow("Client Complaints")
        .type("SELECTED_CLIENT", "OT")
        .expectWindow("Select Client")
        .chooseText("List", "OTHER")
        .press("Select")
        .press("&Close");
  };
  const V otherBefore{"OTHER|Other Freight|9 Short St|W"};
  for (bool otherHasClients : {false, true}) {
    for (const Case& c :
         {Case{"cubic exception, code found", cubicFound}, Case{"cubic exception, code chosen", cubicChosen},
          Case{"complaints, client chosen", complaintsChosen}}) {
      SCOPED_TRACE(std::string(c.name) + (otherHasClients ? ", other client has clients" : ""));
      test::emptyTables({"CUSTFILE_AUDIT", "CUST_CLIENT", "CUSTCUBCONV", "CUSTFILE_COMP"});
      test::exec("DELETE FROM custfile WHERE CLIENT_CODE = 'OTHER'");
      test::exec("UPDATE custfile SET NAME = 'Acme'");
      test::exec(
          "INSERT INTO custfile (CLIENT_CODE, STATUS, NAME, ADDR1, BILLING_PER) VALUES "
          "('OTHER', 'A', 'Other Freight', '9 Short St', 'W')");
      if (otherHasClients)
        test::exec(
            "INSERT INTO cust_client (CUSTFILE_CODE, CUST_CLIENT_CODE, NAME) VALUES ('OTHER', 'C1', 'Shop')");
      // Two saves in a row: the second is where an aimless update would overwrite.
      for (const char* name : {"Acme Renamed", "Acme Renamed Again"}) {
        ScriptedEventSource s;
        s.expectWindow("Changing a Client Record");
        c.lookUp(s);
        s.type("CST:NAME", name).press("&OK");
        run(s, request::Change);
        EXPECT_EQ(GLOBALRESPONSE, response::Completed);
        EXPECT_EQ(
            test::rowsOf("SELECT CLIENT_CODE, NAME, ADDR1, BILLING_PER FROM custfile ORDER BY CLIENT_CODE"),
            (V{std::string("ACME|") + name + "|1 Long St|W", otherBefore[0]}));
      }
      EXPECT_EQ(test::rowsOf("SELECT CUSTFILE_CODE, CUST_CLIENT_CODE FROM cust_client"),
                otherHasClients ? V{"OTHER|C1"} : V{});
      EXPECT_EQ(test::column("SELECT DISTINCT CLIENT_CODE FROM custfile_audit"), (V{"ACME"}));
    }
  }
}

// "&Jobs Enquiry" opens the jobs list of the edition on the form's client (its jobs in
// accounts). What the list reads, another client's job opened on the job form included,
// changes nothing of the form: it keeps what was typed, and OK saves its own client.
TEST_F(ClientForm, JobsEnquiryListsTheClientsJobsInItsEdition) {
  ui::registerProcedures(jobs::jobProcedures());
  test::exec(
      "INSERT INTO custfile (CLIENT_CODE, STATUS, NAME, BILLING_PER) VALUES ('OTHER', 'A', 'Other', 'W')");
  test::exec(
      "INSERT INTO inv (JOB_NO, CLIENT_CODE, STATUS, JOB_DATE) VALUES (31, 'ACME', 'A', CURDATE()), "
      "(32, 'OTHER', 'A', CURDATE()), (33, 'ACME', '', CURDATE())");
  struct Case {
    const char* version;
    const char* list;
    const char* form;
    int jobColumn;
  };
  for (const Case& c : {Case{"", "Jobs File", "Changing a Job Record", 16},
                        Case{"ZENTA", "Jobs File (ZENTA)", "Changing a Job Record", 13}}) {
    SCOPED_TRACE(c.list);
    GLO.SYSTEM_VERSION = c.version;
    const std::string name = std::string("Acme ") + (*c.version ? c.version : "STD");
    ScriptedEventSource s;
    s.expectWindow("Changing a Client Record")
        .type("CST:NAME", name)
        .press("&Jobs Enquiry")
        .expectWindow(c.list)
        .check([&c](Window& w) { EXPECT_EQ(test::listColumn(w, c.jobColumn), (V{"31"})); })
        .type("SEL_JOB_NO", "32")
        .press("&Get Records")
        .choose("List", 0)
        .press("&Edit")
        .expectWindow(c.form)
        .check([](Window&) { EXPECT_EQ(clip(INV.CLIENT_CODE.view()), "OTHER"); })
        .press("&Cancel")
        .expectWindow(c.list)
        .press("&Close")
        .expectWindow("Changing a Client Record")
        .check([&name](Window& w) { EXPECT_EQ(clip(w["CST:NAME"].value), name); })
        .press("&OK");
    run(s, request::Change);
    EXPECT_EQ(GLOBALRESPONSE, response::Completed);
    EXPECT_EQ(test::rowsOf("SELECT CLIENT_CODE, NAME FROM custfile ORDER BY CLIENT_CODE"),
              (V{"ACME|" + name, "OTHER|Other"}));
  }
  GLO.SYSTEM_VERSION = "";
  for (const auto& p : jobs::jobProcedures()) ui::unregisterProcedure(p.name);
}

// An enquiry reads none of the form's entries: "&Jobs Enquiry" opens the client's jobs
// while the credit limit holds refused text, which stays until it is mended; OK waits
// for it.
TEST_F(ClientForm, JobsEnquiryOpensWhileAnEntryHoldsRefusedText) {
  ui::registerProcedures(jobs::jobProcedures());
  test::exec("INSERT INTO inv (JOB_NO, CLIENT_CODE, STATUS, JOB_DATE) VALUES (31, 'ACME', 'A', CURDATE())");
  const char* refusal = "Invalid Entry";
  ScriptedEventSource s;
  s.expectWindow("Changing a Client Record")
      .type("CST:CREDIT_LIMIT", "1,5")
      .answer(refusal, Button::Ok)
      .press("&Jobs Enquiry")
      .expectWindow("Jobs File")
      .check([](Window& w) { EXPECT_EQ(test::listColumn(w, 16), (V{"31"})); })
      .press("&Close")
      .expectWindow("Changing a Client Record")
      .check([](Window& w) { EXPECT_EQ(w["CST:CREDIT_LIMIT"].value, "1,5"); })
      .press("&OK")
      .answer(refusal, Button::Ok)
      .type("CST:CREDIT_LIMIT", "6000")
      .press("&OK");
  run(s, request::Change);
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(s.messages().size(), 2u);
  EXPECT_EQ(test::rowsOf("SELECT CREDIT_LIMIT FROM custfile"), (V{"6000"}));
  for (const auto& p : jobs::jobProcedures()) ui::unregisterProcedure(p.name);
}

// The credit limit takes up to seven digits, as many as the form shows; eight are refused
// under the entry's own name.
TEST_F(ClientForm, TheCreditLimitTakesSevenDigits) {
  const char* refusal = "Credit Limit must be a whole number from 0 to 9999999.";
  ScriptedEventSource s;
  s.expectWindow("Changing a Client Record")
      .type("CST:CREDIT_LIMIT", "12345678")
      .answer(refusal, Button::Ok)
      .press("&OK")
      .answer(refusal, Button::Ok)
      .type("CST:CREDIT_LIMIT", "9999999")
      .press("&OK");
  run(s, request::Change);
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(s.messages().size(), 2u);
  EXPECT_EQ(test::rowsOf("SELECT CREDIT_LIMIT FROM custfile"), (V{"9999999"}));
}

// Another operator changes the client while the form is open (through a connection of
// its own): a change of other fields is kept, a change of the same field refuses the
// save and shows the client again, and the audit then starts from what is stored.
TEST_F(ClientForm, AnotherOperatorsChangeIsKeptOrRefusesTheSave) {
  const auto otherOperator = [](const char* sql) {
    std::thread other([sql] { test::exec(sql); });
    other.join();
  };
  script.type("CST:NAME", "Acme Mine")
      .check([&](Window&) { otherOperator("UPDATE custfile SET NAME = 'Acme Theirs', ADDR2 = 'Level 3'"); })
      .press("&OK")
      .answer("Record Changed", Button::Ok)
      .check([](Window& w) {
        EXPECT_EQ(clip(w["CST:NAME"].value), "Acme Theirs");
        EXPECT_EQ(clip(w["CST:ADDR2"].value), "Level 3");
      })
      .type("CST:NAME", "Acme Mine")
      .check([&](Window&) { otherOperator("UPDATE custfile SET PHONE = '555 1234'"); })
      .press("&OK");
  run(script, request::Change);
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(test::rowsOf("SELECT NAME, ADDR2, PHONE FROM custfile"), (V{"Acme Mine|Level 3|555 1234"}));
  EXPECT_EQ(test::rowsOf("SELECT FIELD_CHANGED, VALUE_BEFORE_CHANGE, VALUE_AFTER_CHANGE FROM custfile_audit"),
            (V{"Client Name|Acme Theirs|Acme Mine"}));
}

}  // namespace
