// Threads, timers and nested windows; posting between threads; the refresh broadcast
// reaching a list on another thread; the queued source a renderer uses; window
// positions in the INI object; documents opened without a shell; the file dialog hook.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

#include "dictionary/library/vokglob.h"
#include "dictionary/tables/service.h"
#include "platform/base/ini_file.h"
#include "platform/base/text_util.h"
#include "platform/ui/document_opener.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/procedure_thread.h"
#include "platform/ui/queued_event_source.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"
#include "tests/ui/service_windows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace std::chrono_literals;

// Queues steps on a scripted event source and then runs a window, whose loop takes those steps as
// events until one closes it; the checks run inside that loop. Tests with a second thread give it
// a source of its own, wait on a promise or a locked queue until its window is up, and join it
// before reading what it wrote. Registering the environment during static initialisation gets the
// INI path set and the database ready before the first test body runs.
static auto* const threadsTestEnv = ::testing::AddGlobalTestEnvironment(new test::UiDatabase("ui_threads"));

namespace {

// A board: ticks every hundredth of a second; "Details" opens a window nested on the
// same thread.
class Board : public WindowManager {
 public:
  // The base receives w_ before that member is constructed, so the controls are added in the body,
  // when the window exists.
  Board() : WindowManager("BrowseBoard", w_), w_("Board", {5, 5, 300, 200}) {
    w_.button("Details", "&Details");
    w_.button("Close", "Close");
    w_.timer = 1;
  }
  std::atomic<int> ticks{0};
  // Copies of ticks taken as the nested window opens and closes; -1 means that moment has not
  // come.
  int ticksAtNestedOpen = -1, ticksAtNestedClose = -1;
  std::vector<int> posted;

 protected:
  // Counts and returns without calling the base, so a tick has no other effect on the board.
  int takeTimer() override {
    ++ticks;
    return Level::Benign;
  }
  // Records the code in order of arrival, then still hands the event to the base so that posted
  // events get their normal handling.
  int takeWindowEvent(const Event& e) override {
    if (e.kind == EventKind::Posted) posted.push_back(e.code);
    return WindowManager::takeWindowEvent(e);
  }
  int takeAccepted(Control& c) override {
    if (c.name == "Close") closeWindow(1);
    if (c.name == "Details") {
      // Declared before the manager that refers to it, so it is destroyed after that manager.
      Window inner("Details of the job");
      inner.button("OK", "OK");
      // Samples the board's ticks before the base's init and again before the base's kill, so the
      // two values enclose the time the nested window is up. A single tick reaching the board in
      // between would make them differ.
      struct Inner : WindowManager {
        Inner(Window& w, Board& b) : WindowManager("ViewDetails", w), board(b) {}
        Board& board;
        int init() override {
          board.ticksAtNestedOpen = board.ticks;
          return WindowManager::init();
        }
        int kill() override {
          board.ticksAtNestedClose = board.ticks;
          return WindowManager::kill();
        }
        int takeAccepted(Control&) override {
          closeWindow(1);
          return Level::Benign;
        }
      } nested(inner, *this);
      // Blocks inside the board's own handler: the outer loop goes on only when the nested one has
      // ended.
      nested.run();
    }
    return Level::Benign;
  }

 private:
  Window w_;
};

class Threads : public test::ScriptedTest {};

std::string descr(const std::string& code) {
  db::Statement st;
  EXPECT_TRUE(st.run("SELECT DESCR FROM service WHERE SERVICE = ?", {code}));
  return st.fetch() ? st.text(1).value_or("") : "<none>";
}

}  // namespace

TEST_F(Threads, NestedWindowStopsTheOuterWindowsTimer) {
  Board board;
  script.idle(100ms)
      .check([&board](Window&) { EXPECT_GT(board.ticks, 0); })
      .press("&Details")
      .expectWindow("Details of the job")
      .idle(200ms)  // the board would tick about 20 times meanwhile
      .press("OK")
      .idle(100ms)
      .press("Close");
  board.run();
  expectCleanRun();
  EXPECT_EQ(board.ticksAtNestedOpen, board.ticksAtNestedClose);
  EXPECT_GT(board.ticks, board.ticksAtNestedClose);  // ticking again afterwards
}

