#pragma once
// The change audit of a job: one row per changed job field and per changed, added or
// removed leg, compared with the opening copy, and the count of the changes that matter
// to the driver's device. Computing is separate from writing so that the save writes the
// rows in its own transaction, after its checks.
#include <cstdint>
#include <string>
#include <vector>

#include "jobs/booking/job_form_state.h"
#include "jobs/rules/job_events.h"

namespace vok::booking {

using AuditRow = jobrules::AuditRow;

struct AuditResult {
  std::vector<AuditRow> rows;
  std::uint32_t deviceChanges = 0;
};

AuditResult auditJobFields(const dict::INV_Record& before, const dict::INV_Record& now);
// `site`: the site edition's leg comparison (no third address line, action or driver
// instructions).
AuditResult auditJobLegs(const std::vector<dict::INV_FOJ_Record>& before,
                         const std::vector<dict::INV_FOJ_Record>& now, bool site = false);

// The whole audit of an OK in change mode: job fields, legs (read now), and the device
// count kept only while the job is on a device (device system on, despatched, not
// delivered).
AuditResult auditJobChange(const OpeningCopy& opening, const dict::INV_Record& now,
                           const std::vector<dict::INV_FOJ_Record>& legsNow);

// The site edition's audit of an OK in change mode: its own field list (customs and
// pickup dates, the cross-reference number; no leg dates), the legs when any differs,
// and one device change when the job or its legs changed while it is on a device.
AuditResult auditSiteJobFields(const dict::INV_Record& before, const dict::INV_Record& now);
AuditResult auditSiteJobChange(const OpeningCopy& opening, const dict::INV_Record& now,
                               const std::vector<dict::INV_FOJ_Record>& legsNow);

// The site edition's job events for the milestones whose date or time changed, in
// order: "PickUp", "CustomsIn", "CustomsOut", "Delivery".
std::vector<std::string> siteJobEvents(const dict::INV_Record& before, const dict::INV_Record& now);

// Adds the rows to INV_AUDIT for the job with today's date, the time now and the
// operator; false at the first row the database refuses.
bool writeAuditRows(std::uint32_t jobNo, const std::vector<AuditRow>& rows);

}  // namespace vok::booking
