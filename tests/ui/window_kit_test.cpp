// The window declaration kit: a form declared by the record's members, its tabs and
// buttons; criteria declared over local values; a look-up declared on a form field; the standard list buttons
// and rights.
#include <gtest/gtest.h>

#include "dictionary/tables/custdisc.h"
#include "dictionary/tables/service.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/key_browse.h"
#include "platform/ui/patterns/look_up.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"
#include "tests/ui/service_windows.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

static auto* const windowKitTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("ui_window_kit"));

namespace {

using vok::test::exec;

std::string stored(const std::string& sql, const std::vector<db::Param>& params) {
  db::Statement st;
  if (!st.run(sql, params) || !st.fetch()) return "<none>";
  auto v = st.text(1);
  return v ? *v : "<null>";
}

using Disc = dict::CUSTDISC_Record;

// A client discount form declared with the kit: the service is looked up in SERVICE.
void UpdateDiscount(LookUpWhen when) {
  Window w("Discount", {0, 0, 200, 100});
  FormFields f(w, ACCESS_CUSTDISC, CUSTDISC);
  Control& client = f.entry(&Disc::CLIENT_CODE, "@s10", "Client Code");
  Control& service = f.entry(&Disc::SERVICE, "@s10", "Service Code");
  f.entry(&Disc::DISCOUNT, "@n-6.2", "Discount %");
  RecordForm form("UpdateDiscount", w, RELATE_CUSTDISC, FormStyle::A, "|CUSTDISC|");
  form.addLookUp(service,
                 {.access = ACCESS_SERVICE,
                  .key = SERVICE.BY_SERVICE,
                  .selection = [](const std::string& typed) { test::SelectSERVICE_SQL(typed); }},
                 when);
  f.okCancel(form);
  form.setFirstField(&client);
  form.run();
}

class WindowKit : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"SERVICE", "CUSTDISC"});
    for (auto [code, descr] : {std::pair{"EXP", "Express"}, {"EXT", "Extra"}, {"LOC", "Local"}})
      exec("INSERT INTO service (SERVICE, DESCR, CUB_CONV) VALUES (?, ?, 250)", {code, descr});
  }
  void insertDiscount(LookUpWhen when = LookUpWhen::FieldAccepted) {
    ASSERT_EQ(ACCESS_CUSTDISC.open(), 0);
    CUSTDISC = Disc{};
    GLOBALREQUEST = request::Insert;
    UpdateDiscount(when);
    ACCESS_CUSTDISC.close();
  }
  std::string storedService(const char* client) {
    return stored("SELECT SERVICE FROM custdisc WHERE CLIENT_CODE = ?", {client});
  }
};

}  // namespace

TEST_F(WindowKit, FieldsAreNamedAndBoundByTheRecordsMembers) {
  Window w("Kit", {0, 0, 100, 100});
  FormFields f(w, ACCESS_SERVICE, SERVICE);
  using R = dict::SERVICE_Record;
  Control& sheet = f.sheet();
  Control* descr = nullptr;
  Control& tab = f.tab(sheet, "MainTab", "Main", [&] {
    f.entry(&R::SERVICE, "@s10", "Service Code", "the code");
    f.group("Group", "Inner", [&] { descr = &f.entry(&R::DESCR, "@s25"); });
    f.check(&R::CHARGE_TOLL, "Charge toll");
  });
  EXPECT_EQ(f.name(&R::CUB_CONV), "SER:CUB_CONV");
  EXPECT_EQ(f.index(&R::CUB_CONV), ACCESS_SERVICE.meta().fieldIndex("CUB_CONV"));
  EXPECT_EQ(f.index(&R::TEMP_VAL4), ACCESS_SERVICE.meta().fieldIndex("TEMP_VAL4"));
  // The prompt names the field in messages, the entry is bound to the member.
  EXPECT_EQ(w.label(w["SER:SERVICE"]), "Service Code");
  EXPECT_EQ(w["SER:SERVICE"].tip, "the code");
  EXPECT_TRUE(w.find("SER:DESCR:Prompt") == nullptr);
  ASSERT_TRUE(w.setValue(*descr, "Overnight"));
  EXPECT_EQ(SERVICE.DESCR.clip(), "Overnight");
  ASSERT_TRUE(w.setValue(w["SER:CHARGE_TOLL"], "Y"));
  EXPECT_EQ(SERVICE.CHARGE_TOLL.clip(), "Y");
  // Tabs and groups hold what their lambda declared, nested holders their own.
  EXPECT_EQ(w["SER:SERVICE"].parent, tab.id);
  EXPECT_EQ(w["Group"].parent, tab.id);
  EXPECT_EQ(descr->parent, w["Group"].id);
  EXPECT_EQ(w["SER:CHARGE_TOLL"].parent, tab.id);
  // The buffer must be the access object's.
  dict::SERVICE_Record other;
  EXPECT_THROW(FormFields(w, ACCESS_SERVICE, other), std::invalid_argument);
}

