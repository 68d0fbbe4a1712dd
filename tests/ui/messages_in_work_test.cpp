// A message waits for a person, so none is shown while the thread's transaction is
// open: one that only tells is held and shown, in order, once the work has ended
// (committed or undone); one told by a try the server undid as a deadlock's victim is
// forgotten with it, so a work that runs again tells once. A question cannot wait: shown
// inside a transaction, the scripted source records it as a problem.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/fault_injection.h"
#include "platform/db/work.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_window.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/window.h"
#include "platform/ui/window_manager.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;
using V = std::vector<std::string>;

static auto* const messagesInWorkTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("ui_messages_in_work"));

namespace {

// Records, for each message shown, its text and whether a transaction was open then.
class SeeingScript : public ScriptedEventSource {
 public:
  unsigned message(const MessageRequest& r) override {
    seen.push_back(r.text + (db::Connection::forThread().inTransaction() ? " (inside)" : ""));
    return ScriptedEventSource::message(r);
  }
  V seen;
};

class MessagesInWork : public ::testing::Test {
 protected:
  void SetUp() override {
    script.answerAlways("Warning", Button::Ok);
    previous_ = setEventSource(&script);
  }
  void TearDown() override { setEventSource(previous_); }
  SeeingScript script;
  EventSource* previous_ = nullptr;
};

const db::DbError kDeadlock{"40001", 1213, "Deadlock found when trying to get lock", db::ErrorKind::Deadlock};
const db::DbError kLockWait{"HY000", 1205, "Lock wait timeout exceeded; try restarting transaction",
                            db::ErrorKind::Deadlock};

TEST_F(MessagesInWork, AMessageToldInsideAWorkIsShownOnceItHasEnded) {
  struct Case {
    const char* name;
    bool commits;
  };
  for (const Case c : {Case{"committed", true}, Case{"undone", false}}) {
    SCOPED_TRACE(c.name);
    script.seen.clear();
    {
      db::Work work;
      ASSERT_TRUE(work.run("SET @probe = 1"));
      message("first", "Warning");
      message("second", "Warning");
      EXPECT_EQ(script.seen, V{}) << "nothing shown while the work is open";
      if (!c.commits) work.refuse("Warning", "no");
      EXPECT_EQ(bool(work.finish()), c.commits);
    }
    message("after", "Warning");
    EXPECT_EQ(script.seen, (V{"first", "second", "after"}));
  }
  EXPECT_EQ(script.problems(), V{});
}

TEST_F(MessagesInWork, ATryTheServerUndidTellsNothingAndTheWorkThatRunsAgainTellsOnce) {
  int tries = 0;
  const db::Outcome done = db::runWork([&](db::Work& work) {
    ++tries;
    message("try " + std::to_string(tries), "Warning");
    if (tries == 1) db::failNextCall("execute failed", kDeadlock);
    work.run("SET @probe = 1");
  });
  EXPECT_TRUE(done.done) << done.message;
  EXPECT_EQ(tries, 2);
  EXPECT_EQ(script.seen, V{"try 2"});

  // Undone on every try: the last try's own words are told, once; those of the tries
  // run again are not.
  script.seen.clear();
  tries = 0;
  const db::Outcome failed = db::runWork([&](db::Work& work) {
    ++tries;
    message("try " + std::to_string(tries), "Warning");
    db::failNextCall("execute failed", kDeadlock);
    work.run("SET @probe = 1");
  });
  EXPECT_TRUE(failed.deadlocked());
  EXPECT_EQ(tries, 3);
  EXPECT_EQ(script.seen, V{"try 3"});

  // A lock wait that timed out is not run again: its try tells its words once.
  script.seen.clear();
  tries = 0;
  const db::Outcome waited = db::runWork([&](db::Work& work) {
    ++tries;
    message("try " + std::to_string(tries), "Warning");
    db::failNextCall("execute failed", kLockWait);
    work.run("SET @probe = 1");
  });
  EXPECT_FALSE(waited.done);
  EXPECT_EQ(tries, 1);
  EXPECT_EQ(script.seen, V{"try 1"});
  EXPECT_EQ(script.problems(), V{});
}

// A window or a file dialog waits for a person as a question does: opened inside a work,
// the scripted source records it as a problem.
TEST_F(MessagesInWork, AWindowOrAFileDialogInsideAWorkIsAProblem) {
  script.close().answerFile("/tmp/x.pdf");
  {
    db::Work work;
    ASSERT_TRUE(work.run("SET @probe = 1"));
    Window w("Inside");
    WindowManager m("Inside", w);
    m.run();
    EXPECT_EQ(askFile({"Save As", "/tmp", "PDF files|*.pdf", true}), "/tmp/x.pdf");
  }
  EXPECT_EQ(script.problems(), (V{"window opened inside a database transaction \"Inside\"",
                                  "file dialog opened inside a database transaction \"Save As\""}));
}

TEST_F(MessagesInWork, AQuestionInsideAWorkIsAProblem) {
  script.answerAlways("Go on?", Button::Yes);
  {
    db::Work work;
    ASSERT_TRUE(work.run("SET @probe = 1"));
    EXPECT_EQ(message("Go on?", "Question", Icon::Question, Button::Yes | Button::No), Button::Yes);
  }
  EXPECT_EQ(script.seen, V{"Go on? (inside)"});
  EXPECT_EQ(script.problems(), V{"message shown inside a database transaction \"Question: Go on?\""});
}

}  // namespace
