#pragma once
// Effects owed outside the database (`OWED_EFFECT`): a mail, a file, a set handed over, a
// report. The unit of work that decides one records it as owed in its own transaction and
// does it once it has committed; the effect is then marked done. A program stopped
// between the commit and the mark, or an effect that fails, leaves it owed, and the next
// pass (each cycle, and the start) does it again. So an effect is never lost, and may be
// done twice: each kind names its effect by a key that makes a repeat harmless (a mail of
// one event, a report of one period, a set of one name).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/db_error.h"

namespace vok::db {
class Work;
}

namespace vok::services {

struct OwedEffect {
  std::string kind;
  std::string key;
  std::string payload;
};

// Does one owed effect: true when it is done (it is then marked done), false to leave it
// owed for the next pass.
using EffectDoer = std::function<bool(const OwedEffect&)>;

// Records `effect` as owed in `work` (an earlier one of the same kind and key is replaced)
// and does it with `doer` once the work has committed. A commit whose answer is lost is
// looked into by the owed row: found, it counts as committed (the work's own probe is
// replaced). False when the row could not be written (the work has stopped).
bool oweEffect(db::Work& work, const OwedEffect& effect, EffectDoer doer);

struct OwedPass {
  int done = 0;
  int left = 0;  // still owed: failed again, or held by another copy
  bool failed = false;
  db::DbError error;
};

// Does the effects of `kind` still owed, oldest first. Each is claimed in a work of its
// own (one another copy holds is passed over), done while claimed, and marked done in
// that work.
OwedPass settleOwedEffects(std::string_view kind, const EffectDoer& doer);

// Whether an effect of `kind` and `key` is still owed (nullopt: it could not be read).
std::optional<bool> effectOwed(std::string_view kind, std::string_view key);

}  // namespace vok::services
