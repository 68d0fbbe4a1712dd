#pragma once
// Pricing and costing of one courier job. Every procedure works on the calling thread's
// record buffers: the job in INV, the client in CUSTFILE, the control record in CONTROL.
#include <cstdint>
#include <string>
#include <vector>

namespace vok::dict {
struct INV_DRIV_Record;
}

namespace vok::services {

// Prices a job for its client. jobNo 0 prices the job in the INV buffer (the caller saves
// it); another number loads that job, prices it and writes the amounts back, inside one
// transaction. cost is not used. quotedCharge is the job's charge when INV.QUOTED_JOB is
// 'Y'. A job one of whose legs comes to more than a leg's charge can hold is not priced:
// nothing is written, the buffer keeps its figures, and the operator is told (a stored
// job's unit of work is refused with the reason).
void CALCULATECLIENTCHARGE(std::uint32_t jobNo, double cost, double quotedCharge);
// CALCULATECLIENTCHARGE of the job in the INV buffer, showing nothing: for a caller that
// stops on a refused pricing and says why itself. Empty when the job was priced (its
// extra legs written); otherwise why not, the buffer keeping its figures.
std::string tryCalculateClientCharge(double quotedCharge);

// The award-based pay of the driver in the DRIVFILE buffer for the job in INV (legs as
// priced by the client charge). Needs the CONTROL buffer loaded.
double CALCULATEDRIVERPAY();

// INV.INV_COST := the sum over the job's driver lines of the pay override or the
// driver's pay. Needs the CONTROL buffer loaded; the caller saves the job.
void CALCULATEJOBCOST();
// The same over the given lines (a form's lines not yet stored) instead of the stored ones.
void costJobOverLines(const std::vector<dict::INV_DRIV_Record>& lines);

// INV.INV_COST from the driver cost rates of every driver line, plus the extra-charge
// costs; manualCost instead when INV.MANUALLY_COSTED is 'Y'.
void CALCULATEDRIVERCOST(double manualCost);

// True when the CONFIG option "System Version" names the site edition (ZENTA).
bool isSiteEdition();

}  // namespace vok::services
