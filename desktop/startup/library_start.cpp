/*
 * Starts and stops the program's libraries, giving each the same error manager and INI object.
 */
#include "desktop/startup/library_start.h"

#include "accounts/library/vokrep.h"
#include "accounts/periodend/vokother.h"
#include "accounts/receivables/vokpcj.h"
#include "addons/library/vokx.h"
#include "dictionary/library/vokdbsupdate.h"
#include "dictionary/library/vokglob.h"
#include "jobs/library/vokinv.h"
#include "maintenance/library/vokmnt.h"
#include "warehouse/library/vokwh.h"

namespace vok::desktop {

// The libraries keep references to both objects, so these must outlive them; the caller makes them
// static.
void startLibraries(ErrorManager* errors, IniFile* ini) {
  VOKGLOB_INIT(errors, ini);
  VOKREP_INIT(errors, ini);
  VOKX_INIT(errors, ini);
  VOKPCJ_INIT(errors, ini);
  VOKINV_INIT(errors, ini);
  VOKWH_INIT(errors, ini);
  VOKMNT_INIT(errors, ini);
  VOKOTHER_INIT(errors, ini);
  VOKDBSUPDATE_INIT(errors, ini);
}

// Runs in the starting order, not in reverse: VOKGLOB starts first and is also stopped first.
void stopLibraries() {
  VOKGLOB_KILL();
  VOKREP_KILL();
  VOKX_KILL();
  VOKPCJ_KILL();
  VOKINV_KILL();
  VOKWH_KILL();
  VOKMNT_KILL();
  VOKOTHER_KILL();
  VOKDBSUPDATE_KILL();
}

}  // namespace vok::desktop
