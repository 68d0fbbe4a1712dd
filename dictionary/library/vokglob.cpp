/*
 * Starts and stops the global library and prepares or clears the calling thread's table objects.
 * Two process-wide flags tell other code that the start or the stop was called.
 */
#include "dictionary/library/vokglob.h"

#include <atomic>

#include "dictionary/library/glo.h"
#include "dictionary/library/library_chain.h"
#include "dictionary/table_support.h"
#include "platform/base/error_object.h"
#include "platform/base/ini_file.h"
#include "platform/table/field_value.h"

namespace vok::dict {

namespace {
std::atomic<bool> initFlag{false};
std::atomic<bool> killFlag{false};
}  // namespace

void DictionaryInit() {
  ErrorManager* errors = &currentErrors();
  const auto& reg = registry();
  for (const auto* t : reg.tables) {
    reg.relation(t->index);  // builds both objects of the table on this thread
    reg.access(t->index).setErrors(errors);
  }
}

void DictionaryClear() {
  const auto& reg = registry();
  for (const auto* t : reg.tables) {
    auto& access = reg.access(t->index);
    vok::table::clearRecord(access.buffer(), *t);
    // The position goes with the record, so that a later read cannot carry on from where the
    // earlier unit of work stood.
    access.forgetPosition();
  }
  resetThreadGlobals();
}

bool initDone() { return initFlag.load(); }
bool killDone() { return killFlag.load(); }

}  // namespace vok::dict

namespace {
vok::dict::LibraryChain chain("VOKGLOB");
}

void VOKGLOB_INIT(vok::ErrorManager* CURGLOBALERRORS, vok::IniFile* CURINIMGR) {
  using namespace vok::dict;
  if (!chain.startOnce()) return;
  initFlag.store(true);
  vok::setCurrentManagers(CURGLOBALERRORS, CURINIMGR);
  // Table errors of the library are reported through the caller's manager from now on.
  vok::ErrorManager::setCurrent(&currentErrors());
  // Must follow the two calls above, because it hands the tables whichever manager is current by
  // then.
  DictionaryInit();
}

void VOKGLOB_KILL() {
  chain.stopOnce();
  vok::dict::killFlag.store(true);
}
