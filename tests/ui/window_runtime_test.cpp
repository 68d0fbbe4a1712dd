// The window runtime on its own: windows declared as data, the accept loop with its
// completion pass and refusable close, keys, message windows (also the error object's)
// and what the scripted event source records.
#include <gtest/gtest.h>

#include "platform/base/decimal.h"
#include "platform/base/text_util.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

static auto* const windowRuntimeTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("ui_runtime"));

namespace {

// A small window: a name that must not be empty, a count, a date, a tick box, a drop
// list and OK / Cancel.
struct Details {
  std::string name;
  int count = 0;
  Date when;
  std::string urgent;
  std::string state = "NSW";
};

class DetailsWindow : public WindowManager {
 public:
  explicit DetailsWindow(Details& d)
      : WindowManager("EditDetails", w_), d_(d), w_("Details", {10, 10, 200, 120}) {
    w_.prompt("NamePrompt", "&Name:");
    name_ = &w_.entry("Name", Binding::local(d.name), "@s20");
    w_.entry("Count", Binding::local(d.count), "@n_6");
    w_.entry("When", Binding::local(d.when), "@D6");
    w_.check("Urgent", "&Urgent", Binding::local(d.urgent));
    w_.dropList("State", Binding::local(d.state), {"NSW", "VIC", "QLD"});
    Control& ok = w_.button("OK", "&OK");
    ok.isDefault = true;
    setOkControl(&ok);
    setCancelControl(&w_.button("Cancel", "&Cancel"));
    print_ = &w_.button("Print", "&Print");
    standard_ = &w_.button("Standard", "&Standard Count");
    clear_ = &w_.button("Clear", "C&lear");
    w_.alerts.insert(Key::Esc);
    w_.alerts.insert(Key::Enter);
  }
  int refusals = 0;
  std::vector<std::string> focused;  // controls the operator moved into, in order
  std::vector<int> printedCounts;    // the count each Print took

 protected:
  int takeSelected(Control& c) override {
    focused.push_back(c.name);
    // Reaching OK with no name sends the operator back to the name.
    if (c.name == "OK" && d_.name.empty()) select(*name_);
    return WindowManager::takeSelected(c);
  }
  int takeAccepted(Control& c) override {
    if (&c == name_ && d_.name.empty()) {
      ++refusals;
      message("A name is required.", "Warning", Icon::Exclamation);
      return Level::Notify;
    }
    // Print acts on what the window shows, as a report window's button does.
    if (&c == print_) {
      if (!takeEntries()) return Level::Notify;
      printedCounts.push_back(d_.count);
      return Level::Notify;
    }
    // A look-up gives the count a value; a clear starts the count again. Neither reads
    // what the entries hold.
    if (&c == standard_ || &c == clear_) {
      if (&c == clear_) window().forgetRefused();
      d_.count = &c == standard_ ? 40 : 0;
      window().display();
      return Level::Notify;
    }
    return WindowManager::takeAccepted(c);
  }
  int takeCloseEvent() override {
    if (response() == response::Completed) return Level::Benign;
    return message("Close without saving?", "Confirm", Icon::Question, Button::Yes | Button::No,
                   Button::No) == Button::Yes
               ? Level::Benign
               : Level::Notify;
  }

 private:
  Details& d_;
  Control* print_ = nullptr;
  Control* standard_ = nullptr;
  Control* clear_ = nullptr;
  Window w_;
  Control* name_ = nullptr;
};

class WindowRuntime : public test::ScriptedTest {};

}  // namespace

TEST_F(WindowRuntime, TypedValuesReachTheirVariablesThroughPictures) {
  Details d;
  script.type("Name", "Acme Freight")
      .type("Count", "1,234")
      .type("When", "13/12/2026")
      .press("Urgent")
      .type("State", "VIC")
      .press("OK");
  DetailsWindow w(d);
  EXPECT_EQ(w.run(), response::Completed);
  expectCleanRun();
  EXPECT_EQ(d.name, "Acme Freight");
  EXPECT_EQ(d.count, 1234);
  EXPECT_EQ(d.when, Date::fromYmd(2026, 12, 13));
  EXPECT_EQ(d.urgent, "Y");
  EXPECT_EQ(d.state, "VIC");
  // What was shown: the window as it opened and as it closed.
  auto opened = script.opened();
  ASSERT_EQ(opened.size(), 1u);
  const auto& first = opened.front();
  EXPECT_EQ(first.title, "Details");
  EXPECT_EQ(first.procedure, "EditDetails");
  ASSERT_NE(first.control("Name"), nullptr);
  EXPECT_EQ(first.control("Name")->kind, ControlKind::Entry);
  EXPECT_EQ(first.control("&Name:"), nullptr);  // texts are found without the '&'
  EXPECT_EQ(first.control("Name:")->kind, ControlKind::Prompt);
  EXPECT_EQ(first.control("State")->choices.size(), 3u);
  auto closed = script.closed();
  const auto& last = closed.back();
  EXPECT_EQ(last.control("Count")->value, "  1234");
  EXPECT_EQ(last.control("When")->value, "13/12/2026");
}