TEST_F(Threads, ProcedureOnItsOwnThreadWithItsOwnBuffersAndPostedEvents) {
  // A marker in this thread's buffer: if the buffers were shared, the new thread would read "MAIN"
  // instead of an empty field.
  SERVICE.SERVICE = "MAIN";
  ScriptedEventSource boardScript;
  std::promise<void> running;
  Board* started = nullptr;
  // The first step signals from inside the running loop, so nothing is posted before the board can
  // receive it. The idle step leaves time for the second code to arrive before Close.
  boardScript.check([&running](Window&) { running.set_value(); }).waitPosted(5s).idle(100ms).press("Close");
  std::string bufferSeen;
  // The lambda and the script refer to locals of this test, so the thread must be joined before
  // they go out of scope.
  ProcedureThread t = start(
      [&] {
        bufferSeen = SERVICE.SERVICE.clip();  // the thread's own buffer: empty
        Board board;
        started = &board;
        board.run();
        // Checked on the board's own thread after its loop has ended, so posted needs no lock.
        EXPECT_EQ(board.posted, (std::vector<int>{7, 8}));
      },
      &boardScript);
  running.get_future().wait();
  Event e;
  e.kind = EventKind::Posted;
  e.code = 7;
  EXPECT_TRUE(postEvent(t.threadNo(), e));
  e.code = 8;
  EXPECT_TRUE(postEvent(t.threadNo(), e));
  // bufferSeen and the script's problems are written by the other thread; they may be read only
  // after this join.
  t.join();
  EXPECT_EQ(bufferSeen, "");
  EXPECT_EQ(SERVICE.SERVICE.clip(), "MAIN");
  EXPECT_TRUE(boardScript.problems().empty()) << ::testing::PrintToString(boardScript.problems());
}

TEST_F(Threads, RefreshBroadcastReachesAListOnAnotherThread) {
  test::emptyTables({"SERVICE"});
  ASSERT_TRUE(
      db::Connection::forThread().execute("INSERT INTO service (SERVICE, DESCR) VALUES ('LOC', 'Local')"));
  ScriptedEventSource listScript;
  // Set once the list has shown its first rows. Without that wait the insert could come first and
  // "NEW" would already be in before.
  std::promise<void> listing;
  std::vector<std::string> before, after;
  auto codes = [](Window& w) {
    std::vector<std::string> out;
    for (const auto& r : w.listOf(w["List"]).rows) out.push_back(clip(r.cells[0].text));
    return out;
  };
  // The list has to be told of the insert by a posted event; the short idle after it lets the list
  // read again before its rows are taken.
  listScript
      .check([&](Window& w) {
        before = codes(w);
        listing.set_value();
      })
      .waitPosted(5s)
      .idle(20ms)
      .check([&](Window& w) { after = codes(w); })
      .press("Close");
  ProcedureThread t = start([] { test::BrowseSERVICE(); }, &listScript);
  listing.get_future().wait();
  // This thread adds a service through the form, which sends "|SERVICE|".
  script.type("SER:SERVICE", "NEW").type("SER:DESCR", "New one").press("OK");
  // The new record is primed before the form opens with an insert request.
  ASSERT_EQ(ACCESS_SERVICE.primeRecord(), 0);
  GLOBALREQUEST = request::Insert;
  test::UpdateSERVICE();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  t.join();
  expectCleanRun();
  EXPECT_TRUE(listScript.problems().empty()) << ::testing::PrintToString(listScript.problems());
  EXPECT_EQ(before, (std::vector<std::string>{"LOC"}));
  EXPECT_EQ(after, (std::vector<std::string>{"LOC", "NEW"}));
  EXPECT_EQ(descr("NEW"), "New one");
}

