/*
 * Starts the two libraries this one relies on and stops them in the same order, while the chain's
 * guards make a repeated start or stop return early.
 */
#include "accounts/periodend/vokother.h"

#include "dictionary/library/library_chain.h"
#include "dictionary/library/vokglob.h"
#include "warehouse/library/vokwh.h"

namespace {
vok::dict::LibraryChain chain("VOKOTHER");
}  // namespace

void VOKOTHER_INIT(vok::ErrorManager* CURGLOBALERRORS, vok::IniFile* CURINIMGR) {
  if (!chain.startOnce()) return;
  vok::dict::handErrorsToTables(CURGLOBALERRORS);
  VOKGLOB_INIT(CURGLOBALERRORS, CURINIMGR);
  VOKWH_INIT(CURGLOBALERRORS, CURINIMGR);
}

void VOKOTHER_KILL() {
  if (!chain.stopOnce()) return;
  VOKGLOB_KILL();
  VOKWH_KILL();
}