TEST_F(WindowKit, OkCancelAndListButtonsAreDeclaredOnce) {
  Window w("Kit", {0, 0, 100, 100});
  RecordForm form("Kit", w, RELATE_SERVICE, FormStyle::A, "");
  Control& ok = declareOkCancel(w, form, {.tips = true});
  EXPECT_TRUE(ok.isDefault);
  EXPECT_EQ(form.okControl(), &ok);
  EXPECT_EQ(form.cancelControl(), &w["Cancel"]);
  EXPECT_EQ(w["Cancel"].tip, "Cancel operation");
  EXPECT_TRUE(w.alerts.count(Key::Esc));

  Window l("List", {0, 0, 100, 100});
  auto b = declareListButtons(l, {.view = "&View"});
  ASSERT_TRUE(b.view && b.insert && b.change && b.remove && b.close);
  EXPECT_EQ(b.select, nullptr);
  EXPECT_EQ(b.view->id, 1);  // View first, then Add, Edit, Delete, Close
  EXPECT_EQ(b.close->text, "&Close");
  auto s = declareSelectButtons(l);
  EXPECT_TRUE(s.select && s.close && !s.insert && !s.change && !s.remove);
}

TEST_F(WindowKit, LookUpKeepsAKnownCodeAndBringsBackAChosenOne) {
  struct Case {
    const char* client;
    const char* typed;
    bool selectionOpens;
    bool choose;        // choose the second listed row, else cancel the selection
    const char* saved;  // the service stored, "<none>": nothing saved
  };
  for (const Case& c : {Case{"C1", "LOC", false, false, "LOC"}, Case{"C2", "EX", true, true, "EXT"},
                        Case{"C3", "ZZ", true, false, "<none>"}, Case{"C4", "", false, false, ""}}) {
    SCOPED_TRACE(c.typed);
    ScriptedEventSource s;
    setEventSource(&s);
    s.expectWindow("Record Will Be Added").type("CD:CLIENT_CODE", c.client).type("CD:SERVICE", c.typed);
    if (c.selectionOpens) {
      s.expectWindow("Select Service Code");
      if (c.choose)
        s.choose("List", 1).press("&Select");
      else
        s.key(Key::Esc, "List");
    }
    if (std::string(c.saved) == "<none>") {
      // Nothing chosen: the form keeps the focus on the field and the code as typed.
      s.check([&c](Window& w) {
        EXPECT_EQ(w.focus, w["CD:SERVICE"].id);
        EXPECT_EQ(clip(w["CD:SERVICE"].value), c.typed);
      });
      s.press("Cancel").answer("Are you sure you want to cancel?", Button::Yes);
    } else {
      s.check([&c](Window& w) { EXPECT_EQ(clip(w["CD:SERVICE"].value), c.saved); }).press("OK");
    }
    insertDiscount();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_EQ(storedService(c.client), c.saved);
  }
  setEventSource(&script);
}

TEST_F(WindowKit, ALookUpAlsoOnOkAsksAgainBeforeSaving) {
  // The selection for an unknown code is cancelled; OK then saves the code as typed, or,
  // with the look-up also on OK, asks again and saves nothing.
  for (LookUpWhen when : {LookUpWhen::FieldAccepted, LookUpWhen::AlsoOnOk}) {
    const bool onOk = when == LookUpWhen::AlsoOnOk;
    const char* client = onOk ? "C8" : "C9";
    ScriptedEventSource s;
    setEventSource(&s);
    s.expectWindow("Record Will Be Added")
        .type("CD:CLIENT_CODE", client)
        .type("CD:SERVICE", "ZZ")
        .expectWindow("Select Service Code")
        .key(Key::Esc, "List")
        .press("OK");
    if (onOk)
      s.expectWindow("Select Service Code")
          .key(Key::Esc, "List")
          .check([](Window& w) { EXPECT_EQ(w.focus, w["CD:SERVICE"].id); })
          .press("Cancel")
          .answer("Are you sure you want to cancel?", Button::Yes);
    insertDiscount(when);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_TRUE(s.finished());
    EXPECT_EQ(storedService(client), onOk ? "<none>" : "ZZ");
  }
  setEventSource(&script);
}