TEST_F(Threads, QueuedSourceExchangesMessagesWithAGuiThread) {
  // A stand-in for the renderer: it sees snapshots and answers from "its" thread.
  std::mutex m;
  std::condition_variable cv;
  std::deque<ViewUpdate> updates;
  // Created by the GUI thread but used here as well. This thread touches it after taking the
  // Opened update through the mutex, by which time the pointer has been set.
  std::unique_ptr<QueuedEventSource> source;
  std::string typed;
  ProcedureThread t = start([&] {
    // Built on the GUI thread because current() must yield that thread's mailbox, the one deliver
    // and answer have to reach.
    source = std::make_unique<QueuedEventSource>(
        [&](ViewUpdate u) {
          std::lock_guard lock(m);
          updates.push_back(std::move(u));
          cv.notify_all();
        },
        ThreadContext::current().sharedMailbox());
    setEventSource(source.get());
    Window w("Queued");
    w.entry("Name", Binding::local(typed));
    Control& ok = w.button("OK", "OK");
    struct Form : WindowManager {
      using WindowManager::WindowManager;
      // Runs when OK completes the form and waits in message() for the answer. Any answer but Yes
      // returns Notify without calling the base, so the form is not completed.
      int takeCompleted() override {
        if (message("Save?", "Confirm", Icon::Question, Button::Yes | Button::No) != Button::Yes)
          return Level::Notify;
        return WindowManager::takeCompleted();
      }
    } form("QueuedForm", w);
    form.setOkControl(&ok);
    EXPECT_EQ(form.run(), response::Completed);
    // Uninstalls the source before the thread ends; the object itself lives on in the test.
    setEventSource(nullptr);
  });
  // Returns the next update of the wanted kind and discards those before it, so kinds must be
  // awaited in the order they occur. After five seconds without an update it returns an empty one,
  // which lets the expectations fail instead of hanging the test.
  auto wait = [&](ViewUpdate::Kind kind) {
    std::unique_lock lock(m);
    for (;;) {
      cv.wait_for(lock, 5s, [&] { return !updates.empty(); });
      if (updates.empty()) return ViewUpdate{};
      ViewUpdate u = std::move(updates.front());
      updates.pop_front();
      if (u.kind == kind) return u;
    }
  };
  ViewUpdate opened = wait(ViewUpdate::Kind::Opened);
  ASSERT_EQ(opened.snapshot.title, "Queued");
  Event type;
  type.kind = EventKind::Accepted;
  // Controls are addressed by the ids in the snapshot, since the renderer's side never touches the
  // Window itself.
  type.control = opened.snapshot.control("Name")->id;
  type.hasValue = true;
  type.value = "From the GUI";
  source->deliver(opened.window, type);
  Event press;
  press.kind = EventKind::Accepted;
  press.control = opened.snapshot.control("OK")->id;
  source->deliver(opened.window, press);
  ViewUpdate question = wait(ViewUpdate::Kind::Message);
  EXPECT_EQ(question.message.text, "Save?");
  // Matches the answer to its question by id; the GUI thread is still inside takeCompleted at this
  // point.
  source->answer(question.question, Button::Yes);
  ViewUpdate closed = wait(ViewUpdate::Kind::Closed);
  EXPECT_EQ(closed.snapshot.control("Name")->value, "From the GUI");
  t.join();
  EXPECT_EQ(typed, "From the GUI");
}

TEST_F(Threads, WindowPositionIsKeptUnderTheProcedureName) {
  {
    Board board;
    // Moves the window while it is open; closing it is what stores the new rectangle.
    script.check([](Window& w) { w.at = {40, 50, 320, 210}; }).press("Close");
    board.run();
  }
  EXPECT_EQ(dict::currentIni().fetch("BrowseBoard", "XPos"), "40");
  EXPECT_EQ(dict::currentIni().fetch("BrowseBoard", "Height"), "210");
  // A new board starts from {5, 5, 300, 200}, so x = 40 and width = 320 can only have come from
  // the INI object.
  Board again;
  script
      .check([](Window& w) {
        EXPECT_EQ(w.at.x, 40);
        EXPECT_EQ(w.at.width, 320);
      })
      .press("Close");
  again.run();
  expectCleanRun();
}

TEST_F(Threads, DocumentsOpenWithoutAShellAndTheFileDialogAsksTheSource) {
  auto dir = std::filesystem::temp_directory_path() / ("vok_ui_open_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // A shell would break this name at the spaces and start a second command at the semicolon.
  auto odd = dir / "job 1; touch pwned";
  // touch creates the file it is given, so the file's existence shows which path arrived.
  SpawnOpener touch("touch");
  setDocumentOpener(&touch);
  EXPECT_TRUE(openDocument(odd));
  // The opener is a local of this test, so the global pointer to it is cleared once it has been
  // used.
  setDocumentOpener(nullptr);
  // The spawned program may still be running when openDocument returns, so this polls for up to
  // 200 x 10 ms, two seconds.
  for (int i = 0; i < 200 && !std::filesystem::exists(odd); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(std::filesystem::exists(odd));  // the path arrived whole, as one argument
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  EXPECT_FALSE(SpawnOpener("/nonexistent/opener").open(odd));
  std::filesystem::remove_all(dir);

  // Answers are used up in order; nullopt stands for a dialog closed without a choice.
  script.answerFile("/tmp/chosen.pdf").answerFile(std::nullopt);
  EXPECT_EQ(askFile({.title = "Attach"}), "/tmp/chosen.pdf");
  EXPECT_EQ(askFile({.title = "Attach"}), std::nullopt);
  expectCleanRun();
}
