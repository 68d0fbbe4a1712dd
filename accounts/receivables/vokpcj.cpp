/*
 * Starts the three libraries this one depends on, after handing the error manager to the tables,
 * and stops them in the same order; the chain makes a repeated call return without doing anything.
 */
#include "accounts/receivables/vokpcj.h"

#include "accounts/library/vokrep.h"
#include "dictionary/library/library_chain.h"
#include "dictionary/library/vokglob.h"
#include "jobs/library/vokinv.h"

namespace {
vok::dict::LibraryChain chain("VOKPCJ");
}  // namespace

void VOKPCJ_INIT(vok::ErrorManager* CURGLOBALERRORS, vok::IniFile* CURINIMGR) {
  if (!chain.startOnce()) return;
  vok::dict::handErrorsToTables(CURGLOBALERRORS);
  VOKGLOB_INIT(CURGLOBALERRORS, CURINIMGR);
  VOKREP_INIT(CURGLOBALERRORS, CURINIMGR);
  VOKINV_INIT(CURGLOBALERRORS, CURINIMGR);
}

void VOKPCJ_KILL() {
  if (!chain.stopOnce()) return;
  VOKGLOB_KILL();
  VOKREP_KILL();
  VOKINV_KILL();
}
