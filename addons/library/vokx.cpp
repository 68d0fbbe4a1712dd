/*
 * Hands the error manager to the tables before starting VOKGLOB, and passes the stop on to it,
 * each behind the chain's guard.
 */
#include "addons/library/vokx.h"

#include "dictionary/library/library_chain.h"
#include "dictionary/library/vokglob.h"

namespace {
vok::dict::LibraryChain chain("VOKX");
}  // namespace

void VOKX_INIT(vok::ErrorManager* CURGLOBALERRORS, vok::IniFile* CURINIMGR) {
  if (!chain.startOnce()) return;
  vok::dict::handErrorsToTables(CURGLOBALERRORS);
  VOKGLOB_INIT(CURGLOBALERRORS, CURINIMGR);
}

void VOKX_KILL() {
  if (!chain.stopOnce()) return;
  VOKGLOB_KILL();
}
