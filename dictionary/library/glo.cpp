/*
 * Keeps one process-wide set of options and gives each thread a `GLO` view that refers to it
 * beside the thread's own blocks. Period dates pass between threads through one copy under a
 * mutex, written by a publish and read by a new or reset view.
 */
#include "dictionary/library/glo.h"

#include <mutex>

namespace vok::dict {

namespace {
std::mutex periodMutex;
GloPeriod publishedPeriod;

GloPeriod seedPeriod() {
  std::lock_guard lock(periodMutex);
  return publishedPeriod;
}
}  // namespace

GloProcess& gloProcess() {
  // Built at the first call, so a view made during another file's static start-up finds it ready.
  static GloProcess process;
  return process;
}

GloView::GloView()
    : shared(gloProcess()),
      SYSTEMHALT(shared.SYSTEMHALT),
      INI_FILE(shared.INI_FILE),
      DBOWNER(shared.DBOWNER),
      SYSTEM_VERSION(shared.SYSTEM_VERSION),
      MULTI_BRANCH(shared.MULTI_BRANCH),
      USE_NUM_POOL(shared.USE_NUM_POOL),
      MDT_SYSTEM(shared.MDT_SYSTEM),
      ALLOW_JOB_PREALLOCATION(shared.ALLOW_JOB_PREALLOCATION),
      POD_REQUIRED(shared.POD_REQUIRED),
      HIDE_ACCEPT_TIME(shared.HIDE_ACCEPT_TIME),
      DISPLAY_PU_COY(shared.DISPLAY_PU_COY),
      DISPLAY_DEL_COY(shared.DISPLAY_DEL_COY),
      HIDE_COST_CENTRE(shared.HIDE_COST_CENTRE),
      ENABLE_CONTAINERS(shared.ENABLE_CONTAINERS),
      ENABLE_DIMENSIONS(shared.ENABLE_DIMENSIONS),
      MYOB_INV_DUMP(shared.MYOB_INV_DUMP),
      WH_INTERFACE(shared.WH_INTERFACE),
      WH_INV_OPTION(shared.WH_INV_OPTION),
      UPDATE_COMPLETEDJOBS(shared.UPDATE_COMPLETEDJOBS),
      LOGIN_ID(programSession().LOGIN_ID),
      LOGIN_NAME(programSession().LOGIN_NAME),
      LOGIN_BRANCH(programSession().LOGIN_BRANCH),
      LOGIN_EMAIL_ADDR(programSession().LOGIN_EMAIL_ADDR) {
  // Dates published later do not reach this view until its thread resets it.
  static_cast<GloPeriod&>(*this) = seedPeriod();
}

void resetThreadGlobals() {
  // This blanks the period dates too, so the seeding must come after it.
  static_cast<GloThread&>(GLO) = GloThread{};
  static_cast<GloPeriod&>(GLO) = seedPeriod();
}

void publishPeriodDates() {
  std::lock_guard lock(periodMutex);
  publishedPeriod = static_cast<const GloPeriod&>(GLO);
}

}  // namespace vok::dict

thread_local vok::dict::GloView GLO;