TEST_F(WindowKit, AWindowsOwnLookUpsKeepOrClearWhatWasNotChosen) {
  // A window that is not a record form (a filter bar) declares its look-ups on a
  // FieldLookUps; a cancelled selection keeps the code as typed or empties the field.
  struct Window_ : WindowManager {
    using WindowManager::WindowManager;
    FieldLookUps lookUps;
    int takeAccepted(Control& c) override {
      return lookUps.take(*this, c) == Level::Benign ? WindowManager::takeAccepted(c) : Level::Notify;
    }
  };
  struct Case {
    LookUpCancelled cancelled;
    bool choose;
    const char* left;  // what the field holds afterwards
  };
  for (const Case& c :
       {Case{LookUpCancelled::KeepsCode, false, "ZZ"}, Case{LookUpCancelled::ClearsCode, false, ""},
        Case{LookUpCancelled::ClearsCode, true, "EXT"}}) {
    SCOPED_TRACE(c.left);
    std::string code;
    ScriptedEventSource s;
    setEventSource(&s);
    s.expectWindow("Filter").type("CODE", c.choose ? "EX" : "ZZ").expectWindow("Select Service Code");
    if (c.choose)
      s.choose("List", 1).press("&Select");
    else
      s.key(Key::Esc, "List");
    s.expectWindow("Filter")
        .check([&c](Window& w) {
          EXPECT_EQ(clip(w["CODE"].value), c.left);
          if (!c.choose) {
            EXPECT_EQ(w.focus, w["CODE"].id);  // nothing chosen: the focus stays
          }
        })
        .press("Close");
    Window w("Filter", {0, 0, 100, 60});
    Control& entry = w.entry("CODE", Binding::local(code, 10), "@s10");
    Control& close = w.button("Close", "Close");
    Window_ window("Filter", w);
    window.setCancelControl(&close);
    window.lookUps.add(entry,
                       {.access = ACCESS_SERVICE,
                        .key = SERVICE.BY_SERVICE,
                        .selection = [](const std::string& typed) { test::SelectSERVICE_SQL(typed); }},
                       LookUpWhen::FieldAccepted, c.cancelled);
    window.run();
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_EQ(clip(code), c.left);
  }
  setEventSource(&script);
}

TEST_F(WindowKit, ListButtonsKeepAnEmptyCloseAndControlsBeforeIt) {
  Window l("List", {0, 0, 100, 100});
  auto b = declareListButtons(l, {.add = {}, .edit = {}, .remove = {}, .close = {}, .closeWithoutText = true},
                              [&] { l.list("Second"); });
  ASSERT_NE(b.close, nullptr);
  EXPECT_EQ(b.close->text, "");
  EXPECT_EQ(b.close->name, "Close");
  EXPECT_LT(l["Second"].id, b.close->id);  // declared between the buttons and Close
  // Without the flag an empty Close text still leaves Close out.
  Window n("List", {0, 0, 100, 100});
  EXPECT_EQ(declareListButtons(n, {.close = {}}).close, nullptr);
}

TEST_F(WindowKit, ListColumnsAreNamedByTheRecordsMembers) {
  using R = dict::SERVICE_Record;
  Window w("Kit", {0, 0, 100, 100});
  Control& list = w.list("List");
  SqlList rows(w, list, ACCESS_SERVICE, "SER");
  rows.addColumn("Description", rows.addSelectField(&R::DESCR), "@s25");
  rows.addColumn("Code", rows.addSelectField(&R::SERVICE, R::BY_SERVICE), "@s10");
  rows.addSelectFields(&R::CUB_CONV, &R::MAX_WEIGHT);
  rows.setSort(1, true);
  ASSERT_TRUE(rows.load());
  // The member's field is read and shown; the key orders its column.
  EXPECT_NE(rows.lastSql().find("`SER`.`DESCR`"), std::string::npos) << rows.lastSql();
  EXPECT_NE(rows.lastSql().find("`SER`.`MAX_WEIGHT`"), std::string::npos) << rows.lastSql();
  // Cells are padded to their pictures; the values are compared without the blanks.
  const auto cells = [](const ListRow& row) {
    return clip(row.cells.at(0).text) + "|" + clip(row.cells.at(1).text);
  };
  ASSERT_EQ(rows.model().rows.size(), 3u);
  EXPECT_EQ(cells(rows.model().rows[0]), "Local|LOC");
  EXPECT_EQ(cells(rows.model().rows[2]), "Express|EXP");
  // The selected row's fetched fields are in the buffer, the hidden ones too.
  EXPECT_EQ(SERVICE.SERVICE.clip(), "LOC");
  EXPECT_EQ(SERVICE.CUB_CONV, 250);
  // Another table's member or key is refused when the list is declared.
  EXPECT_THROW(rows.addSelectField(&Disc::DISCOUNT), std::invalid_argument);
  EXPECT_THROW(rows.addSelectField(&R::DESCR, Disc::PRIMARY_KEY), std::invalid_argument);
  // A key-order browse names its columns the same way.
  KeyBrowse browse(w, w.list("Second"), ACCESS_SERVICE, R::BY_SERVICE);
  browse.addColumn("Code", &R::SERVICE, "@s10");
  browse.addColumn("Description", &R::DESCR, "@s25");
  ASSERT_EQ(ACCESS_SERVICE.open(), 0);
  const bool loaded = browse.load();
  ACCESS_SERVICE.close();
  ASSERT_TRUE(loaded);
  ASSERT_EQ(browse.model().rows.size(), 3u);
  EXPECT_EQ(cells(browse.model().rows[1]), "EXT|Extra");
}

