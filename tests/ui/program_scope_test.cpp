// The window context a program opens for its run: the frame thread takes the factory's
// source, threads started during the run make theirs from the same factory, the
// program's error manager reports through message windows, and everything that was
// there before comes back when the run ends (headless tests run programs one after
// another in one process).
#include "platform/ui/program_scope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/base/error_object.h"
#include "platform/ui/message_window.h"
#include "platform/ui/procedure_thread.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"

using namespace vok;

TEST(ProgramScope, SetsTheRunsContextAndPutsBackWhatWasThere) {
  ui::ScriptedEventSource before;
  ui::EventSource* const outerSource = ui::setEventSource(&before);
  ErrorManager* const outerErrors = ErrorManager::current();

  std::atomic<int> made{0};
  ui::SourceFactory factory = [&made] {
    ++made;
    return std::make_shared<ui::ScriptedEventSource>();
  };
  ErrorManager programErrors;
  {
    ui::ProgramScope scope(programErrors, factory);
    EXPECT_EQ(made.load(), 1) << "the frame thread's source";
    ASSERT_NE(ui::ThreadContext::current().ownSource(), nullptr);
    EXPECT_NE(ui::ThreadContext::current().ownSource(), &before);
    EXPECT_EQ(ErrorManager::current(), &programErrors);
    EXPECT_NE(dynamic_cast<ui::WindowMessageSink*>(&programErrors.sink()), nullptr)
        << "the program's messages are shown in message windows";

    ui::EventSource* threadSource = nullptr;
    ui::ProcedureThread t =
        ui::start([&threadSource] { threadSource = ui::ThreadContext::current().ownSource(); });
    t.join();
    EXPECT_EQ(made.load(), 2) << "a thread started during the run makes its source from the factory";
    EXPECT_NE(threadSource, nullptr);
  }
  EXPECT_EQ(ui::ThreadContext::current().ownSource(), &before);
  EXPECT_EQ(ErrorManager::current(), outerErrors);

  // After the run a new thread no longer asks the program's factory.
  ui::ProcedureThread after = ui::start([] {});
  after.join();
  EXPECT_EQ(made.load(), 2);

  ui::setEventSource(outerSource);
}

TEST(ProgramScope, WithoutAFactoryTheFrameKeepsTheProcessDefault) {
  ErrorManager programErrors;
  ui::EventSource* const outerSource = ui::setEventSource(nullptr);
  {
    ui::ProgramScope scope(programErrors, {});
    EXPECT_EQ(ui::ThreadContext::current().ownSource(), nullptr);
    EXPECT_EQ(ErrorManager::current(), &programErrors);
  }
  EXPECT_NE(ErrorManager::current(), &programErrors);
  ui::setEventSource(outerSource);
}
