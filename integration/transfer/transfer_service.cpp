/*
 * Runs one export per cycle and turns its outcome into the status text, stamped with the time the
 * export ended. A waiting set or a busy lock is a normal outcome and changes the status alone; a
 * failure is also written to standard error.
 */
#include "integration/transfer/transfer_service.h"

#include <cstdio>

#include "integration/library/field_values.h"
#include "platform/base/date_time.h"

namespace vok::integration {

void TransferService::cycle() {
  if (!started_) {
    started_ = true;
    return;
  }
  const TransferResult r = ExportTransferFiles();
  const std::string at = hhmmss(Time::now());
  switch (r.outcome) {
    case TransferOutcome::Written:
      status_ = "Set written at " + at + " with " + std::to_string(r.jobs) + " jobs";
      break;
    case TransferOutcome::SetWaiting:
      status_ = "The last set waits for the customer (" + at + ")";
      break;
    case TransferOutcome::Busy:
      status_ = "Another transfer was writing a set (" + at + ")";
      break;
    case TransferOutcome::Failed:
      status_ = "No set at " + at + ": " + r.problem;
      logLine(status_);
      break;
  }
}

void TransferService::logLine(const std::string& text) const {
  std::fprintf(stderr, "%s %s\n", hhmmss(Time::now()).c_str(), text.c_str());
  // Flushed at once, so the line is not held back if standard error is redirected and buffered.
  std::fflush(stderr);
}

}  // namespace vok::integration
