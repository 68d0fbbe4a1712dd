#pragma once
// The despatch tests built on the booking fixture whose windows run from a script.
#include <gtest/gtest.h>

#include "dictionary/library/glo.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"
#include "tests/jobs_booking/booking_fixture.h"
#include "tests/jobs_despatch/despatch_fixture.h"

namespace vok::test {

// A booking test whose windows take their events from `script`; the device system is
// off again after each case.
class ScriptedBookingTest : public BookingTest {
 protected:
  void SetUp() override {
    BookingTest::SetUp();
    previous_ = ui::setEventSource(&script);
  }
  void TearDown() override {
    ui::setEventSource(previous_);
    GLO.MDT_SYSTEM.clear();
    BookingTest::TearDown();
  }
  void expectCleanRun() {
    EXPECT_TRUE(script.problems().empty()) << ::testing::PrintToString(script.problems());
    EXPECT_TRUE(script.finished());
  }

  ui::ScriptedEventSource script;

 private:
  ui::EventSource* previous_ = nullptr;
};

}  // namespace vok::test
