/*
 * Starts and stops the library together with the three it calls on, behind a guard that makes a
 * repeated start or stop return at once. Starting connects the table errors and the driver line
 * form before the other libraries start.
 */
#include "jobs/library/vokinv.h"

#include "accounts/library/vokrep.h"
#include "accounts/periodend/vokother.h"
#include "dictionary/library/library_chain.h"
#include "dictionary/library/vokglob.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/despatch/devices/time_offset.h"
#include "jobs/subrecords/job_driver_lines.h"

namespace {
vok::dict::LibraryChain chain("VOKINV");
}  // namespace

void VOKINV_INIT(vok::ErrorManager* CURGLOBALERRORS, vok::IniFile* CURINIMGR) {
  if (!chain.startOnce()) return;
  vok::dict::handErrorsToTables(CURGLOBALERRORS);
  // The driver lines list opens the job form's driver line form.
  vok::jobs::setDriverLineForm(&UpdateINV_DRIV);
  VOKGLOB_INIT(CURGLOBALERRORS, CURINIMGR);
  VOKREP_INIT(CURGLOBALERRORS, CURINIMGR);
  VOKOTHER_INIT(CURGLOBALERRORS, CURINIMGR);
}

void VOKINV_KILL() {
  if (!chain.stopOnce()) return;
  VOKGLOB_KILL();
  VOKREP_KILL();
  VOKOTHER_KILL();
}
