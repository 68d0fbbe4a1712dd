/*
 * Maps procedure names to the entry points of the maintenance windows, so that a caller holding
 * only a name can start one. The includes bring in the window headers whose functions the table
 * points to. Almost every entry opens a list; record forms such as UPDATEDRIVFILE are absent, and
 * only UPDATECONTROL is an update procedure here. The table is built once, never changed
 * afterwards, and shared by all callers through a const reference.
 */
#include "maintenance/library/maintenance_procedures.h"

#include "maintenance/clientaudit/client_code_change.h"
#include "maintenance/clients/client_windows.h"
#include "maintenance/drivers/driver_windows.h"
#include "maintenance/notify/notify_windows.h"
#include "maintenance/pjobmaint/pjobmaint_windows.h"
#include "maintenance/places/places_windows.h"
#include "maintenance/rates/rates_windows.h"
#include "maintenance/reference/reference_windows.h"
#include "maintenance/services/service_windows.h"
#include "maintenance/system/system_windows.h"
#include "maintenance/webusers/webuser_windows.h"

namespace vok::maintenance {

const ui::ProcedureList& maintenanceProcedures() {
  // Every entry needs a plain function pointer without parameters. BROWSECUSTFILE_COMP takes an
  // argument, so a lambda without captures, turned into a pointer by the plus sign, calls it with
  // an empty one.
  static const ui::ProcedureList list = {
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
  // Returning a reference is sound because the static list lives until the program ends.
  return list;
}

}  // namespace vok::maintenance
