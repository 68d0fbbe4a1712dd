#pragma once
// What a warehouse operation tells its window: done, or refused with the message the
// operator sees (caption and text). A refusal changed nothing. It is the data kit's one
// outcome of a unit of work.
#include <functional>
#include <string>

#include "platform/db/work.h"

namespace vok::wh {

using Outcome = db::Outcome;

// The message of a transaction the database did not complete.
inline Outcome transactionFailed() {
  return Outcome::refused("Error", "Transaction could not be completed successfully, please try again.");
}

// A statement of `work` the database refused: the work stops with the connection's
// failure (a deadlock victim then runs again), told in the stock's words.
inline Outcome stockStepFailed(db::Work& work) {
  (void)work.step(false);
  return transactionFailed();
}

// Runs `body` as one unit of work: what it returns not done is its refusal, and the work
// is undone; a deadlock victim runs again whole (up to five times in all). A database
// failure the body did not put in words of its own is told as `transactionFailed()`, a
// lock wait that timed out as another user holding the record.
Outcome runStockWork(const std::function<Outcome(db::Work&)>& body);

}  // namespace vok::wh