TEST_F(WindowRuntime, FocusTheOperatorMovesReachesTheWindow) {
  Details d;
  script.focus("Count")
      .check([](Window& w) { EXPECT_EQ(w.focus, w["Count"].id); })
      .focus("OK")
      .check([](Window& w) { EXPECT_EQ(w.focus, w["Name"].id); })
      .type("Name", "Acme")
      .focus("OK")
      .check([](Window& w) { EXPECT_EQ(w.focus, w["OK"].id); })
      .press("OK");
  DetailsWindow w(d);
  EXPECT_EQ(w.run(), response::Completed);
  expectCleanRun();
  EXPECT_EQ(w.focused, (std::vector<std::string>{"Count", "OK", "OK"}));
}

// ... and the operator is told why, naming the field. The entry keeps what was typed and
// the focus, also when the window shows its variables again; OK tells the same refusal
// again and saves nothing until the entry is mended.
TEST_F(WindowRuntime, TextThatThePictureCannotReadLeavesTheVariable) {
  struct Case {
    const char* control;
    const char* typed;
    const char* mended;
  };
  for (Case c : {Case{"Count", "twelve", "12"}, Case{"When", "31/02/2026", "02/01/2026"},
                 Case{"When", "13/13/2026", "02/01/2026"}, Case{"Count", "99999999999", "12"},
                 Case{"Count", "1,5", "12"}}) {
    SCOPED_TRACE(std::string(c.control) + " = " + c.typed);
    Details d;
    d.count = 7;
    d.when = Date::fromYmd(2026, 1, 2);
    ScriptedEventSource local;
    setEventSource(&local);
    int countAtOk = -1;
    auto typedKept = [&](Window& w) {
      EXPECT_EQ(w[c.control].value, c.typed);
      EXPECT_EQ(w.focus, w[c.control].id);
      EXPECT_EQ(d.count, 7);
      EXPECT_EQ(d.when, Date::fromYmd(2026, 1, 2));
    };
    local.type("Name", "X")
        .type(c.control, c.typed)
        .answer("Invalid Entry", Button::Ok)
        .check(typedKept)
        .check([](Window& w) { w.display(); })  // the window shows its variables again
        .check(typedKept)
        .press("OK")
        .answer("Invalid Entry", Button::Ok)
        .check(typedKept)
        .type(c.control, c.mended)
        .check([&](Window&) { countAtOk = d.count; })
        .press("OK");
    DetailsWindow w(d);
    EXPECT_EQ(w.run(), response::Completed);
    EXPECT_TRUE(local.problems().empty()) << ::testing::PrintToString(local.problems());
    EXPECT_TRUE(local.finished());
    ASSERT_EQ(local.messages().size(), 2u);
    EXPECT_EQ(local.messages()[0].text.rfind(c.control, 0), 0u) << local.messages()[0].text;
    EXPECT_EQ(local.messages()[1].text, local.messages()[0].text);
    if (std::string(c.control) == "Count") {
      EXPECT_EQ(countAtOk, 12);
    } else {
      EXPECT_EQ(d.when, Date::fromYmd(2026, 1, 2));  // the mended date, as stored before
    }
  }
  setEventSource(&script);
}

// A button that acts on what the window shows through its own code (not OK's pass)
// waits while an entry holds refused text; Cancel still leaves.
TEST_F(WindowRuntime, AButtonThatActsOnTheEntriesWaitsForARefusedOne) {
  Details d;
  d.count = 7;
  std::vector<int> printed;
  script.type("Count", "1,5")
      .answer("Invalid Entry", Button::Ok)
      .press("Print")
      .answer("Invalid Entry", Button::Ok)
      .check([](Window& w) {
        EXPECT_EQ(w["Count"].value, "1,5");
        EXPECT_EQ(w.focus, w["Count"].id);
      })
      .type("Count", "12")
      .press("Print")
      .type("Count", "x")
      .answer("Invalid Entry", Button::Ok)
      .press("Cancel")
      .answer("Close without saving?", Button::Yes);
  DetailsWindow w(d);
  EXPECT_EQ(w.run(), response::Cancelled);
  expectCleanRun();
  EXPECT_EQ(w.printedCounts, std::vector<int>{12});
  ASSERT_EQ(script.messages().size(), 4u);
  EXPECT_EQ(script.messages()[1].text, script.messages()[0].text);
}

