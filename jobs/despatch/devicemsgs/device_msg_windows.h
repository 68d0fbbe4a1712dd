#pragma once
// The despatcher's messages to one driver's device, opened from the driver jobs board on
// its thread. Each window queues its rows in the device message queue and closes; the
// response is left in GLOBALRESPONSE.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/date_time.h"

// A free-text message to `driver`'s device, about job `jobNo` (0: none), kept in the
// driver's message history too; the window lists the driver's messages of `boardDate`
// and clears the driver's unread-message mark of that day.
void SendDriverMessage(std::int16_t driver, vok::Date boardDate, std::uint32_t jobNo,
                       std::string_view fromSuburb, std::string_view toSuburb);

// Asks the device to send a job's times, dates and signatures, or its images, again, for
// every leg or one.
void RequestJobData(std::int16_t driver, std::uint32_t jobNo);

// Sends the job to the device again: the job's rows in the queue become unsent, or, when
// it has none, a new "JOB" row goes to `driver`.
void ResendJobToDriver(std::int16_t driver, std::uint32_t jobNo);

// Asks the device to synchronise its clock.
void SendTimeSyncMsg(std::int16_t driver);

// CLEARDRIVERMDT: asks `driver`'s device to clear its jobs (all, or the completed ones
// up to a date). The jobs themselves are not touched.
void ClearDriverMDT(std::int16_t driver);

// REMOVEJOBFROMMDTONLY: takes the job in the thread's INV buffer off the device of the
// driver of the thread's DRIVLOG buffer; the job stays allocated to the driver. The
// board loads INV, INV_DRIV and DRIVLOG and passes the loaded job's number.
void RemoveJobFromMDTonly(std::uint32_t jobNo);

// The opening text of a message about a job: "Re Job: ", the number, the suburbs, and a
// line break for the operator to type below; empty without a job.
std::string driverMessageOpening(std::uint32_t jobNo, std::string_view fromSuburb, std::string_view toSuburb);
