/*
 * Starts and stops the library behind a chain that lets each happen once; errors are handed to the
 * tables before VOKGLOB starts.
 */
#include "warehouse/library/vokwh.h"

#include "dictionary/library/library_chain.h"
#include "dictionary/library/vokglob.h"

namespace {
vok::dict::LibraryChain chain("VOKWH");
}  // namespace

void VOKWH_INIT(vok::ErrorManager* CURGLOBALERRORS, vok::IniFile* CURINIMGR) {
  if (!chain.startOnce()) return;
  vok::dict::handErrorsToTables(CURGLOBALERRORS);
  VOKGLOB_INIT(CURGLOBALERRORS, CURINIMGR);
}

void VOKWH_KILL() {
  if (!chain.stopOnce()) return;
  VOKGLOB_KILL();
}
