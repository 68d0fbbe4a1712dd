#include "platform/web/record_rows.h"

#include <algorithm>
#include <optional>

#include "platform/db/transaction.h"
#include "platform/db/work.h"
#include "platform/table/field_value.h"
#include "platform/table/levels.h"
#include "platform/table/record_copy.h"
#include "platform/table/row_read.h"
#include "platform/table/typed_text.h"
#include "platform/web/html.h"

namespace vok::web {

// The engine's side of a record page's hooks: each runs the hook the page set, if any.
struct RecordHooks {
  static bool owned(const RecordSource& r, RequestContext& ctx) { return !r.owned || r.owned(ctx); }
  static void beforeInsert(const RecordSource& r, RequestContext& ctx, FormCall& call) {
    if (r.beforeInsert) r.beforeInsert(ctx, call);
  }
  // Nothing when the page writes a new row the table's own way.
  static std::optional<WriteResult> insert(const RecordSource& r, RequestContext& ctx, FormCall& call) {
    if (!r.insert) return std::nullopt;
    return r.insert(ctx, call);
  }
  static void beforeUpdate(const RecordSource& r, RequestContext& ctx, FormCall& call, const void* stored) {
    if (r.beforeUpdate) r.beforeUpdate(ctx, call, stored);
  }
  static void afterUpdate(const RecordSource& r, RequestContext& ctx, FormCall& call, const void* stored) {
    if (r.afterUpdate) r.afterUpdate(ctx, call, stored);
  }
  static void beforeDelete(const RecordSource& r, RequestContext& ctx, FormCall& call) {
    if (r.beforeDelete) r.beforeDelete(ctx, call);
  }
  static void afterDelete(const RecordSource& r, RequestContext& ctx, FormCall& call) {
    if (r.afterDelete) r.afterDelete(ctx, call);
  }
  static void deleted(const RecordSource& r, RequestContext& ctx, FormCall& call) {
    if (r.deleted) r.deleted(ctx, call);
  }
};

}  // namespace vok::web

