#include "jobs/rules/job_holders.h"

#include <vector>

#include "dictionary/reads/drivfile.h"
#include "dictionary/reads/inv_driv.h"
#include "dictionary/reads/mdtxout.h"
#include "platform/table/row_query.h"

namespace vok::jobrules {

namespace {

using Line = dict::INV_DRIV_Record;
using Queue = dict::MDTXOUT_Record;
using Driver = dict::DRIVFILE_Record;

// The out-queue's job message and withdrawal (jobs/despatch/devices/device_queue.h).
constexpr std::string_view kJobMessage = "JOB";
constexpr std::string_view kWithdrawal = "UNALLOCATE";

}  // namespace

std::optional<bool> holdsJob(Road road, std::uint32_t jobNo, std::int16_t driver, bool devicesInUse) {
  if (!devicesInUse) return true;
  const bool locked = !writesDriverLines(road);
  table::Rows<Queue> rows;
  rows.where(table::eq(&Queue::JOB_NO, jobNo) && table::eq(&Queue::DRIVER, driver) &&
             table::in(&Queue::MSG_TYPE, {kJobMessage, kWithdrawal}))
      .orderBy(&Queue::REC_ID, table::Descending)
      .limit(1);
  if (locked) rows.forUpdate();
  Queue current;
  const table::RowRead newest = rows.first(current);
  if (newest.failed) return std::nullopt;
  if (newest.found) return current.MSG_TYPE.clip() == kJobMessage;
  table::Rows<Driver> device;
  device.where(table::eq(&Driver::DRIVER_CODE, driver) && table::isNull(&Driver::END_DATE) &&
               table::eq(&Driver::MDT_FLAG, "Y"));
  if (locked) device.forUpdate();
  const table::RowRead withDevice = device.exists();
  if (withDevice.failed) return std::nullopt;
  return !withDevice.found;
}

std::optional<bool> anyDriverHoldsJob(Road road, std::uint32_t jobNo, bool devicesInUse) {
  std::vector<std::int16_t> drivers;
  {
    table::Rows<Line> lines;
    lines.where(table::eq(&Line::JOB_NO, jobNo));
    if (!writesDriverLines(road)) lines.forUpdate();
    for (Line line; lines.next(line);) drivers.push_back(line.DRIVER_CODE);
    if (lines.failed()) return std::nullopt;
  }
  for (const std::int16_t driver : drivers) {
    const std::optional<bool> holds = holdsJob(road, jobNo, driver, devicesInUse);
    if (!holds || *holds) return holds;
  }
  return false;
}

}  // namespace vok::jobrules
