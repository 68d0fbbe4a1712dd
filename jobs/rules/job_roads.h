#pragma once
// What each road may do to a job at each stage: the one answer every road asks, on the
// job's row as stored, read under a lock inside the write's unit of work (lockJob), so
// what it checked is what it writes over.
//
//   db::Work work;
//   dict::INV_Record stored;
//   const Verdict v = jobrules::checkLocked(Road::XmlImport, Action::Change, jobNo, stored);
//   if (!v) return work.refuse("Error", std::string(v.message));
//
// A refusal comes with one message per case (the stage or the sender that stopped it).
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "dictionary/tables/inv.h"
#include "jobs/rules/job_stages.h"
#include "platform/db/work.h"
#include "platform/table/row_read.h"

namespace vok::jobrules {

// The roads that change a job.
enum class Road : std::uint8_t {
  JobForm,        // the desktop job form (standard and site edition)
  ClientPortal,   // the client's job pages
  BookingPortal,  // the booking portal's job form, lines and documents
  AgentPortal,    // the agent's job pages
  DeviceReply,    // a driver's device reply (msglane, QuilloCon, tarnCon's device messages)
  FleetPacket,    // tarnCon's fleet job status packets
  XmlImport,      // a client's XML job file (new or update)
  PartnerImport,  // a partner's shipment file: books new jobs only
  DespatchDesk,   // the despatcher's boards and lists: hand-entered pick-ups and deliveries,
                  // allocation, un-allocation, hand-over, the move between operations and accounts
};

enum class Action : std::uint8_t {
  Change,       // the job's own fields (addresses, items, reference, charge, ...)
  Delete,       // the job deleted or cancelled
  Lines,        // its priced lines: legs, shipment lines, extra charges
  Details,      // its lines that price nothing: containers, pack IDs, dimension lines,
                // references (the office follows them up after the invoice too)
  Upload,       // a document added to it
  Accept,       // a driver's acceptance
  PickUp,       // a pick-up recorded (a stop's time, the job's pick-up stamp)
  Milestone,    // an agent's milestone (pick-up, customs)
  Deliver,      // a delivery or proof of delivery recorded; on the job form this is the
                // office's manual delivery, which may also correct one a device recorded
  DriverLines,  // a driver line added, changed or removed (the desktop's driver line form,
                // the despatcher's allocation, pre-allocation mark, un-allocation and hand-over)
  Move,         // moved between operations and accounts
};

// Why a road was refused; Allowed when it was not.
enum class Reason : std::uint8_t {
  Allowed,
  Cancelled,      // no row: cancelled or never stored
  Billed,         // billed (invoice run or period end)
  InAccounts,     // moved to accounts
  Quote,          // a quote has no pick-up or delivery
  Despatched,     // allocated or pre-allocated to a driver
  PickedUp,       // picked up
  Delivered,      // delivered
  NotSent,        // never allocated to a driver: no device has it
  NotDespatched,  // no despatch stamp (the despatcher's pick-up entry)
  NotThisDriver,  // allocated, but not to the driver whose device answers
  NewJobsOnly,    // the road books new jobs and never changes a stored one
  DriverRow,      // a driver line holds it (the client and booking portals' delete)
};

struct Verdict {
  Reason reason = Reason::Allowed;
  std::string_view message;  // empty when allowed
  explicit operator bool() const { return reason == Reason::Allowed; }
};

// The operator's words for each refusal.
std::string_view messageOf(Reason reason);
inline constexpr std::string_view kBilledText = "The job has been billed: it can no longer be changed.";
// The despatcher's move of a billed job back to operations.
inline constexpr std::string_view kInvoicedMoveText =
    "This job has already been invoiced to the client. It is illegal to move it back to operations.";

// A stored job as the rules read it: its stage, and whether a driver holds it
// (job_holders.h: his line despatches a booked job, and stops the booking portal's delete
// at any stage; a line of a driver who does not hold it does neither).
struct Standing {
  Stage stage = Stage::Cancelled;
  bool driverLine = false;
};

// What `road` may do with `action` to a job at `stage` (the table of the rules); the
// Stage form is a job no driver line holds beyond what its stage says.
Verdict check(Road road, Action action, Standing standing);
Verdict check(Road road, Action action, Stage stage);
// The same for a stored row, at its storedStage. A device's reply is checked further by
// checkDevice. Two roads read the row's despatch stamp besides its stage: an update file
// is refused for a job whose despatch is stamped, whatever its stage (a quote's too), and
// the despatcher's pick-up entry takes only a job whose despatch is stamped (a driver line
// alone, as the desktop's driver-line form adds one, is not enough).
Verdict check(Road road, Action action, const dict::INV_Record& stored);

// A stored job as a road that writes no driver lines sees it (the booking portal): its
// row, and whether a driver holds it, a locking read (lockJob). A job whose lines
// cannot be read is taken as held: no road treats it as booked on a guess.
Standing standingOf(const dict::INV_Record& stored);
// The same for a read that may have found no row: Cancelled when it found none.
Standing standingOf(const table::RowRead& read, const dict::INV_Record& stored);
Stage storedStage(const dict::INV_Record& stored);
Stage storedStage(const table::RowRead& read, const dict::INV_Record& stored);

// A device's reply on a job: the road's rule, then the sender the reply names.
// `driverOnJob`: nullopt when the reply names no driver (a reply is known by its job and
// stop alone), otherwise whether the named driver holds the job (holdsJob,
// job_holders.h): a reply naming a driver who does not hold it is refused.
Verdict checkDevice(Road road, Action action, const dict::INV_Record& stored,
                    std::optional<bool> driverOnJob);

// The roads that write driver lines themselves (the office's line form, the desk): their
// works take the job's lock before any plain read, so a plain read under it already sees
// what was committed when the lock was granted; a locked read of a job without lines would
// hold the index gap new jobs' lines go into, and two despatchers allocating two new jobs
// at once deadlock there. Every other road reads what a rule depends on with a lock.
bool writesDriverLines(Road road);

// Whether `driver` has a driver line on the job, read as `road` reads lines under the job's
// lock (lockJob); nullopt when the read failed. A line is not holding (job_holders.h): the
// job rules alone ask these (scripts/check-holding.py).
std::optional<bool> driverHasJob(Road road, std::uint32_t jobNo, std::int16_t driver);
// Whether any driver has a line on the job, read as `road` reads lines; nullopt when the
// read failed.
std::optional<bool> anyDriverOnJob(Road road, std::uint32_t jobNo);

// The job's row read FOR UPDATE into `into` (the caller holds a transaction, a db::Work).
// `into` is cleared when there is no row.
//
// The rule of every road that works under this lock (the desk, the job form, the
// pre-allocation run, the devices' replies and retry limits, the fleet's reports and retry
// pass, the imports, the portals): whatever a rule reads under it reads what was committed
// when the lock was granted. InnoDB fixes a work's plain reads at its first plain read, so
// a plain read sees that moment only in a work that took the job's lock before any plain
// read: the office's and the desk's works, which write driver lines, start with it and read
// plainly. Every other road (a device server's chunk of replies, the fleet pass that reads
// the driver first, a portal that reads its session and form, an import) reads the rows a
// rule depends on, the job's lines and legs and the queue row in question, with a lock,
// which sees what is committed when it is granted.
table::RowRead lockJob(std::uint32_t jobNo, dict::INV_Record& into);

// lockJob, then check: Cancelled when no row was found. `failed` (when given) says the
// read itself failed (the database refused), which is not a refusal of the rules.
Verdict checkLocked(Road road, Action action, std::uint32_t jobNo, dict::INV_Record& stored,
                    bool* failed = nullptr);

// The desktop books a new job on its form's thread and writes the job's legs, containers,
// shipment lines, driver lines, pack IDs, dimension lines and references under its number
// before the job's row is stored. While held here that number is the thread's new job: a
// desktop line form that finds no row for it writes all the same. The job form holds it
// from its numbering to its end.
class NewJobOnThread {
 public:
  explicit NewJobOnThread(std::uint32_t jobNo);
  ~NewJobOnThread();
  NewJobOnThread(const NewJobOnThread&) = delete;
  NewJobOnThread& operator=(const NewJobOnThread&) = delete;

 private:
  std::uint32_t jobNo_;
};
bool isNewJobOnThread(std::uint32_t jobNo);

// A desktop line form's write (`action` Lines, Details or DriverLines), asked inside the write's
// `work`: the job read FOR UPDATE and checked on the job form's road; a job with no row
// is this thread's new job (allowed) or gone. False when the work was refused, in the
// words the job form's save uses, or the read failed: the line is then not written.
bool allowDesktopLine(db::Work& work, Action action, std::uint32_t jobNo);

}  // namespace vok::jobrules
