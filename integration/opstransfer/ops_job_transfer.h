#pragma once
// The operations job transfer: the customer TALMER's smaller set of jobs still in
// operations, with their extra legs, extra charges, drivers and documents.
//
// A run writes "job.csv", "job_foj.csv", "job_addc.csv" and "job_driv.csv" (the
// layouts of the customer transfer's job files, transfer_format.h) into the customer's
// folder (talmerFolder(), transfer_destination.h), copies each written job's documents
// into its "jobs" folder, marks each written job with the class 'TEST' and creates the
// empty hand-shake file "getjobs.ok". It does nothing while the customer's full set ("getfiles.ok") or its
// own last set ("getjobs.ok") waits to be taken, and only one run at a time writes the
// set (a database lock, so also across machines).
//
// Nothing is marked that was not written: the jobs are selected and locked in one
// transaction; the files are written complete beside their names and renamed, the marks
// are committed with the hand-shake owed (services/settings/owed_effects.h), and only
// then is "getjobs.ok" created; a run stopped before that leaves it owed, and the next
// run creates it first. Any failure before the commit undoes the marks and removes the
// set's files again. A job whose documents
// cannot be copied is held back (not written, not marked) and reported; the other jobs
// go out.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vok::integration {

// The jobs the operations set takes: in operations, billed, dated 2 July 2012 or later
// and not yet sent in an operations set. The same condition probes for work and
// selects (and locks) the jobs.
extern const char* const kOpsJobCondition;

struct OpsTransferProgress {
  std::function<void(const std::string&)> stage;  // "EXPORTING JOBS"
  std::function<void(std::uint32_t)> job;         // before each job's line
};

struct HeldBackJob {
  std::uint32_t jobNo = 0;
  std::string reason;
};

struct OpsTransferRun {
  enum class Outcome {
    CustomerSetWaiting,  // "getfiles.ok" is there
    OwnSetWaiting,       // "getjobs.ok" is there: the last set is not taken yet
    OtherRunBusy,        // another run is writing the set
    NoWork,              // no job to send
    Written,             // a set was written and its jobs marked
    NothingWritten,      // every job found was held back
    Failed               // nothing marked, no set left behind (see `problem`)
  };
  Outcome outcome = Outcome::NoWork;
  std::vector<std::uint32_t> written;
  std::vector<HeldBackJob> heldBack;
  std::string problem;
  // The job selection itself was refused: `problem` is the message to show the operator.
  bool selectionFailed = false;
};

OpsTransferRun runOpsJobTransfer(const std::filesystem::path& folder,
                                 const OpsTransferProgress& progress = {});

}  // namespace vok::integration
