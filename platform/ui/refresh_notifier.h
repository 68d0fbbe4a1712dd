#pragma once
// The refresh notifier: a form that wrote rows sends a refresh list ("|INV|INV_FOJ|",
// table labels in capitals, each followed by '|'); windows that show those tables
// listen with a dependency list of the same form and ask NeedReset on every event.
// Within this process the list reaches every thread as a Refresh event; the transport
// to the other running desktop copies is added by the desktop shell (setRelay).
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/base/date_time.h"
#include "platform/ui/event.h"

namespace vok::ui {

// When a listening window last refreshed.
struct RefreshMark {
  Date date;
  Time time;
  std::uint64_t serial = 0;  // the notifier's count of lists received at that moment
};

class RefreshNotifier {
 public:
  // Sends `tables` to the other copies (through the relay) and, when `thisCopy`, posts
  // the Refresh event to every thread of this process.
  void send(std::string_view tables, bool thisCopy = true);
  // A list received from another copy: posted to every thread of this process.
  void receive(std::string_view tables);

  // True when a window with `dependencies` must reset on event `e`: a Refresh event
  // whose list or the dependency list is empty, or one of whose entries (with the bars
  // around it) occurs in the dependency list; or GainFocus when a list arrived after
  // the window's mark. The mark is set to now.
  bool needReset(const Event& e, RefreshMark& mark, std::string_view dependencies);
  void markNow(RefreshMark& mark) const;

  // The transport to the other desktop copies (none until the shell sets one).
  void setRelay(std::function<void(const std::string&)> relay);
  std::uint64_t received() const { return serial_.load(); }

 private:
  std::atomic<std::uint64_t> serial_{0};
  std::mutex mutex_;
  std::function<void(const std::string&)> relay_;
};

// True when one of the entries of `received` ("|A|B|") occurs, with its bars, in
// `dependencies`; also true when either list is empty.
bool refreshMatches(std::string_view received, std::string_view dependencies);

}  // namespace vok::ui

extern vok::ui::RefreshNotifier ThisNetRefresh;
