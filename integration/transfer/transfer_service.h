#pragma once
// The timed transfer (talsched): each cycle after the first looks for "getfiles.ok" and,
// when the customer has taken the last set, writes a new one. The first cycle only
// starts the clock, so the first set comes one full period after the start. It keeps
// no log file: what it has to say goes to standard error (the service's journal).
#include <functional>
#include <string>

#include "integration/transfer/transfer_files.h"

namespace vok::integration {

class TransferService {
 public:
  // One cycle; the first does nothing.
  void cycle();
  void logLine(const std::string& text) const;
  // The window's text: what the last cycle did.
  const std::string& status() const { return status_; }

 private:
  bool started_ = false;
  std::string status_ = "Waiting for the first cycle";
};

}  // namespace vok::integration
