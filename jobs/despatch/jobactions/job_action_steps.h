#pragma once
// What the despatcher's actions on one job write: taking a driver off the job, adding a
// further driver to it (a hand-over or a message only), and the delivery and pick-up
// times entered by hand. The windows of these actions (job_action_windows.h) call them
// on the board's thread, with its buffers.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/date_time.h"

namespace vok::despatch {

// What a write of the despatch desk did: written, refused by the job's rules (the
// operator has been told why) or left alone, or failed.
enum class DeskWrite { Done, Refused, Failed };

// What the desk tells when the driver of a job line it acts on is no longer on the job.
std::string notOnJobText(std::int16_t driver);

// What the desk tells when asked to hand over a job not despatched (on the board).
std::string notDespatchedText(std::uint32_t jobNo);

// What the desk tells when it will not take a driver off a job he was paid for.
std::string paidLineText(std::int16_t driver, std::uint32_t jobNo);

// Takes `driver` off job `jobNo`, only while the driver is still on it (otherwise nothing
// is written and the despatcher is told) and his line's pay is not marked paid (refused,
// told). When no driver left holds the job the job is left as its stage says
// (jobrules::lastHolderGoes: waiting, back on the board and the others' unpaid lines gone;
// picked up, back on the board with its pick-up and the lines; delivered or later, as it
// is), and what else went or stayed is told once the work is done; while any line is left
// its charge is split again over the drivers left. The driver's device row ("UNALLOCATE",
// unless his newest device row for the job is a withdrawal already) and the audit rows are
// written too. All of that is one transaction on the job's row, so a job never stays
// despatched without a holder, nor a driver's device told of a change that was undone.
// Refused (told) at a stage the job's rules close to the desk's driver changes (billed, or
// cancelled meanwhile); nothing changed unless Done.
DeskWrite takeDriverOffJob(std::uint32_t jobNo, std::int16_t driver);

// The hand-over options of the window, compared without case.
enum class HandOverKind { AfterPickup, BeforePickup, MessageOnly, Unknown };
HandOverKind handOverKindOf(std::string_view splitType);

struct HandOver {
  std::uint32_t jobNo = 0;
  std::int16_t currentDriver = 0;
  std::int16_t newDriver = 0;
  std::string splitType;  // "After Pickup", "Before Pickup" or "Message Only"
  std::string message;    // the text sent to the new driver for "Message Only"
};

// Adds `h.newDriver` to the job in INV (read by the caller): checks that the driver is
// logged on for the job date, then in one transaction on the held job, only while
// `h.currentDriver` is still on it (otherwise told, nothing written), resets the job's
// times for the option, adds the driver line, splits the revenue over every driver,
// writes the audit row and queues the device rows. Every failure is told as it happens; any counted
// failure rolls the whole transaction back. True when it was committed.
bool handJobToDriver(const HandOver& h);

// Delivery and pick-up entered by hand: the entry must be complete (date and time; the
// receiver's name too when GLO.POD_REQUIRED is 'Y'), otherwise the warning and nothing
// written. The job is held and asked of the job's rules like the job form's manual
// delivery (a billed or cancelled job is refused in the job form's words), and a delivery
// leaves what that one leaves: its audit rows and, when the delivery changed, the
// 'DELIVERY' event. A failing update is told with the database's text. True only when the
// job was updated.
bool writeDelivery(std::uint32_t jobNo, Date date, Time time, std::string_view podName);
bool writePickup(std::uint32_t jobNo, Date date, Time time);

// The site edition's pick-up stamp: today and now, on the held job while the rules let the
// desk record a pick-up and no pick-up is stored (another operator's entry is never
// overwritten). Done only when the stamp was written.
DeskWrite stampPickupNow(std::uint32_t jobNo);

}  // namespace vok::despatch