TEST_F(WindowKit, TheSelectionBarIsOneDeclaration) {
  struct Case {
    SelectionBarLook look;
    std::vector<std::string> names;  // in the window's order
    std::string clearText;
  };
  const std::vector<Case> cases{
      {{}, {"GetRecords", "ClearSelection"}, ""},
      {{.clearFirst = true, .clearName = "ClearFilters"}, {"ClearFilters", "GetRecords"}, ""},
      {{.clear = ClearButton::Text}, {"GetRecords", "ClearSelection"}, "Clear"},
      {{.clear = ClearButton::None, .getName = "GETRECORDS"}, {"GETRECORDS"}, ""},
  };
  for (const Case& c : cases) {
    Window w("Bar", {0, 0, 100, 100});
    const SelectionBar bar = declareSelectionBar(w, c.look);
    ASSERT_EQ(w.count(), static_cast<int>(c.names.size()));
    for (int id = 1; id <= w.count(); ++id) EXPECT_EQ(w.control(id).name, c.names[id - 1]);
    EXPECT_EQ(bar.getRecords.text, "&Get Records");
    EXPECT_TRUE(bar.isGetRecords(bar.getRecords));
    if (c.look.clear == ClearButton::None) {
      EXPECT_EQ(bar.clear, nullptr);
      continue;
    }
    ASSERT_NE(bar.clear, nullptr);
    EXPECT_TRUE(bar.isClear(*bar.clear));
    EXPECT_FALSE(bar.isClear(bar.getRecords));
    EXPECT_EQ(bar.clear->text, c.clearText);
    EXPECT_EQ(bar.clear->icon, c.look.clear == ClearButton::Icon ? icon::Clear : "");
    if (c.look.clear == ClearButton::Icon) {
      EXPECT_EQ(bar.clear->tip, "Clear the selection");
    }
  }
}

TEST_F(WindowKit, ALoneOkTakesWhatWasTypedAndCloses) {
  std::string typed;
  ScriptedEventSource s;
  setEventSource(&s);
  s.expectWindow("Prompt").type("VALUE", "kept").press("OK");
  Window w("Prompt", {0, 0, 100, 60});
  w.entry("VALUE", Binding::local(typed), "@s10");
  Control& ok = declareLoneOk(w);
  EXPECT_FALSE(ok.isDefault);
  WindowManager prompt("Prompt", w);
  prompt.setOkControl(&ok);
  prompt.run();
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_EQ(clip(typed), "kept");
  setEventSource(&script);
}

