#include "desktop/startup/program_procedures.h"

#include <functional>
#include <utility>

#include "desktop/frame/procedure_registry.h"
#include "desktop/windows/desktop_windows.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/despatch/board_windows.h"
#include "jobs/despatch/bulk_move.h"
#include "jobs/despatch/driver_jobs_list.h"
#include "jobs/despatch/job_list_windows.h"
#include "jobs/despatch/job_quote_windows.h"
#include "jobs/despatch/logon_windows.h"
#include "jobs/despatch/pjob_windows.h"
#include "jobs/despatch/revenue_windows.h"
#include "jobs/despatch/device_windows.h"
#include "jobs/despatch/driver_board.h"
#include "jobs/subrecords/container_tracking.h"
#include "jobs/subrecords/pack_ids.h"
#include "maintenance/clientaudit/client_code_change.h"
#include "maintenance/clients/client_windows.h"
#include "maintenance/drivers/driver_windows.h"
#include "maintenance/notify/notify_windows.h"
#include "maintenance/pjobmaint/pjobmaint_windows.h"
#include "maintenance/places/places_windows.h"
#include "maintenance/rates/rates_windows.h"
#include "maintenance/services/service_windows.h"
#include "maintenance/webusers/webuser_windows.h"
#include "maintenance/system/system_windows.h"
#include "maintenance/reference/reference_windows.h"
#include "services/windows/about_window.h"

namespace vok::desktop {

namespace {

const std::vector<std::pair<const char*, void (*)()>>& procedures() {
  static const std::vector<std::pair<const char*, void (*)()>> list = {
      {"CloseApp", &CloseApp},
      {"SystemHaltScreen", &SystemHaltScreen},
      {"BROWSESYSUSER", &BROWSESYSUSER},
      {"RUNTIMEFILEMANAGER", &RUNTIMEFILEMANAGER},
      {"ABOUTSCREEN", &ABOUTSCREEN},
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
      {"BROWSEINVUNALLOCATED_STD", &BrowseINVunallocated_STD},
      {"JOBQUOTE", &JobQuote},
      {"BROWSEDRIVERJOBS_STD", &BrowseDRIVERjobs_STD},
      {"BROWSEINVDRIVER_STD", &BrowseINVdriver_STD},
      {"BROWSEINVDRIVER_ZENTA", &BrowseINVdriver_ZENTA},
      {"BULKMOVETOACCTS", &BulkMoveToAccts},
      {"BROWSECUSTFILE", &BROWSECUSTFILE},
      {"CHANGECUSTFILECODE", &CHANGECUSTFILECODE},
      {"BROWSEDRIVFILE", &BROWSEDRIVFILE},
      {"UPDATECONTROL", &UPDATECONTROL},
      {"BROWSEBRANCHES", &BROWSEBRANCHES},
      {"BROWSECOUNTERS", &BROWSECOUNTERS},
      {"BROWSESYSTABLE", &BROWSESYSTABLE},
      {"BROWSESERVICE", &BROWSESERVICE},
      {"BROWSEWEBUSER", &BROWSEWEBUSER},
      {"BROWSEPJOB", &BROWSEPJOB},
      {"BROWSEPENDSUM", &BROWSEPENDSUM},
      {"BROWSECUSTFILE_COMP", +[] { BROWSECUSTFILE_COMP({}); }},
      {"BROWSERATEDATES", &BROWSERATEDATES},
      {"BROWSEADDCHGLIST", &BROWSEADDCHGLIST},
      {"BROWSECUSTPAYX", &BROWSECUSTPAYX},
      {"BROWSERATES", &BROWSERATES},
      {"BROWSEDRIVRATES", &BROWSEDRIVRATES},
      {"BROWSESERVTYPE", &BROWSESERVTYPE},
      {"BROWSECUSTOMSF", &BROWSECUSTOMSF},
      {"BROWSEAGENT", &BROWSEAGENT},
      {"BROWSECONTAINER_TYPE", &BROWSECONTAINER_TYPE},
      {"BROWSEREASON_CODES", &BROWSEREASON_CODES},
      {"BROWSECOUNTRIES", &BROWSECOUNTRIES},
      {"BROWSESTATES", &BROWSESTATES},
      {"BROWSETRUCKSIZE", &BROWSETRUCKSIZE},
      {"BROWSELOCFILE_SQL", &BROWSELOCFILE_SQL},
      {"BROWSEDISTFILE", &BROWSEDISTFILE},
      {"BROWSEPUDELADDR", &BROWSEPUDELADDR},
      {"BROWSETIMEZONE", &BROWSETIMEZONE},
      {"BROWSENOTIFY", &BROWSENOTIFY},
      {"BROWSEEMAIL_TEMPLATES", &BROWSEEMAIL_TEMPLATES},
      {"BROWSEQDEX_XML_EMAIL_NOTIFICATION", &BROWSEQDEX_XML_EMAIL_NOTIFICATION},
  };
  return list;
}

}  // namespace

void registerProgramProcedures() {
  for (const auto& [name, procedure] : procedures()) registerPlainProcedure(name, procedure);
}

std::vector<std::string> programProcedureNames() {
  std::vector<std::string> names;
  for (const auto& entry : procedures()) names.emplace_back(entry.first);
  return names;
}

}  // namespace vok::desktop
