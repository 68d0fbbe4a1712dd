// The selection window, the key-order browse limited to a parent, and the process with
// its progress window, on the real tables.
#include <gtest/gtest.h>

#include "dictionary/tables/custdisc.h"
#include "dictionary/tables/service.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/process_window.h"
#include "platform/ui/request.h"
#include "tests/ui/service_windows.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

// GoogleTest owns the environment once it is added; the static exists so that the registration
// happens during initialization.
static auto* const selectProcessTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("ui_select_process"));

namespace {

using vok::test::exec;

// Returns the first cell of each row the window holds at that moment, without trailing spaces.
// That is the loaded page, not the whole table, and an empty list gives an empty vector.
std::vector<std::string> shown(Window& w) {
  std::vector<std::string> out;
  for (const auto& r : w.listOf(w["List"]).rows) out.push_back(clip(r.cells[0].text));
  return out;
}

class SelectAndProcess : public test::ScriptedTest {
 protected:
  // Both tables are emptied before each test, so the exact lists expected below depend on these
  // three services alone. All get a CUB_CONV of 250, a value no list column shows.
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"SERVICE", "CUSTDISC"});
    for (auto [code, descr] : {std::pair{"EXP", "Express"}, {"EXT", "Extra"}, {"LOC", "Local"}})
      exec("INSERT INTO service (SERVICE, DESCR, CUB_CONV) VALUES (?, ?, 250)", {code, descr});
  }
};

}  // namespace

TEST_F(SelectAndProcess, SelectionLeavesTheWholeRowInTheCallersBuffer) {
  struct Case {
    std::string typed;
    std::vector<std::string> listed;
    bool choose;
    int response;
  };
  // "EX" narrows the list to EXP and EXT, and a row is chosen. "*ALL" lists all three and is left
  // with Esc. "Z" matches nothing, so Select is pressed on an empty list and must answer
  // Cancelled.
  for (const Case& c : {Case{"EX", {"EXP", "EXT"}, true, response::Completed},
                        Case{"*ALL", {"EXP", "EXT", "LOC"}, false, response::Cancelled},
                        Case{"Z", {}, true, response::Cancelled}}) {
    SCOPED_TRACE(c.typed);
    // Each case has its own source, so problems() reports on that case alone.
    ScriptedEventSource s;
    setEventSource(&s);
    // The buffer is cleared so that the row found in it afterwards can only have come from the
    // selection.
    SERVICE = dict::SERVICE_Record{};
    s.check([&c](Window& w) { EXPECT_EQ(shown(w), c.listed); });
    if (c.choose) {
      // Rows count from 0, so 1 picks the second of EXP and EXT, the EXT expected below.
      if (!c.listed.empty()) s.choose("List", 1);
      s.press("&Select");
    } else {
      s.key(Key::Esc, "List");
    }
    GLOBALREQUEST = request::Select;
    test::SelectSERVICE_SQL(c.typed);
    EXPECT_EQ(GLOBALRESPONSE, c.response);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    if (c.response == response::Completed) {
      EXPECT_EQ(SERVICE.SERVICE.clip(), "EXT");
      EXPECT_EQ(SERVICE.CUB_CONV, 250);  // not a list column: read again from the table
    }
  }
  // Without a request there is no Select button.
  ScriptedEventSource s;
  // GLOBALREQUEST is not set here, so this part relies on the earlier runs having left no request
  // behind.
  setEventSource(&s);
  s.check([](Window& w) { EXPECT_TRUE(w["&Select"].hidden); }).press("Close");
  test::SelectSERVICE_SQL("");
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  // The fixture's script becomes the source again before s goes out of scope.
  setEventSource(&script);
}

TEST_F(SelectAndProcess, KeyOrderBrowseKeepsToTheParentAndPagesByKey) {
  // The ACM and BETA rows lie on either side of ACME in key order. ACM is also a prefix of ACME,
  // so a range that compared loosely would let ZZZ in.
  for (auto [client, service, discount] : {std::tuple{"ACME", "EXP", "5.00"},
                                           {"ACME", "LOC", "12.50"},
                                           {"ACME", "OVN", "1.00"},
                                           {"ACME", "SDY", "2.00"},
                                           {"BETA", "EXP", "3.00"},
                                           {"ACM", "ZZZ", "9.00"}})
    exec("INSERT INTO custdisc (CLIENT_CODE, SERVICE, DISCOUNT) VALUES (?, ?, ?)",
         {client, service, discount});
  // The browse takes its parent from this buffer, so the client must be set before the call.
  CUSTDISC.CLIENT_CODE = "ACME";
  script
      .check([](Window& w) {
        auto& m = w.listOf(w["List"]);
        m.pageRows = 3;
      })
      .type("Locator", "")  // re-reads with the page size just set
      .check([](Window& w) {
        auto& m = w.listOf(w["List"]);
        // Three of ACME's four rows fill the page, and SDY is left over, hence moreAfter.
        EXPECT_EQ(shown(w), (std::vector<std::string>{"EXP", "LOC", "OVN"}));
        EXPECT_TRUE(m.moreAfter);
        EXPECT_EQ(clip(m.rows[1].cells[2].text), "high");  // computed, and coloured
        // LOC's discount of 12.50 is above 10, so its whole row is red; EXP with 5.00 keeps no
        // colour.
        EXPECT_EQ(m.rows[1].cells[0].fore, rgb(255, 0, 0));
        EXPECT_EQ(m.rows[0].cells[0].fore, kNoColor);
      })
      .scrollDown("List")
      .check([](Window& w) {
        // The second page stops at SDY although BETA's row follows in the table.
        EXPECT_EQ(shown(w), (std::vector<std::string>{"SDY"}));
        EXPECT_FALSE(w.listOf(w["List"]).moreAfter);
      })
      .type("Locator", "O")
      .check([](Window& w) {
        // The locator sets where the page starts and does not filter: "O" leads to OVN, and SDY
        // follows it.
        EXPECT_EQ(shown(w), (std::vector<std::string>{"OVN", "SDY"}));
      })
      .press("Close");
  test::BrowseCUSTDISCbyClient();
  expectCleanRun();
  EXPECT_EQ(CUSTDISC.CLIENT_CODE.clip(), "ACME");
}

