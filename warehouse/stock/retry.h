#pragma once
// Runs a transaction body again when the server chose it as the victim of a deadlock
// (the whole transaction was undone, so running it again is safe).
#include <functional>

#include "platform/db/connection.h"
#include "warehouse/stock/outcome.h"

namespace vok::wh {

// Whether the server undid the transaction as the victim of a deadlock.
inline bool isDeadlock(const db::DbError& e) { return e.kind == db::ErrorKind::Deadlock; }

// `body` runs one whole transaction; `deadlocked` tells whether its failure was one the
// server asks to retry.
Outcome withDeadlockRetry(const std::function<Outcome(bool& deadlocked)>& body);

}  // namespace vok::wh