// A button that reads no entry goes through while one holds refused text, and a value
// its code gives the variable replaces the text: a look-up's new value, and a clear's
// value even where the variable held it already. OK then takes the entry as shown.
TEST_F(WindowRuntime, AValueTheLogicGivesReplacesARefusedEntry) {
  struct Case {
    const char* button;
    int count;
    const char* shown;
  };
  for (Case c : {Case{"Standard", 40, "    40"}, Case{"Clear", 0, "     0"}}) {
    SCOPED_TRACE(c.button);
    Details d;
    ScriptedEventSource local;
    setEventSource(&local);
    local.type("Name", "X")
        .type("Count", "1,5")
        .answer("Invalid Entry", Button::Ok)
        .check([](Window& w) { EXPECT_EQ(w["Count"].value, "1,5"); })
        .press(c.button)
        .check([&c](Window& w) { EXPECT_EQ(w["Count"].value, c.shown); })
        .press("OK");
    DetailsWindow w(d);
    EXPECT_EQ(w.run(), response::Completed);
    EXPECT_TRUE(local.problems().empty()) << ::testing::PrintToString(local.problems());
    EXPECT_TRUE(local.finished());
    EXPECT_EQ(local.messages().size(), 1u);
    EXPECT_EQ(d.count, c.count);
  }
  setEventSource(&script);
}

TEST_F(WindowRuntime, CompletionPassStopsAtTheFirstRefusedEntry) {
  Details d;
  script.press("OK")
      .answer("A name is required.", Button::Ok)
      .check([](Window& w) { EXPECT_EQ(w.focus, w["Name"].id); })
      .type("Name", "")
      .answer("A name is required.", Button::Ok)
      .type("Name", "Bravo")
      .key(Key::Enter);  // presses the default button, OK
  DetailsWindow w(d);
  EXPECT_EQ(w.run(), response::Completed);
  expectCleanRun();
  EXPECT_EQ(w.refusals, 2);
  EXPECT_EQ(d.name, "Bravo");
}

TEST_F(WindowRuntime, CloseIsRefusedUntilTheLogicAllowsIt) {
  Details d;
  script.type("Name", "Changed")
      .key(Key::Esc)
      .answer("Confirm", Button::No)
      .check([](Window& w) { EXPECT_EQ(clip(w["Name"].value), "Changed"); })
      .press("Cancel")
      .answer("Close without saving?", Button::Yes);
  DetailsWindow w(d);
  EXPECT_EQ(w.run(), response::Cancelled);
  expectCleanRun();
  ASSERT_EQ(script.messages().size(), 2u);
  EXPECT_EQ(script.messages()[0].answer, Button::No);
  EXPECT_EQ(script.messages()[1].answer, Button::Yes);
}

TEST_F(WindowRuntime, AcceptedEventsOfDisabledOrHiddenControlsAreDropped) {
  Details d;
  d.name = "Kept";
  script
      .check([](Window& w) {
        w["Name"].disabled = true;
        w["Count"].hidden = true;
      })
      .type("Name", "Lost")
      .type("Count", "99")
      .press("OK");
  DetailsWindow w(d);
  EXPECT_EQ(w.run(), response::Completed);
  EXPECT_EQ(d.name, "Kept");
  EXPECT_EQ(d.count, 0);
}

TEST_F(WindowRuntime, MessageWindowsAnswerAndRecord) {
  struct Case {
    unsigned buttons, defaultButton, answer;
  };
  for (Case c : {Case{Button::Ok, 0, Button::Ok}, Case{Button::Yes | Button::No, Button::No, Button::Yes},
                 Case{Button::Yes | Button::No | Button::Cancel, Button::Yes, Button::Cancel}}) {
    script.answer("Question", c.answer);
    EXPECT_EQ(message("First line|second line", "Question", Icon::Question, c.buttons, c.defaultButton),
              c.answer);
  }
  // The error object's messages come as message windows too.
  script.answer("Confirm Delete", Button::Yes);
  EXPECT_EQ(ErrorManager::current()->throwMessage(Msg::ConfirmDelete), Level::Benign);
  expectCleanRun();
  auto shown = script.messages();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].text, "First line|second line");
  EXPECT_EQ(shown[3].caption, "Confirm Delete");
}

TEST_F(WindowRuntime, SurprisesAreRecordedAsProblems) {
  Details d;
  script.type("Nonexistent", "x").answer("Never shown", Button::Ok);
  DetailsWindow w(d);
  EXPECT_EQ(w.run(), response::Cancelled);  // the script ran out: closed, then abandoned
  auto problems = script.problems();
  ASSERT_GE(problems.size(), 3u);
  EXPECT_NE(problems[0].find("no control \"Nonexistent\""), std::string::npos);
  EXPECT_NE(problems[1].find("Never shown"), std::string::npos);
  EXPECT_NE(problems[2].find("the script ended"), std::string::npos);
}

TEST_F(WindowRuntime, WindowWithoutEventSourceClosesAtOnce) {
  test::ScriptedTest::TearDown();  // no source on this thread: the headless default
  Details d;
  DetailsWindow w(d);
  EXPECT_EQ(w.run(), response::Cancelled);
  EXPECT_EQ(message("Unattended", "Information", Icon::Information, Button::Yes | Button::No, Button::No),
            Button::No);
  test::ScriptedTest::SetUp();
}
