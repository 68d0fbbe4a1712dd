// Runtime behaviours asked for by the window authors: password entries, the rights
// provider's own refusal, the response of a procedure that never opens its window,
// message windows for the dictionary's error manager, the queued source's mailbox, the
// snapshot's extra fields and the write right of a record form.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "dictionary/library/vokglob.h"
#include "dictionary/reads/service.h"
#include "dictionary/tables/service.h"
#include "platform/db/statement.h"
#include "platform/ui/list_model.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/procedure_thread.h"
#include "platform/ui/queued_event_source.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"
#include "tests/ui/rights_fixture.h"
#include "tests/ui/service_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using namespace std::chrono_literals;

// Static initialization registers the database environment before any test runs. GoogleTest takes
// ownership of the object, so nothing here may delete it.
static auto* const runtimeRequestsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("ui_requests"));

namespace {

using RuntimeRequests = test::ScriptedTest;

TEST_F(RuntimeRequests, PasswordValueNeverReachesASnapshot) {
  std::string secret;
  Window w("Login");
  Control& pw = w.entry("Password", Binding::local(secret), "@s20");
  pw.password = true;
  // This entry is the counterpart to the password. Its text must show up in the closing snapshot,
  // so an empty password value there cannot come from a snapshot that lost every value.
  w.entry("User", Binding(), "@s20");
  script.type("Password", "hunter2").type("User", "ann").close();
  WindowManager m("Login", w);
  m.run();
  expectCleanRun();
  EXPECT_EQ(secret, "hunter2");  // the procedure itself has the text
  // The opening snapshots must already carry the password flag, since the flag is how a reader of
  // the snapshot can tell a withheld value from an empty one.
  for (const auto& s : script.opened()) {
    ASSERT_NE(s.control("Password"), nullptr);
    EXPECT_TRUE(s.control("Password")->password);
    EXPECT_EQ(s.control("Password")->value, "");
  }
  // The closing snapshot is looked at separately because by then "hunter2" has been typed, so
  // there is a real value to withhold.
  const auto closed = script.closed();
  ASSERT_FALSE(closed.empty());
  const auto& last = closed.back();
  EXPECT_EQ(last.control("Password")->value, "");
  EXPECT_FALSE(last.control("User")->password);
  EXPECT_EQ(last.control("User")->value, "ann");
}

// Replaces only the way a refusal is told to the operator; the masks and their lookup stay those
// of TestRights. The caption given to message() is also what the test's scripted answer is matched
// to, so the two texts change together.
class KitRights : public test::TestRights {
 public:
  void refuse(std::string_view procedure) override {
    message("No access to " + std::string(procedure), "Access Restricted", Icon::Exclamation);
  }
};

TEST_F(RuntimeRequests, RefusalIsTheRightsProvidersOwnMessage) {
  Window w("Guarded");
  {
    // The block limits the provider's life. TestRights installs itself when built and sets the
    // provider to null when destroyed, so this one must be gone before the next is made; if they
    // overlapped, the end of the older could uninstall the newer.
    KitRights rights;
    // A mask of 0 withholds every right, "Access" included, so run() refuses before the window
    // opens. The empty opened() list at the end confirms it for both blocks.
    rights.set("Guarded", 0);
    script.answer("Access Restricted", Button::Ok);
    WindowManager m("Guarded", w);
    m.protect(rightNameList({"Access"}));
    EXPECT_EQ(m.run(), response::Cancelled);
  }
  {
    test::TestRights plain;  // the default refusal keeps the runtime's text
    plain.set("Guarded", 0);
    script.answer("AccessRestricted", Button::Ok);
    WindowManager m("Guarded", w);
    m.protect(rightNameList({"Access"}));
    m.run();
  }
  expectCleanRun();
  const auto shown = script.messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "No access to Guarded");
  EXPECT_EQ(shown[1].text, "You do not have the rights to use this window.");
  EXPECT_TRUE(script.opened().empty());
}

