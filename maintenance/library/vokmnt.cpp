#include "maintenance/library/vokmnt.h"

#include "dictionary/library/library_chain.h"
#include "jobs/library/vokinv.h"
#include "accounts/library/vokpcj.h"

namespace {
vok::dict::LibraryChain chain("VOKMNT");
}  // namespace

void VOKMNT_INIT(vok::ErrorManager* CURGLOBALERRORS, vok::IniFile* CURINIMGR) {
  if (!chain.startOnce()) return;
  vok::dict::handErrorsToTables(CURGLOBALERRORS);
  VOKINV_INIT(CURGLOBALERRORS, CURINIMGR);
  VOKPCJ_INIT(CURGLOBALERRORS, CURINIMGR);
}

void VOKMNT_KILL() {
  if (!chain.stopOnce()) return;
  VOKINV_KILL();
  VOKPCJ_KILL();
}
