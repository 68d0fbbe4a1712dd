/*
 * Keeps one pointer per thread to the navigator on offer; OfferNavigator sets it and later
 * restores the earlier one, takeNavigator clears it.
 */
#include "platform/ui/record_navigation.h"

namespace vok::ui {

namespace {
thread_local RecordNavigator* offered = nullptr;
}

OfferNavigator::OfferNavigator(RecordNavigator& navigator) : previous_(offered) { offered = &navigator; }

OfferNavigator::~OfferNavigator() { offered = previous_; }

RecordNavigator* takeNavigator() {
  RecordNavigator* n = offered;
  offered = nullptr;
  return n;
}

}  // namespace vok::ui
