/*
 * Gives the job subsystem's windows the names under which a program can start them, in one fixed
 * table from name to procedure. An entry is either a plain function or a small wrapper that hands
 * on the code given at the start, such as the driver whose jobs are to be listed.
 */
#include "jobs/library/job_procedures.h"

#include "jobs/booking/windows/booking_windows.h"
#include "jobs/despatch/boards/board_windows.h"
#include "jobs/despatch/devices/device_windows.h"
#include "jobs/despatch/driverboard/driver_board.h"
#include "jobs/despatch/joblists/job_list_windows.h"
#include "jobs/despatch/logons/logon_windows.h"
#include "jobs/despatch/morelists/bulk_move.h"
#include "jobs/despatch/morelists/client_jobs_list.h"
#include "jobs/despatch/morelists/driver_jobs_list.h"
#include "jobs/despatch/pjobs/pjob_windows.h"
#include "jobs/despatch/quote/job_quote_windows.h"
#include "jobs/despatch/revenue/revenue_windows.h"
#include "jobs/subrecords/container_tracking.h"
#include "jobs/subrecords/pack_ids.h"

namespace vok::jobs {

namespace {
// The choice is made at each start: an empty code calls the form that asks, while "57" runs
// forCode("57"). One overloaded name can be passed twice, because the two parameter types pick the
// overloads. forCode gets a view of the caller's string, good only while that string lives.
ui::Procedure withCode(void (*asking)(), void (*forCode)(std::string_view)) {
  return [asking, forCode](const std::string& code) { code.empty() ? asking() : forCode(code); };
}
}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid
// between calls.
const ui::ProcedureList& jobProcedures() {
  static const ui::ProcedureList list = {
      {"BROWSEINV_CAN", &BROWSEINV_CAN},
      {"BROWSEINV_CONT", &BROWSEINV_CONT},
      {"BROWSEINV_PACKID", &BrowseINV_PACKID},
      {"BROWSEDRIVLOG", &BROWSEDRIVLOG},
      {"BROWSEDRIVERLOGSTATUS", &BROWSEDRIVERLOGSTATUS},
      {"SPLITJOBREVENUERANGEOFJOBS", &SplitJobRevenueRangeOfJobs},
      {"CLEANINVDRIVTABLE", &CleanInvDrivTable},
      {"PJOBSSCHEDULESEL", &PjobsScheduleSel},
      {"CHECKPDASOFTWARE", &CheckPDASoftware},
      {"BROWSEINVMAIN_STD", &BrowseINVmain_STD},
      {"BROWSEINVMAIN_ZENTA", &BrowseINVmain_ZENTA},
      {"BROWSEINVMAIN_ZENTA_SHORT", &BrowseINVmain_ZENTA_short},
      {"BROWSEINVUNALLOCATED_STD", &BrowseINVunallocated_STD},
      {"BROWSEINVUNALLOCATED_ZENTA", &BrowseINVunallocated_ZENTA},
      {"JOBQUOTE", &JobQuote},
      {"BROWSEDRIVERJOBS_STD", &BrowseDRIVERjobs_STD},
      {"BROWSEDRIVERJOBS_ZENTA", &BrowseDRIVERjobs_ZENTA},
      // The driver and client job lists take the code to list, or ask for one.
      {"BROWSEINVDRIVER_STD", withCode(&BrowseINVdriver_STD, &BrowseINVdriver_STD)},
      {"BROWSEINVDRIVER_ZENTA", withCode(&BrowseINVdriver_ZENTA, &BrowseINVdriver_ZENTA)},
      {"BROWSEINVCLIENT_STD", [](const std::string& code) { BrowseINVclient_STD(code); }},
      {"BROWSEINVCLIENT_ZENTA", [](const std::string& code) { BrowseINVclient_ZENTA(code); }},
      {"BULKMOVETOACCTS", &BulkMoveToAccts},
  };
  return list;
}

}  // namespace vok::jobs
