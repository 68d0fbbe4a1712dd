#pragma once
// Several operators at once: each desk is a thread of its own, with its own connection
// and record buffers, that answers every question Yes and keeps what it was told. A
// test hands a desk one step at a time and waits for it, so the steps of two operators
// interleave exactly as the test says.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/message_sink.h"
#include "platform/db/connection.h"
#include "platform/ui/event.h"
#include "platform/ui/event_source.h"
#include "platform/ui/thread_context.h"

namespace vok::test {

// The messages of one thread's windows: every question answered Yes (else the default),
// every text kept as "caption: text".
class AnsweringSource : public ui::EventSource {
 public:
  std::optional<ui::Event> next(ui::Window&, ui::Clock::time_point, ui::Mailbox&) override {
    ui::Event e;
    e.kind = ui::EventKind::Abort;  // no window is expected; one that opens is given up
    return e;
  }
  unsigned message(const ui::MessageRequest& r) override {
    std::lock_guard lock(mutex_);
    said_.push_back(r.caption + ": " + r.text);
    return (r.buttons & Button::Yes) ? Button::Yes : r.defaultButton;
  }
  std::vector<std::string> said() const {
    std::lock_guard lock(mutex_);
    return said_;
  }
  bool saw(std::string_view text) const {
    for (const auto& s : said())
      if (s.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> said_;
};

class Desk {
 public:
  Desk() : thread_([this] { serve(); }) {}
  ~Desk() {
    run({});
    thread_.join();
  }
  Desk(const Desk&) = delete;
  Desk& operator=(const Desk&) = delete;

  // Runs `step` on the desk's thread and waits for it; an empty step ends the desk.
  void run(std::function<void()> step) {
    std::unique_lock lock(mutex_);
    step_ = std::move(step);
    pending_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !pending_; });
  }
  const AnsweringSource& answers() const { return answers_; }

 private:
  void serve() {
    ui::setEventSource(&answers_);
    for (;;) {
      std::function<void()> step;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return pending_; });
        step = std::move(step_);
      }
      if (step) step();
      {
        std::lock_guard lock(mutex_);
        pending_ = false;
        changed_.notify_all();
      }
      if (!step) break;
    }
    db::Connection::forThread().disconnect();
  }

  AnsweringSource answers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> step_;
  bool pending_ = false;
  std::thread thread_;
};

}  // namespace vok::test
