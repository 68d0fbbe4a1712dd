#pragma once
// Operator activity: every event an operator makes (one the thread's event source
// delivers: typing, a click, a key, moving a window) is noted here, and the installed
// listener hears of it at most once per interval, so that the login session is kept
// alive while someone works without a call for every keystroke. Timer ticks and posted
// events are not activity.
#include <chrono>
#include <functional>

namespace vok::ui {

// Installs `listener` (empty: none), called on the thread of the event; the next
// activity reaches it at once.
void setOperatorActivityListener(std::function<void()> listener,
                                 std::chrono::steady_clock::duration interval = std::chrono::minutes(1));
void noteOperatorActivity();

}  // namespace vok::ui
