#pragma once
// The one writer of a job's events (`INV_TRIGGERS`, read by the notification and
// milestone services) and of the job's audit rows, whatever road changed the job.
// Both write inside the caller's unit of work and answer false at the first row the
// database refuses (the work then stops and is undone).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/tables/inv.h"

namespace vok::jobrules {

inline constexpr std::string_view kDeliveryEvent = "DELIVERY";

// One event row per action, in order, stamped today and now (whole seconds).
bool writeJobEvents(std::uint32_t jobNo, const std::vector<std::string>& actions);
bool writeJobEvent(std::uint32_t jobNo, std::string_view action);

struct AuditRow {
  std::string label;   // IAUD.FIELD_CHANGED
  std::string before;  // IAUD.VALUE_BEFORE_CHANGE
  std::string after;   // IAUD.VALUE_AFTER_CHANGE
};

// The job's audit rows, stamped today and now, changed by `changedBy` (an operator, a web
// login, a driver's device).
bool writeAuditRows(std::uint32_t jobNo, const std::vector<AuditRow>& rows, std::string_view changedBy);

// The delivery fields that differ between two states of a job: "Date Delivered", "Time
// Delivered", "Date Customs cleared", "Time Customs cleared", "POD Name" (dates
// dd/mm/yyyy, times hh:mm).
std::vector<AuditRow> deliveryAuditRows(const dict::INV_Record& before, const dict::INV_Record& after);

// The audit of a change of delivery or proof of delivery, by any road.
bool auditDelivery(const dict::INV_Record& before, const dict::INV_Record& after, std::string_view changedBy);

// Whether `after` has a delivery (date and time) that `before` did not have: the
// 'DELIVERY' event tells the client of it.
bool deliveryStampChanged(const dict::INV_Record& before, const dict::INV_Record& after);

// A delivery the office records by hand (the job form's manual delivery, the despatcher's
// entry): the audit of its fields and, when the delivery itself changed, the 'DELIVERY'
// event, so the client hears of every office delivery alike.
bool recordOfficeDelivery(const dict::INV_Record& before, const dict::INV_Record& after,
                          std::string_view changedBy);

// Who a device's change is written as in the audit: "DRIVER 21"; "DEVICE" for a reply
// that names no driver.
std::string deviceChanger(std::optional<std::int16_t> driver);

}  // namespace vok::jobrules
