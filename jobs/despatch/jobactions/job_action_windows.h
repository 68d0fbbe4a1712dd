#pragma once
// The despatcher's actions on one job of the driver jobs board (vokinv). Each window
// runs on the caller's thread with its buffers and closes after OK or Cancel.
#include <cstdint>
#include <string>

#include "platform/base/date_time.h"

// "Un-Allocate Job from Driver": takes the driver of the DRIVLOG buffer off the job of
// the INV_DRIV line (the INV buffer holds that job). OK removes the line, clears the
// job's times when no driver is left or splits its revenue again over the others,
// queues an "UNALLOCATE" row for the driver's device, audits the change and sends a
// refresh notice for every table.
void UnAllocateJob();

// "Add New Driver to the Job" (exported as ADDNEWDRIVERTOJOB): adds a further driver
// to job `jobNo`, whose driver is `currentDriver`, to hand the job over after or before
// pick-up or only to send the new driver a message. Reads the job into INV; does not
// open when the job cannot be read. Every way out of OK sends a refresh notice.
void AddNewDriverToJob(std::uint32_t jobNo, std::int16_t currentDriver);
inline void ADDNEWDRIVERTOJOB(std::uint32_t jobNo, std::int16_t currentDriver) {
  AddNewDriverToJob(jobNo, currentDriver);
}

// "Update Job POD": the job's delivery date, time and receiver's name, proposed by the
// caller. "Update Job Pickup": the job's pick-up date and time. Each writes the job on
// OK and closes; the caller reads the job again afterwards.
void UpdatePOD(std::uint32_t jobNo, vok::Date date, vok::Time time, const std::string& podName);
void UpdatePickupTime(std::uint32_t jobNo, vok::Date date, vok::Time time);