TEST_F(SelectAndProcess, ProcessRunsStepByTickUntilDone) {
  Window w;
  ProcessWindow::declare(w, false);
  long rows = 0;
  ProcessWindow process("ProcessSERVICE", w, [&rows](ProcessWindow& p) {
    p.showCount(++rows);
    // The step returns true to be called again. On the fifth call rows is 5, the test fails, and
    // the process ends as Completed with "5" as the last count shown.
    return rows < 5;
  });
  script.idle(std::chrono::milliseconds(2000));
  EXPECT_EQ(process.run(), response::Completed);
  EXPECT_EQ(rows, 5);
  EXPECT_EQ(script.closed().back().control("PercentText")->value, "5");
  EXPECT_EQ(script.opened().front().title, "Progress...");
  // Cancel ends it as cancelled.
  Window w2;
  ProcessWindow::declare(w2, false);
  // This step never ends by itself, so only the Cancel button can finish the run.
  ProcessWindow cancelled("ProcessSERVICE", w2, [](ProcessWindow&) { return true; });
  script.idle(std::chrono::milliseconds(250)).press("Cancel");
  EXPECT_EQ(cancelled.run(), response::Cancelled);
}

// The first step runs as soon as the window is open, not a tick later; input already
// waiting still comes first. A tick of ten seconds shows which came when.
TEST_F(SelectAndProcess, FirstStepRunsAtOnceAfterWaitingInput) {
  struct Case {
    bool cancelAtOnce;
    long stepsBeforeCancel;
  };
  // With 300 ms of idling, far less than one tick, the single step counted must be the one run at
  // opening. With Cancel already waiting, the window ends before any step, giving 0.
  for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
    Window w;
    ProcessWindow::declare(w, false);
    w.timer = 1000;
    long steps = 0;
    ProcessWindow process("ProcessSERVICE", w, [&steps](ProcessWindow&) {
      ++steps;
      return true;
    });
    if (!c.cancelAtOnce) script.idle(std::chrono::milliseconds(300));
    script.press("Cancel");
    EXPECT_EQ(process.run(), response::Cancelled);
    EXPECT_EQ(steps, c.stepsBeforeCancel) << "cancel at once: " << c.cancelAtOnce;
  }
}

TEST_F(SelectAndProcess, PausedProcessGoPauseRestart) {
  Window w;
  ProcessWindow::declare(w, true);
  long ticks = 0;
  int prepared = 0;
  ProcessWindow process(
      "PrintPaused", w,
      [&ticks](ProcessWindow&) {
        ++ticks;
        // The bound is high so that the process is still going when Esc arrives; reaching it would
        // answer Completed instead.
        return ticks < 1000;
      },
      true);
  process.prepare = [&prepared](ProcessWindow&) { ++prepared; };
  // The control keeps the name "Pause" while its text goes from Go to Restart to Pause. The
  // presses below use the text shown at that moment, the checks use the name.
  script.check([](Window& w) { EXPECT_EQ(w["Pause"].text, "Go"); })
      .idle(std::chrono::milliseconds(300))  // paused: no step runs
      .check([&ticks](Window&) { EXPECT_EQ(ticks, 0); })
      .press("Go")
      .press("Pause")  // twice before the first tick: paused again
      .check([&ticks](Window& w) {
        EXPECT_EQ(w["Pause"].text, "Restart");
        EXPECT_EQ(ticks, 0);
      })
      .press("Restart")
      .idle(std::chrono::milliseconds(350))
      .check([&ticks](Window& w) {
        EXPECT_EQ(w["Pause"].text, "Pause");
        EXPECT_GT(ticks, 0);
      })
      .key(Key::Esc);
  EXPECT_EQ(process.run(), response::Cancelled);
  expectCleanRun();
  // One run calls prepare three times over this sequence of presses, so whatever a process sets up
  // there must bear being repeated.
  EXPECT_EQ(prepared, 3);
}