namespace vok::web::record_rows {

namespace {

constexpr std::string_view kNotSaved = "The record could not be saved. Please try again.";

// The field a refusal of the whole row is shown at: the first one that can be typed in.
FieldName firstOpenField(const FormCall& call) {
  for (const auto& t : call.form.tabs)
    for (const auto& field : t.fields)
      if (!call.fixed(field)) return field;
  for (const auto& t : call.form.tabs)
    if (!t.fields.empty()) return t.fields.front();
  return OwnField{};
}

// The prompt as a message starts with it ("Total Items:" -> "Total Items").
std::string promptOf(const FormField& field) {
  std::string p(clipRight(field.prompt));
  while (!p.empty() && (p.back() == ':' || p.back() == ' ')) p.pop_back();
  return p.empty() ? field.name : p;
}

bool isDeadlock(const db::DbError& e) { return e.kind == db::ErrorKind::Deadlock; }

// The typed fields into the buffer (those the call may take); false with the call failed.
// A change takes only what was typed differently from what the opened row shows: a field
// left as shown keeps the row's own value at its full precision (a time's seconds).
bool takeTyped(FormCall& call, void* buffer) {
  for (const auto& t : call.form.tabs)
    for (const auto& field : t.fields) {
      if (!field.column || call.fixed(field)) continue;
      if (call.changing() &&
          call.fields.get(field.name) == table::showField(buffer, *field.column, field.picture))
        continue;
      std::string why;
      if (!table::acceptField(buffer, *field.column, call.fields.get(field.name), field.picture, &why)) {
        const std::string told = typedProblem(field, call.fields.get(field.name));
        call.fail(field, told.empty() ? promptOf(field) + " " + why : told);
        return false;
      }
    }
  return true;
}

// One try of the save inside `tx`.
WriteResult saveOnce(RequestContext& ctx, FormCall& call, const FormInstance& instance) {
  const RecordSource& r = *call.form.record;
  table::FileAccess& access = accessOf(r);
  void* buffer = access.buffer();
  if (!FormInstances::claim(ctx.session(), instance)) {
    if (isDeadlock(db::Connection::forThread().lastError())) return WriteResult::TryAgain;
    call.savedAlready = true;
    call.fail(firstOpenField(call), "This form has been saved already.");
    return WriteResult::Failed;
  }
  if (instance.action == FormAction::Change) {
    table::RecordCopy opened(r.table->recordSize);
    restoreRow(r, instance.openedRow, opened.get());
    // The row as it stands now, locked to the end of the save.
    table::RecordCopy stored(r.table->recordSize);
    if (access.readStored(opened.get(), stored.get(), true) != Level::Benign) {
      if (isDeadlock(access.dbError())) return WriteResult::TryAgain;
      call.fail(firstOpenField(call), "Record not found");
      return WriteResult::Failed;
    }
    opened.copyTo(buffer);
    call.opened = opened.get();
    struct Forget {  // the copy ends with this block
      FormCall& c;
      ~Forget() { c.opened = nullptr; }
    } forget{call};
    if (!takeTyped(call, buffer)) return WriteResult::Failed;
    RecordHooks::beforeUpdate(r, ctx, call, stored.get());
    if (call.failed()) return WriteResult::Failed;
    if (relationOf(r).updateUnchanged(opened.get()) != Level::Benign) {
      if (isDeadlock(access.dbError())) return WriteResult::TryAgain;
      const int code = access.errorCode();
      call.fail(firstOpenField(call),
                code == table::errcode::Changed
                    ? "This record was changed by another user. Please open it again to see the changes."
                : code == table::errcode::NoRecord ? "Record not found"
                                                   : std::string(kNotSaved));
      return WriteResult::Failed;
    }
    RecordHooks::afterUpdate(r, ctx, call, stored.get());
    if (call.failed()) return WriteResult::Failed;
  } else {
    table::clearRecord(buffer, *r.table);
    access.primeFields();
    if (!takeTyped(call, buffer)) return WriteResult::Failed;
    RecordHooks::beforeInsert(r, ctx, call);
    if (call.failed()) return WriteResult::Failed;
    WriteResult written = WriteResult::Done;
    if (const std::optional<WriteResult> own = RecordHooks::insert(r, ctx, call)) {
      written = *own;
    } else if (!access.tryInsert().done()) {
      written = isDeadlock(access.dbError()) ? WriteResult::TryAgain : WriteResult::Failed;
      if (written == WriteResult::Failed && !call.failed())
        call.fail(firstOpenField(call), access.errorCode() == table::errcode::DuplicateKey
                                            ? "This record exists already."
                                            : std::string(kNotSaved));
    }
    if (written != WriteResult::Done) {
      if (written == WriteResult::Failed && !call.failed()) call.fail(firstOpenField(call), kNotSaved);
      return written;
    }
  }
  call.rowKey = keyText(r, buffer);
  if (!FormInstances::setSavedKey(ctx.session(), instance, call.rowKey)) {
    call.fail(firstOpenField(call), kNotSaved);
    return WriteResult::Failed;
  }
  return WriteResult::Done;
}

}  // namespace

table::FileAccess& accessOf(const RecordSource& r) { return r.registry->access(r.table->index); }
table::RelationAccess& relationOf(const RecordSource& r) { return r.registry->relation(r.table->index); }

bool readOwned(RequestContext& ctx, const FormDecl& f, std::string_view key) {
  const RecordSource& r = *f.record;
  table::FileAccess& access = accessOf(r);
  void* buffer = access.buffer();
  table::clearRecord(buffer, *r.table);
  if (clipRight(key).empty() || !table::acceptField(buffer, *r.keyColumn, key, "") ||
      !access.tryFetch(r.key).done() || !RecordHooks::owned(r, ctx)) {
    table::clearRecord(buffer, *r.table);
    return false;
  }
  return true;
}

void showRow(FormCall& call, const void* row) {
  for (const auto& t : call.form.tabs)
    for (const auto& field : t.fields)
      if (field.column) call.fields.set(field.name, table::showField(row, *field.column, field.picture));
}

NamedValues rowValues(const RecordSource& r, const void* row) {
  NamedValues out;
  for (const auto& f : r.table->fields) out.set(f.name, table::plainField(row, f));
  return out;
}

void restoreRow(const RecordSource& r, const NamedValues& values, void* into) {
  table::clearRecord(into, *r.table);
  for (const auto& f : r.table->fields)
    if (auto v = values.find(f.name)) (void)table::setPlainField(into, f, *v);
}

std::string keyText(const RecordSource& r, const void* row) { return table::plainField(row, *r.keyColumn); }

namespace {

// The range a number entry takes, in the words a column's refusal uses ("a whole number
// from 1 to 9999"): its own bounds, the column's where it sets none.
std::string entryRange(const std::optional<FormField::NumberEntry>& entry, table::ValueKind kind,
                       const table::ValueLimits& column) {
  std::optional<Decimal> least = entry ? entry->min : std::nullopt;
  std::optional<Decimal> most = entry ? entry->max : std::nullopt;
  if (column.range) {
    if (!least) least = Decimal(column.range->first);
    if (!most) most = Decimal(column.range->second);
  } else if (column.digits > 0) {
    Int128 largest = 1;
    for (int i = 0; i < column.digits; ++i) largest *= 10;
    if (!least) least = Decimal::fromUnits(1 - largest, column.places);
    if (!most) most = Decimal::fromUnits(largest - 1, column.places);
  }
  std::string out = kind == table::ValueKind::Integer ? "a whole number" : "a number";
  if (least && most) return out + " from " + least->toString() + " to " + most->toString();
  if (least) return out + " of at least " + least->toString();
  if (most) return out + " of at most " + most->toString();
  return out;
}

bool holdsNumber(table::ValueKind kind) {
  return kind == table::ValueKind::Integer || kind == table::ValueKind::Decimal;
}

// Whether a number the column reads (its plain text) lies outside the entry's own range,
// compared as the column keeps it (0.04 in a field of one place is 0.0).
bool outsideEntry(const FormField& field, const table::ValueLimits& column, const std::string& plain) {
  if (!field.number) return false;
  auto value = Decimal::parse(plain);
  if (!value) return true;
  if (column.digits > 0) value = value->rescaled(column.places);
  return (field.number->min && *value < *field.number->min) ||
         (field.number->max && *value > *field.number->max);
}

}  // namespace

bool numberEntry(const FormField& field) {
  if (!field.column || field.kind != FieldKind::Text) return false;
  const std::string_view picture = field.picture;
  const bool shownAsNumber = picture.size() < 2 || picture[1] == 'n' || picture[1] == 'N';
  return shownAsNumber && holdsNumber(table::valueKindOf(*field.column));
}

std::string typedProblem(const FormField& field, std::string_view typed) {
  if (!field.column) return {};
  const table::ValueKind kind = table::valueKindOf(*field.column);
  const table::ValueLimits limits = table::valueLimitsOf(*field.column);
  std::string why;
  const auto plain = table::readTyped(kind, limits, typed, field.picture, &why);
  const bool blank = clipRight(typed).find_first_not_of(' ') == std::string_view::npos;
  if (plain && (blank || !numberEntry(field) || !outsideEntry(field, limits, *plain))) return {};
  // A number entry tells the one range it takes (its own, else its column's), whatever
  // made the save refuse it; text that is no text at all keeps its own reason.
  if (numberEntry(field) && table::readTyped(table::ValueKind::Text, {}, typed, {}))
    why = "must be " + entryRange(field.number, kind, limits) + ".";
  return promptOf(field) + " " + why;
}

bool save(RequestContext& ctx, FormCall& call, const FormInstance& instance) {
  // A transaction the server picked to give way in a lock conflict is tried again (a few
  // clerks adding rows under one parent at once each give way at most once or twice).
  constexpr int kSaveTries = 4;
  for (int tries = 0; tries < kSaveTries; ++tries) {
    db::Transaction tx;
    if (!tx.ok()) break;
    const WriteResult written = saveOnce(ctx, call, instance);
    if (written == WriteResult::Failed) return false;
    if (written == WriteResult::TryAgain) continue;
    if (tx.commit()) return true;
    if (!isDeadlock(tx.error())) break;
  }
  if (!call.failed()) call.fail(firstOpenField(call), kNotSaved);
  return false;
}

namespace {

// The delete in `work`: its checks, the delete and what follows it, and the commit.
bool removeIn(db::Work& work, RequestContext& ctx, FormCall& call, std::string_view key) {
  const RecordSource& r = *call.form.record;
  table::FileAccess& access = accessOf(r);
  void* buffer = access.buffer();
  // The row is locked before anything else is read in the delete's transaction: its first
  // plain read fixes what every later plain read sees, so the checks below (the rows under
  // it among them) read what was committed up to the moment the lock was had, never what
  // stood before another writer holding the row committed.
  table::clearRecord(buffer, *r.table);
  table::RecordCopy stored(r.table->recordSize);
  if (!work.ok() || clipRight(key).empty() || !table::acceptField(buffer, *r.keyColumn, key, "") ||
      !table::readRowByIdentity(access, buffer, stored.get(), table::ReadLock::ForUpdate).found) {
    table::clearRecord(buffer, *r.table);
    call.fail(firstOpenField(call), "Record not found");
    return false;
  }
  stored.copyTo(buffer);
  access.setPosition(stored.get());
  if (!RecordHooks::owned(r, ctx)) {
    call.fail(firstOpenField(call), "Record not found");
    return false;
  }
  RecordHooks::beforeDelete(r, ctx, call);
  if (call.failed()) return false;
  if (!relationOf(r).deleteRecord().done()) {
    call.fail(firstOpenField(call), access.errorCode() == table::errcode::Restricted
                                        ? "This record is in use and cannot be deleted."
                                        : "The record could not be deleted.");
    return false;
  }
  RecordHooks::afterDelete(r, ctx, call);
  if (call.failed()) return false;
  if (!work.finish()) {
    call.fail(firstOpenField(call), "The record could not be deleted.");
    return false;
  }
  // Only now is the row gone for good: what lies outside the database follows it.
  stored.copyTo(access.buffer());
  RecordHooks::deleted(r, ctx, call);
  return true;
}

// What the client is told when the delete's connection was lost: a row or a line that
// could not be read with it is neither missing nor in the way. Empty while it was not.
std::string lostConnectionText(const db::Work& work) {
  if (work.failure().connectionLost()) return work.failure().message;
  const db::Connection& connection = db::Connection::forThread();
  if (connection.transactionLost()) return db::plainReason(connection.lastError());
  return {};
}

}  // namespace

bool remove(RequestContext& ctx, FormCall& call, std::string_view key) {
  db::Work work;
  if (removeIn(work, ctx, call, key)) return true;
  if (const std::string lost = lostConnectionText(work); !lost.empty()) {
    // Told in place of whatever check the loss cut short.
    call.invalidField.clear();
    call.alert.clear();
    call.errors.clear();
    call.messages.clear();
    call.failedOrder.clear();
    call.fail(firstOpenField(call), lost);
  }
  return false;
}

}  // namespace vok::web::record_rows

namespace vok::web {

int recordFieldWidth(const table::FieldMeta& f, const std::string& picture) {
  (void)picture;
  switch (table::valueKindOf(f)) {
    case table::ValueKind::Text:
      return static_cast<int>(table::textWidth(f));
    case table::ValueKind::Decimal:
      return f.digits + 2;  // sign and point
    case table::ValueKind::Date:
      return 10;
    case table::ValueKind::Time:
      return 8;
    default: {
      const auto range = table::integerRange(f);
      if (!range) return 11;
      return static_cast<int>(
          std::max(std::to_string(range->first).size(), std::to_string(range->second).size()));
    }
  }
}

}  // namespace vok::web
