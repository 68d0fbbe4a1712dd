#pragma once
// `ExportTransferFiles`: one customer transfer set. The billed jobs not sent before
// (with their legs, extra charges and drivers), every statement and every driver
// log-on day since 6 February 2012 are written into a staging folder, each file closed
// and read back; the jobs' marks (`JOB_CLASS` 'TALMER') are committed with the set's
// hand-over owed (services/settings/owed_effects.h, one per staging folder), and only then
// is the set handed to the destination with "getfiles.ok" last (the customer may take it
// at once, so no job in it may still be unmarked). A run that fails before marks nothing;
// a set that cannot be handed over gives the jobs their classes back; they go with a
// later set. A set still owed (the run stopped after its commit) is handed over, or its
// jobs given back, by the next run before anything else.
//
// One run at a time: the run holds a server lock, and looks for "getfiles.ok" again
// under it, so the service and the program by hand never write one set together.
#include <functional>
#include <string>

#include "integration/transfer/transfer_destination.h"

namespace vok::integration {

enum class TransferOutcome {
  Written,     // a set was handed over
  SetWaiting,  // "getfiles.ok" is still there: nothing written
  Busy,        // another run is writing a set
  Failed,      // nothing was handed over (or it was withdrawn) and no job was marked
};

struct TransferResult {
  TransferOutcome outcome = TransferOutcome::Failed;
  int jobs = 0;         // jobs written and marked
  std::string problem;  // why it failed
};

struct TransferProgress {
  std::function<void(const std::string&)> phase;  // "EXPORTING JOBS"
  std::function<void(const std::string&)> job;    // each job's number
};

// The text shown when the job selection fails (the jobs wait for the next set).
std::string jobSelectionFailure(const std::string& driverMessage, const std::string& sql);

TransferResult ExportTransferFiles(TransferDestination& destination, const TransferProgress& progress = {});

// The destination of the settings as they stand now.
TransferResult ExportTransferFiles(const TransferProgress& progress = {});

}  // namespace vok::integration
