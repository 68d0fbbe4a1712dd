/*
 * Applies the delete and update rules of a table's relations before the row itself is written. The
 * public calls go straight to the file object when it has no position; otherwise inTransaction()
 * runs deleteWork() or updateWork(), which first walk the relations with applyDelete() or
 * applyUpdate() and then write the row. The rules look up related rows by the saved record,
 * because those rows still hold its linking values. A result other than Level::Benign stops the
 * walk and leaves the transaction uncommitted.
 */
#include "platform/table/relation_access.h"

#include <algorithm>

#include "platform/base/error_object.h"
#include "platform/db/transaction.h"
#include "platform/table/field_value.h"
#include "platform/table/sql_text.h"

namespace vok::table {

namespace {

bool acts(Rule r) { return r == Rule::Clear || r == Rule::Restrict || r == Rule::Cascade; }

// "`A` <=> ? AND `B` <=> ?" over the related table's linking fields.
std::string linkWhere(const TableMeta& related, const RelationMeta& r) {
  std::string w;
  for (const auto& l : r.links) {
    if (!w.empty()) w += " AND ";
    // The NULL-safe comparison makes a link sent as NULL find the rows holding NULL, where a plain
    // = would find none.
    w += quoted(related.fields[l.relatedField].name) + " <=> ?";
  }
  return w;
}

// Values come in the order of r.links, the order in which linkWhere() writes its markers; the two
// must stay in step.
std::vector<db::Param> linkParams(const TableMeta& t, const RelationMeta& r, const void* record) {
  std::vector<db::Param> p;
  for (const auto& l : r.links) p.push_back(fieldParam(record, t.fields[l.field]));
  return p;
}

bool linksChanged(const TableMeta& t, const RelationMeta& r, const void* before, const void* after) {
  return std::any_of(r.links.begin(), r.links.end(),
                     [&](const LinkMeta& l) { return !fieldsEqual(before, after, t.fields[l.field]); });
}

// Reads every related row matching the links into copies, so that rules can be applied
// to each without disturbing the thread's buffer of that table.
bool readRelated(FileAccess& related, const std::string& where, const std::vector<db::Param>& params,
                 std::vector<RecordCopy>& rows, db::DbError& error) {
  const TableMeta& rel = related.meta();
  db::Statement st;
  bool ok = st.run(selectSql(rel, where, ""), params);
  while (ok && st.fetch()) {
    RecordCopy row(rel.recordSize);
    clearRecord(row.get(), rel);
    ok = related.readRow(st, row.get());
    rows.push_back(std::move(row));
  }
  error = st.error();
  // fetch() returns false both at the end and on an error, so failed() is asked before the rows
  // count as complete.
  return ok && !st.failed();
}

}  // namespace

RelationAccess::RelationAccess(FileAccess& file) : file_(file) {}

const RelationMeta* RelationAccess::relationTo(std::uint16_t related) const {
  for (const auto& r : meta().relations)
    if (r.relatedTable == related) return &r;
  return nullptr;
}

int RelationAccess::open() {
  int rc = file_.open();
  if (rc != Level::Benign || !openRelated_ || opening_) return rc;
  // Opening follows the relations transitively, each table once per open cycle.
  if (file_.openCount() == 1) {
    opening_ = true;
    // The table's own index is in the list from the start, so relations that lead back end the
    // walk: with A related to B and B to A, B is opened once and A is not opened again.
    std::vector<std::uint16_t> seen{meta().index};
    std::vector<std::uint16_t> todo{meta().index};
    while (!todo.empty()) {
      const TableMeta& t = *file_.registry().tables[todo.back()];
      todo.pop_back();
      for (const auto& r : t.relations) {
        if (std::find(seen.begin(), seen.end(), r.relatedTable) != seen.end()) continue;
        seen.push_back(r.relatedTable);
        todo.push_back(r.relatedTable);
        if (file_.registry().access(r.relatedTable).open() == Level::Benign)
          opened_.push_back(r.relatedTable);
      }
    }
    opening_ = false;
  }
  return Level::Benign;
}

int RelationAccess::close() {
  // Tested before file_.close(), while the count still includes this open: 1 means the last user
  // is leaving.
  if (file_.openCount() == 1) {
    for (auto idx : opened_) file_.registry().access(idx).close();
    opened_.clear();
  }
  return file_.close();
}

// Decides how applyDelete() cascades: when no relation of the related table acts, one DELETE can
// take all matching rows; otherwise each row has to be read for its own rules.
bool RelationAccess::actionable(const TableMeta& t, bool onDelete) const {
  return std::any_of(t.relations.begin(), t.relations.end(), [&](const RelationMeta& r) {
    return !r.childOnly && acts(onDelete ? r.onDelete : r.onUpdate);
  });
}

// The label and the error code are set even when show is false, since a silent caller learns the
// reason from them.
int RelationAccess::refuse(const TableMeta& related, bool onDelete, bool show) {
  auto* e = file_.errors();
  e->setFile(related.label);
  file_.errorCode_ = errcode::Restricted;
  if (show) e->throwMessage(onDelete ? Msg::RestrictDelete : Msg::RestrictUpdate);
  return Level::Notify;
}

// Works depth first and leaves deleting the row in record to the caller. A refusal deep in the
// recursion comes back through each level, so inTransaction() sees it and does not commit.
int RelationAccess::applyDelete(const TableMeta& t, const void* record, bool show) {
  auto& conn = db::Connection::forThread();
  const Registry& reg = file_.registry();
  for (const auto& r : t.relations) {
    if (r.childOnly || !acts(r.onDelete)) continue;
    const TableMeta& rel = *reg.tables[r.relatedTable];
    std::string where = linkWhere(rel, r);
    auto params = linkParams(t, r, record);
    if (r.onDelete == Rule::Restrict) {
      db::Statement st(conn);
      if (!st.run("SELECT 1 FROM " + quoted(rel.sqlName) + " WHERE " + where + " LIMIT 1", params))
        return file_.driverFail(st.error(), show);
      if (st.fetch()) return refuse(rel, true, show);
      if (st.failed()) return file_.driverFail(st.error(), show);  // unknown: never delete past it
    } else if (r.onDelete == Rule::Clear) {
      // The related rows stay, with their linking fields emptied by literals: '' for text, NULL
      // for dates and times, 0 for the rest. The parameters therefore serve the WHERE markers
      // only.
      std::string sets;
      for (const auto& l : r.links) {
        if (!sets.empty()) sets += ',';
        const auto& f = rel.fields[l.relatedField];
        bool text = f.type == FieldType::Text || f.type == FieldType::ZText;
        bool nul = f.type == FieldType::Date || f.type == FieldType::Time;
        sets += quoted(f.name) + (text ? " = ''" : nul ? " = NULL" : " = 0");
      }
      if (!conn.execute("UPDATE " + quoted(rel.sqlName) + " SET " + sets + " WHERE " + where, params))
        return file_.driverFail(conn.lastError(), show);
    } else if (!actionable(rel, true)) {
      if (!conn.execute("DELETE FROM " + quoted(rel.sqlName) + " WHERE " + where, params))
        return file_.driverFail(conn.lastError(), show);
    } else {
      // The related rows have rules of their own: apply them row by row first.
      FileAccess& relFile = reg.access(r.relatedTable);
      std::vector<RecordCopy> rows;
      db::DbError readError;
      if (!readRelated(relFile, where, params, rows, readError)) return file_.driverFail(readError, show);
      for (auto& row : rows) {
        // Dependents go before the row they hang on: if B cascades to C, the C rows of this B row
        // are handled first, then this one B row is deleted by its identity.
        if (int rc = applyDelete(rel, row.get(), show); rc != Level::Benign) return rc;
        if (!conn.execute(deleteOneRowSql(rel, relFile.identityWhere()), relFile.identityParams(row.get())))
          return file_.driverFail(conn.lastError(), show);
      }
    }
  }
  return Level::Benign;
}

// The values in before find the related rows, which still hold the old links, and after supplies
// the new ones. A relation whose linking fields are equal in both is skipped.
int RelationAccess::applyUpdate(const TableMeta& t, const void* before, const void* after, bool show) {
  auto& conn = db::Connection::forThread();
  const Registry& reg = file_.registry();
  for (const auto& r : t.relations) {
    if (r.childOnly || !acts(r.onUpdate) || !linksChanged(t, r, before, after)) continue;
    const TableMeta& rel = *reg.tables[r.relatedTable];
    std::string where = linkWhere(rel, r);
    auto oldParams = linkParams(t, r, before);
    if (r.onUpdate == Rule::Restrict) {
      db::Statement st(conn);
      if (!st.run("SELECT 1 FROM " + quoted(rel.sqlName) + " WHERE " + where + " LIMIT 1", oldParams))
        return file_.driverFail(st.error(), show);
      if (st.fetch()) {
        // The linking fields go back to the values they had when the row was read.
        for (const auto& l : r.links) copyField(file_.buffer(), t.fields[l.field], before, t.fields[l.field]);
        return refuse(rel, false, show);
      }
      if (st.failed()) return file_.driverFail(st.error(), show);
      continue;
    }
    FileAccess& relFile = reg.access(r.relatedTable);
    std::vector<RecordCopy> rows;
    db::DbError readError;
    if (!readRelated(relFile, where, oldParams, rows, readError)) return file_.driverFail(readError, show);
    for (auto& row : rows) {
      // The row stays as stored, because both the next level's lookup and the identity parameters
      // below need the values from before the change.
      RecordCopy changed = row;
      for (const auto& l : r.links) {
        if (r.onUpdate == Rule::Clear)
          clearField(changed.get(), rel.fields[l.relatedField]);
        else
          copyField(changed.get(), rel.fields[l.relatedField], after, t.fields[l.field]);
      }
      // Runs before this row is written, and only for Cascade: Clear empties the links without
      // applying the related table's own rules.
      if (r.onUpdate == Rule::Cascade)
        if (int rc = applyUpdate(rel, row.get(), changed.get(), show); rc != Level::Benign) return rc;
      std::vector<db::Param> params;
      for (const auto& f : rel.fields) params.push_back(fieldParam(changed.get(), f));
      for (auto& p : relFile.identityParams(row.get())) params.push_back(p);
      if (!conn.execute(updateOneRowSql(rel, relFile.identityWhere()), params))
        return file_.driverFail(conn.lastError(), show);
    }
  }
  return Level::Benign;
}

int RelationAccess::inTransaction(int (RelationAccess::*work)(bool), bool show) {
  db::Transaction tx;  // a savepoint when the caller has a transaction open
  if (!tx.ok()) return file_.driverFail(tx.error(), show);
  int rc = (this->*work)(show);
  if (rc != Level::Benign) return rc;  // rolled back as it leaves scope
  if (!tx.commit()) return file_.driverFail(tx.error(), show);
  return rc;
}

int RelationAccess::deleteWork(bool show) {
  if (int rc = applyDelete(meta(), file_.savedRecord().get(), show); rc != Level::Benign) return rc;
  return show ? file_.deleteRecord() : file_.tryDelete();
}

int RelationAccess::updateWork(bool show) {
  // A copy, because a Restrict refusal writes old linking values back into the buffer while the
  // rules are being applied.
  RecordCopy after(file_.buffer(), meta().recordSize);
  if (int rc = applyUpdate(meta(), file_.savedRecord().get(), after.get(), show); rc != Level::Benign)
    return rc;
  return show ? file_.update() : file_.tryUpdate();
}

Outcome RelationAccess::deleteRecord(bool ask) {
  // Without a position no rules run and the user is not asked here: the file object's own answer
  // is returned.
  if (!file_.hasPosition()) return file_.deleteRecord();
  if (ask) {
    auto* e = file_.errors();
    if (e->throwMessage(Msg::ConfirmDelete) != Level::Benign) return Level::Cancel;
  }
  return inTransaction(&RelationAccess::deleteWork, true);
}

Outcome RelationAccess::tryDeleteRecord() {
  if (!file_.hasPosition()) return file_.tryDelete();
  return inTransaction(&RelationAccess::deleteWork, false);
}

Outcome RelationAccess::update() {
  if (!file_.hasPosition()) return file_.update();
  return inTransaction(&RelationAccess::updateWork, true);
}

}  // namespace vok::table