// A procedure whose init() ends it before its window opens. A setGlobal_ of 0 leaves
// GLOBALRESPONSE alone; any other value is stored there as the procedure's own answer.
struct EndsInInit : WindowManager {
  EndsInInit(Window& w, int setGlobal) : WindowManager("EndsInInit", w), setGlobal_(setGlobal) {}
  int init() override {
    if (setGlobal_) GLOBALRESPONSE = static_cast<std::uint8_t>(setGlobal_);
    return Level::Notify;
  }
  int setGlobal_;
};

TEST_F(RuntimeRequests, ProcedureEndingInInitAnswersCancelledUnlessItSaidOtherwise) {
  Window w("Never shown");
  // The stale Completed gives the first run something to clear: without it, Cancelled could simply
  // have been there from the start.
  GLOBALRESPONSE = response::Completed;  // left over from an earlier window
  EndsInInit quiet(w, 0);
  quiet.run();
  EXPECT_EQ(GLOBALRESPONSE, response::Cancelled);
  // Here init() sets Completed itself, and run() must not overwrite that with Cancelled although
  // the window again never opens.
  EndsInInit said(w, response::Completed);
  said.run();
  EXPECT_EQ(GLOBALRESPONSE, response::Completed);
  EXPECT_TRUE(script.opened().empty());
}

TEST_F(RuntimeRequests, DictionaryErrorManagerShowsMessageWindowsOnProcedureThreads) {
  // setCurrent() hands back the manager it replaces, which is kept so that it can be put back once
  // the thread has ended.
  ErrorManager* previous = ErrorManager::setCurrent(nullptr);  // a manager apart from the dictionary's
  ASSERT_NE(ErrorManager::current(), &dict::currentErrors());
  ErrorManager& dictionary = dict::currentErrors();
  // The old sink is dropped first, so the message can reach the script only through what
  // installMessageWindows() sets up.
  dictionary.setSink(nullptr);
  installMessageWindows();
  script.answer("Access layer says", Button::Ok);
  // The new thread is given this test's script as its event source, so the answer queued above
  // serves a message shown on another thread.
  ProcedureThread t = start(
      [&] { dictionary.sink().show("Error", "Access layer says", Icon::Error, Button::Ok, Button::Ok); },
      &script);
  t.join();
  ErrorManager::setCurrent(previous);
  expectCleanRun();
  ASSERT_EQ(script.messages().size(), 1u);
  EXPECT_EQ(script.messages()[0].caption, "Error");
}

TEST_F(RuntimeRequests, QueuedSourceOutlivesItsThreadAndIsMadeOnIt) {
  std::mutex m;
  std::condition_variable cv;
  std::vector<ViewUpdate> updates;
  std::shared_ptr<QueuedEventSource> kept;
  int madeOn = 0;
  // The factory notes the thread it runs on, which is compared at the end with the thread the
  // procedure ran on. The shared pointer in kept holds the source alive after that thread is gone.
  setSourceFactory([&]() -> std::shared_ptr<EventSource> {
    madeOn = currentThreadNo();
    kept = std::make_shared<QueuedEventSource>([&](ViewUpdate u) {
      std::lock_guard lock(m);
      updates.push_back(std::move(u));
      cv.notify_all();
    });
    return kept;
  });
  int ranOn = 0;
  std::string typed;
  ProcedureThread t = start([&] {
    ranOn = currentThreadNo();
    Window w("Queued");
    w.entry("Name", Binding::local(typed));
    WindowManager form("Queued", w);
    form.run();
  });
  setSourceFactory(nullptr);
  {
    std::unique_lock lock(m);
    // Waits until the window's first update has arrived, since the window and control ids needed
    // below come from it. The predicate also covers an update that came before the wait began, and
    // the time limit turns a hang into a failure.
    ASSERT_TRUE(cv.wait_for(lock, 5s, [&] { return !updates.empty(); }));
  }
  const ViewUpdate opened = updates.front();
  Event type;
  type.kind = EventKind::Accepted;
  // An event names its control by id, not by name, so the id is looked up in the snapshot.
  type.control = opened.snapshot.control("Name")->id;
  type.hasValue = true;
  type.value = "typed";
  kept->deliver(opened.window, type);
  Event close;
  close.kind = EventKind::CloseWindow;
  // Delivered after the Accepted event, so the text is already in the bound variable when the
  // window closes.
  kept->deliver(opened.window, close);
  // Joining first makes it sound to read madeOn, ranOn and typed, which the other thread wrote
  // without a lock.
  t.join();
  EXPECT_EQ(madeOn, ranOn);
  EXPECT_EQ(typed, "typed");
  // The thread is gone; a late event from the GUI side touches only a live mailbox.
  kept->deliver(opened.window, close);
  EXPECT_EQ(updates.back().kind, ViewUpdate::Kind::Closed);
}

