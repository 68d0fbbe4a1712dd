#include "services/settings/owed_effects.h"

#include "dictionary/reads/owed_effect.h"
#include "platform/base/date_time.h"
#include "platform/db/work.h"
#include "platform/table/row_query.h"

namespace vok::services {

namespace {

using Owed = dict::OWED_EFFECT_Record;

constexpr std::string_view kOwed = "O";
constexpr std::string_view kDone = "D";

table::Where<Owed> named(std::string_view kind, std::string_view key) {
  return table::eq(&Owed::KIND, kind) && table::eq(&Owed::EFFECT_KEY, key);
}

// The owed row looked for with a lock, on the connection made again after a commit's
// answer was lost: a commit the server is still finishing holds the row, and is waited for.
db::Landing owedRowLanded(const std::string& kind, const std::string& key) {
  const table::RowRead found =
      table::Rows<Owed>().where(named(kind, key) && table::eq(&Owed::STATE, kOwed)).forUpdate().exists();
  if (found.failed) return db::Landing::Unknown;
  return found.found ? db::Landing::Landed : db::Landing::NotLanded;
}

enum class Settled { Done, Left, None, Failed };

// Claims the first owed row `which` picks that no other copy holds, does it and marks it
// done, all in one work: a second copy passes over it meanwhile. A mark that does not
// commit leaves the effect owed, and it is done again (harmlessly) by a later pass.
Settled settleOne(const table::Where<Owed>& which, const EffectDoer& doer, db::DbError& error,
                  std::uint32_t* claimedId = nullptr) {
  db::Work work;
  if (!work.ok()) {
    error = work.failure().error;
    return Settled::Failed;
  }
  table::Rows<Owed> claim;
  claim.where(which && table::eq(&Owed::STATE, kOwed)).orderBy(&Owed::ID).limit(1).forUpdateSkipLocked();
  Owed row;
  const table::RowRead read = claim.first(row);
  if (read.failed) {
    error = claim.error();
    (void)work.finish();
    return Settled::Failed;
  }
  if (!read.found) {
    (void)work.finish();
    return Settled::None;
  }
  if (claimedId) *claimedId = row.ID;
  const OwedEffect effect{row.KIND.clip(), row.EFFECT_KEY.clip(), row.PAYLOAD.clip()};
  if (!doer(effect)) {
    (void)work.finish();
    return Settled::Left;
  }
  (void)work.step(table::updateWhere<Owed>(
      {table::set(&Owed::STATE, kDone), table::set(&Owed::PAYLOAD, ""),
       table::set(&Owed::DATE_DONE, Date::today()), table::set(&Owed::TIME_DONE, Time::now())},
      table::eq(&Owed::ID, row.ID)));
  const db::Outcome marked = work.finish();
  if (!marked) {
    error = marked.error;
    return Settled::Failed;
  }
  return Settled::Done;
}

}  // namespace

bool oweEffect(db::Work& work, const OwedEffect& effect, EffectDoer doer) {
  // A payload cut short would be done wrong: it is refused whole.
  if (effect.payload.size() > decltype(Owed::PAYLOAD)::capacity)
    return work.refuse("Error", "What is to be done after the work is too long to be recorded.");
  if (!work.step(table::deleteWhere(named(effect.kind, effect.key)))) return false;
  auto& access = ACCESS_OWED_EFFECT;
  if (!work.step(access.open() == Level::Benign)) return false;
  OWED_EFFECT = {};
  OWED_EFFECT.KIND = effect.kind;
  OWED_EFFECT.EFFECT_KEY = effect.key;
  OWED_EFFECT.PAYLOAD = effect.payload;
  OWED_EFFECT.STATE = kOwed;
  OWED_EFFECT.DATE_OWED = Date::today();
  OWED_EFFECT.TIME_OWED = Time::now();
  const bool added = access.tryAdd() == Level::Benign;
  access.close();
  if (!work.step(added)) return false;
  work.whenCommitLost([kind = effect.kind, key = effect.key] { return owedRowLanded(kind, key); });
  work.afterCommit([kind = effect.kind, key = effect.key, doer = std::move(doer)] {
    db::DbError ignored;  // left owed: the next pass does it
    (void)settleOne(named(kind, key), doer, ignored);
  });
  return true;
}

OwedPass settleOwedEffects(std::string_view kind, const EffectDoer& doer) {
  OwedPass pass;
  // Each row is asked for once: one that fails stays owed for the next pass.
  std::uint32_t after = 0;
  for (;;) {
    const Settled s =
        settleOne(table::eq(&Owed::KIND, kind) && table::gt(&Owed::ID, after), doer, pass.error, &after);
    if (s == Settled::None) break;
    if (s == Settled::Failed) {
      pass.failed = true;
      break;
    }
    ++(s == Settled::Done ? pass.done : pass.left);
  }
  return pass;
}

std::optional<bool> effectOwed(std::string_view kind, std::string_view key) {
  const table::RowRead found =
      table::Rows<Owed>().where(named(kind, key) && table::eq(&Owed::STATE, kOwed)).exists();
  if (found.failed) return std::nullopt;
  return found.found;
}

}  // namespace vok::services
