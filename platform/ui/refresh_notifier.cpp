/*
 * Spreads lists of changed tables to other copies and to this process's threads, and decides
 * whether a window must reset. receive() counts each list in serial_, and needReset() compares
 * that count with the window's mark.
 */
#include "platform/ui/refresh_notifier.h"

#include "platform/ui/thread_context.h"

vok::ui::RefreshNotifier ThisNetRefresh;

namespace vok::ui {

bool refreshMatches(std::string_view received, std::string_view dependencies) {
  if (received.find_first_not_of("| ") == std::string_view::npos) return true;
  if (dependencies.find_first_not_of("| ") == std::string_view::npos) return true;
  std::size_t start = received.find('|');
  while (start != std::string_view::npos) {
    std::size_t end = received.find('|', start + 1);
    if (end == std::string_view::npos) break;
    // The bars are part of the comparison, so "|INV|" does not match inside "|INV_FOJ|". Empty
    // entries are skipped.
    if (end > start + 1 &&
        dependencies.find(received.substr(start, end - start + 1)) != std::string_view::npos)
      return true;
    // The closing bar of one entry opens the next.
    start = end;
  }
  return false;
}

void RefreshNotifier::send(std::string_view tables, bool thisCopy) {
  std::function<void(const std::string&)> relay;
  {
    std::lock_guard lock(mutex_);
    // Copied so that the relay runs without the lock held.
    relay = relay_;
  }
  if (relay) relay(std::string(tables));
  if (thisCopy) receive(tables);
}

void RefreshNotifier::receive(std::string_view tables) {
  // Counted before posting, so a window that handles the event marks itself past this list and
  // does not reset again for it on GainFocus.
  ++serial_;
  Event e;
  e.kind = EventKind::Refresh;
  e.text = std::string(tables);
  postEventToAll(e);
}

void RefreshNotifier::markNow(RefreshMark& mark) const {
  mark.date = Date::today();
  mark.time = Time::now();
  mark.serial = serial_.load();
}

bool RefreshNotifier::needReset(const Event& e, RefreshMark& mark, std::string_view dependencies) {
  bool yes = false;
  if (e.kind == EventKind::Refresh)
    yes = refreshMatches(e.text, dependencies);
  else if (e.kind == EventKind::GainFocus)
    yes = serial_.load() > mark.serial;
  // The mark moves whatever the answer was.
  markNow(mark);
  return yes;
}

void RefreshNotifier::setRelay(std::function<void(const std::string&)> relay) {
  std::lock_guard lock(mutex_);
  relay_ = std::move(relay);
}

}  // namespace vok::ui
