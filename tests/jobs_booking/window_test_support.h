#pragma once
// What the window tests of job booking share: the booking fixture with message windows
// and a scripted event source that also keeps the file dialogs it was asked to show.
#include <vector>

#include "platform/ui/message_window.h"
#include "platform/ui/request.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/window.h"
#include "tests/jobs_booking/booking_fixture.h"

namespace vok::test {

class DialogScript : public ui::ScriptedEventSource {
 public:
  std::optional<std::string> fileDialog(const ui::FileDialogRequest& r) override {
    dialogs.push_back(r);
    return ScriptedEventSource::fileDialog(r);
  }
  std::vector<ui::FileDialogRequest> dialogs;
};

class BookingWindowTest : public BookingTest {
 protected:
  void SetUp() override {
    BookingTest::SetUp();
    ErrorManager::current()->setSink(nullptr);
    ui::installMessageWindows();
    previous_ = ui::setEventSource(&script);
    putClient("ACME", [](auto& c) { c.NAME = "Acme Freight"; });
  }
  void TearDown() override {
    ui::setEventSource(previous_);
    BookingTest::TearDown();
  }
  void expectCleanRun() {
    EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
    EXPECT_TRUE(script.finished());
  }
  const ui::WindowSnapshot* lastOpened(const std::string& title) const {
    static thread_local std::vector<ui::WindowSnapshot> kept;
    kept = script.opened();
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
      if (it->title == title) return &*it;
    return nullptr;
  }
  DialogScript script;

 private:
  ui::EventSource* previous_ = nullptr;
};

}  // namespace vok::test