TEST_F(RuntimeRequests, SnapshotCarriesTickValuesColoursAlertsAndListOrder) {
  std::string tick = "1";
  Window w("Fields");
  Control& c = w.check("Tick", "Tick", Binding::local(tick), "1", "0");
  c.selectedFore = rgb(255, 255, 255);
  c.selectedBack = rgb(0, 0, 128);
  Control& list = w.list("List");
  ListModel& model = w.listOf(list);
  model.sortColumn = 1;
  model.descending = true;
  model.pageRows = 7;
  w.alerts.insert(Key::CtrlF8);
  // The snapshot is taken straight from a window that never runs, so no event or pattern can alter
  // the values set above.
  const WindowSnapshot s = snapshot(w, "Fields");
  const ControlSnapshot* t = s.control("Tick");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->trueValue, "1");
  EXPECT_EQ(t->falseValue, "0");
  EXPECT_EQ(t->selectedFore, rgb(255, 255, 255));
  EXPECT_EQ(t->selectedBack, rgb(0, 0, 128));
  EXPECT_TRUE(s.alerts.count(Key::CtrlF8));
  const ListSnapshot* l = s.list("List");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->sortColumn, 1);
  EXPECT_TRUE(l->descending);
  EXPECT_EQ(l->pageRows, 7);
}

// A form whose rights bit 1 is not about writing.
void changeService(int writeRight) {
  Window w("Service");
  w.entry("SER:DESCR", Binding::field(&dict::SERVICE_Record::DESCR), "@s25");
  Control& ok = w.button("OK", "&OK");
  RecordForm form("PayForm", w, RELATE_SERVICE, FormStyle::B, "");
  form.setOkControl(&ok);
  form.protect(rightNameList({"Access", "Pay Override"}));
  // For 1 the setter is skipped, so that pass tries the form's default, in which bit 1, here "Pay
  // Override", governs writing.
  if (writeRight != 1) form.setWriteRight(writeRight);
  form.run();
}

TEST_F(RuntimeRequests, RecordFormWriteRightIsConfigurable) {
  test::emptyTables({"SERVICE"});
  ASSERT_TRUE(
      db::Connection::forThread().execute("INSERT INTO service (SERVICE, DESCR) VALUES ('LOC', 'Local')"));
  test::TestRights rights;
  // Only access is granted: the form opens in both passes, but bit 1 is missing, so its default
  // write right is not met.
  rights.set("PayForm", kAccessRight);  // access, no "Pay Override"
  for (int writeRight : {1, RecordForm::kNoWriteRight}) {
    SERVICE.SERVICE = "LOC";
    // Loads the stored row into the SERVICE buffer, which the form's fields are bound to. The key
    // must be set first, and 0 means the row was found.
    ASSERT_EQ(ACCESS_SERVICE.tryFetch(dict::SERVICE_Record::BY_SERVICE), 0);
    script.type("SER:DESCR", writeRight == 1 ? "Not written" : "Written").press("OK");
    // Set anew for each pass, directly before the form runs, so that it opens to change the
    // fetched row.
    GLOBALREQUEST = request::Change;
    changeService(writeRight);
  }
  expectCleanRun();
  EXPECT_EQ(test::storedServiceDescr("LOC"), "Written");
}

}  // namespace