// Criteria over local values: each a prompt and an entry in the order declared, a group
// holding its own, and what is typed lands in the local values.
TEST_F(WindowKit, CriteriaAreDeclaredOverLocalValues) {
  std::string fromClient, toClient;
  std::int16_t driver = 0;
  ScriptedEventSource s;
  setEventSource(&s);
  s.expectWindow("Criteria")
      .type("FR_CLIENT", "ACME")
      .type("TO_CLIENT", "ZETA")
      .type("DRIVER", "21")
      .press("OK");
  Window w("Criteria", {0, 0, 200, 100});
  CriteriaFields c(w);
  Control& first = c.group("RangeGroup", "Client range",
                           {{"FromPrompt", "From", "FR_CLIENT", Binding::local(fromClient, 10), "@s10"},
                            {"ToPrompt", "To", "TO_CLIENT", Binding::local(toClient, 10), "@s10"}});
  Control& alone = c.entry({"DriverPrompt", "Driver", "DRIVER", Binding::local(driver), "@n4"});
  EXPECT_EQ(first.name, "FR_CLIENT");
  EXPECT_EQ(alone.name, "DRIVER");
  EXPECT_EQ(alone.picture, "@n4");
  EXPECT_EQ(w["FromPrompt"].text, "From");
  EXPECT_EQ(w["DriverPrompt"].text, "Driver");
  const int group = w["RangeGroup"].id;
  for (const char* inside : {"FromPrompt", "FR_CLIENT", "ToPrompt", "TO_CLIENT"})
    EXPECT_EQ(w[inside].parent, group) << inside;
  EXPECT_EQ(w["DriverPrompt"].parent, 0);
  EXPECT_EQ(alone.parent, 0);
  // Prompt before its entry, criteria in the order given.
  EXPECT_LT(w["FromPrompt"].id, first.id);
  EXPECT_LT(first.id, w["ToPrompt"].id);
  EXPECT_LT(w["TO_CLIENT"].id, w["DriverPrompt"].id);
  EXPECT_LT(w["DriverPrompt"].id, alone.id);
  Control& ok = declareLoneOk(w);
  WindowManager dialog("Criteria", w);
  dialog.setOkControl(&ok);
  dialog.run();
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  EXPECT_EQ(clip(fromClient), "ACME");
  EXPECT_EQ(clip(toClient), "ZETA");
  EXPECT_EQ(driver, 21);
  setEventSource(&script);
}

// A criterion may be a drop list (its picture reads the choice) or a value only shown;
// the prompt declared with each is found from it, to hide the two together.
TEST_F(WindowKit, CriteriaMayBeDropListsAndShownValues) {
  std::string branch = "SYD";
  std::int32_t count = 42;
  Window w("Criteria", {0, 0, 200, 100});
  CriteriaFields c(w);
  Control& list = c.entry(Criterion::dropList("BranchPrompt", "Branch", "SEL_BRANCH",
                                              Binding::local(branch, 3), {"", "MEL", "SYD"}, "@s3"));
  Control& shown = c.entry(
      Criterion::shown("CountPrompt", "Number of records:", "RecordCount", Binding::local(count), "@n8"));
  Control& plain = c.entry({"NamePrompt", "Name", "NAME", Binding(), "@s20"});
  struct Expected {
    const Control* control;
    ControlKind kind;
    const char* picture;
    const char* prompt;
  };
  for (const Expected& e : {Expected{&list, ControlKind::DropList, "@s3", "Branch"},
                            Expected{&shown, ControlKind::String, "@n8", "Number of records:"},
                            Expected{&plain, ControlKind::Entry, "@s20", "Name"}}) {
    SCOPED_TRACE(e.control->name);
    EXPECT_EQ(e.control->kind, e.kind);
    EXPECT_EQ(e.control->picture, e.picture);
    const Control& prompt = c.promptOf(*e.control);
    EXPECT_EQ(prompt.kind, ControlKind::Prompt);
    EXPECT_EQ(prompt.text, e.prompt);
    EXPECT_EQ(prompt.id + 1, e.control->id);
  }
  EXPECT_EQ(list.choices, (std::vector<std::string>{"", "MEL", "SYD"}));
  w.display();
  EXPECT_EQ(clip(list.value), "SYD");
  EXPECT_EQ(clip(left(shown.value)), "42");
}

TEST_F(WindowKit, ALookUpUnderAParentCodeFindsOnlyThatParentsRows) {
  // A discount's service looked up under its client: the code is the key's second part.
  exec("INSERT INTO custdisc (CLIENT_CODE, SERVICE, DISCOUNT) VALUES ('P1', 'EXP', 5)");
  std::string parent;
  int selections = 0;
  const LookUpTable table{.access = ACCESS_CUSTDISC,
                          .key = CUSTDISC.PRIMARY_KEY,
                          .selection = [&](const std::string&) { ++selections; },
                          .codeComponent = 1,
                          .scope = [&] { CUSTDISC.CLIENT_CODE = parent; }};
  struct Case {
    const char* parent;
    const char* code;
    LookUpResult result;
  };
  for (const Case& c : {Case{"P1", "EXP", LookUpResult::Kept}, Case{"P2", "EXP", LookUpResult::Cancelled},
                        Case{"P1", "LOC", LookUpResult::Cancelled}}) {
    SCOPED_TRACE(std::string(c.parent) + "/" + c.code);
    parent = c.parent;
    std::string code = c.code;
    GLOBALRESPONSE = response::Cancelled;
    EXPECT_EQ(lookUpCode(table, code), c.result);
    EXPECT_EQ(code, c.code);
  }
  EXPECT_EQ(selections, 2);  // the codes not found under their parent
}
