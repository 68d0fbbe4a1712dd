#include "warehouse/stock/outcome.h"

namespace vok::wh {

Outcome runStockWork(const std::function<Outcome(db::Work&)>& body) {
  Outcome o = db::runWork(
      [&](db::Work& work) {
        Outcome said = body(work);
        if (!said.done) (void)work.refuse(std::move(said.caption), std::move(said.message));
      },
      5);
  // A record another user held past the lock wait is told as such (nothing was saved).
  if (!o.done && db::lockWaitTimedOut(o.error)) {
    o.message = db::plainReason(o.error);
  } else if (!o.done && o.error.failed() && o.caption == "Error") {
    const Outcome told = transactionFailed();
    o.message = told.message;
  }
  return o;
}

}  // namespace vok::wh
