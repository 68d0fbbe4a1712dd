#pragma once
// Starting a procedure on a new thread (the desktop's START): the thread builds its own
// table objects (DictionaryInit) and runtime state, runs the procedure with its own
// event source, and disposes of everything when the procedure returns.
#include <functional>
#include <memory>
#include <thread>

namespace vok::ui {

class EventSource;

// Makes the event source for a thread started without one (a renderer installs this;
// null = the process default source). It is called on the new thread, before the
// procedure runs.
using SourceFactory = std::function<std::shared_ptr<EventSource>()>;
void setSourceFactory(SourceFactory factory);

class ProcedureThread {
 public:
  ProcedureThread() = default;
  ProcedureThread(ProcedureThread&&) = default;
  ProcedureThread& operator=(ProcedureThread&&) = default;
  ~ProcedureThread();  // joins

  // The runtime's number of the thread (for postEvent); valid once started() returns.
  int threadNo() const;
  void join();
  bool joinable() const { return thread_.joinable(); }

 private:
  friend ProcedureThread start(std::function<void()>, EventSource*);
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

// Runs `procedure` on a new thread. `source` (not owned; it must outlive the thread)
// drives its windows; without one the source factory's, else the process default.
ProcedureThread start(std::function<void()> procedure, EventSource* source = nullptr);

}  // namespace vok::ui
