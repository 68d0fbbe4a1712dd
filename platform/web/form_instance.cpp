/*
 * Keeps each drawn record form as one webform row, so that later requests can pick it up again by
 * session, form and id. A form is stored when opened, read back by id, updated field by field
 * while it is typed into, then claimed and given its final key by the save. Reads go through one
 * helper, which can also lock the row. Claiming and setting the key open no transaction of their
 * own, so both belong inside the caller's.
 */
#include "platform/web/form_instance.h"

#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/security/password_hash.h"

namespace vok::web {

namespace {

// Accepts just the shape open() hands out: 32 random bytes as 64 lower-case hex digits. Anything
// else, upper-case hex included, is turned away before it is hashed or reaches the database.
bool plainFormId(std::string_view id) {
  return id.size() == 64 && id.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

std::optional<FormInstance> FormInstances::open(WebSession& session, std::string_view procedure,
                                                FormAction action, std::string_view rowKey,
                                                const NamedValues& openedRow, const NamedValues& values) {
  FormInstance f;
  f.id = security::randomHex(32);
  f.procedure = std::string(procedure);
  f.action = action;
  f.rowKey = std::string(rowKey);
  f.openedRow = openedRow;
  f.values = values;
  // The session row must exist for its forms to be worth anything at its next request.
  session.keep = true;
  db::Statement st;
  // Nine columns take seven bound values, since CREATED and SAVED are literals. SAVED must start
  // as '' because claim() looks for exactly that.
  if (!st.run("INSERT INTO webform (FORM_HASH, SID_HASH, FORM_NAME, ACTION, ROW_KEY, CREATED, SAVED, "
              "OPENED_ROW, FORM_VALUES) VALUES (?, ?, ?, ?, ?, UNIX_TIMESTAMP(), '', ?, ?)",
              {WebSessionStore::hashOf(f.id), WebSessionStore::hashOf(session.id), f.procedure,
               static_cast<int>(action), f.rowKey, openedRow.serialise(), values.serialise()}))
    return std::nullopt;
  return f;
}

namespace {

// The instance as stored; `locked`: its row stays locked to the end of the caller's transaction.
std::optional<FormInstance> readInstance(const WebSession& session, std::string_view procedure,
                                         std::string_view id, bool locked) {
  if (!plainFormId(id) || session.id.empty()) return std::nullopt;
  auto& st = db::threadStatement(
      std::string(
          "SELECT ACTION, ROW_KEY, SAVED, OPENED_ROW, FORM_VALUES FROM webform WHERE FORM_HASH = ? AND "
          "SID_HASH = ? AND FORM_NAME = ? AND CREATED >= UNIX_TIMESTAMP() - ?") +
      (locked ? " FOR UPDATE" : ""));
  // Age counts from CREATED, which typing never renews: with a lifetime of 3600, a form created at
  // 1000 is found up to 4600 and not at 4601.
  if (!st.execute({WebSessionStore::hashOf(id), WebSessionStore::hashOf(session.id), std::string(procedure),
                   WebSessionStore::lifetimeSeconds()}) ||
      !st.fetch()) {
    // The statement outlives this call, so its cursor is closed on both ways out.
    st.closeCursor();
    return std::nullopt;
  }
  FormInstance f;
  f.id = std::string(id);
  f.procedure = std::string(procedure);
  f.action = static_cast<FormAction>(st.integer(1).value_or(0));
  f.rowKey = st.text(2).value_or("");
  f.saved = st.text(3).value_or("") == "Y";
  f.openedRow = NamedValues::parse(st.text(4).value_or(""));
  f.values = NamedValues::parse(st.text(5).value_or(""));
  st.closeCursor();
  return f;
}

}  // namespace

std::optional<FormInstance> FormInstances::find(const WebSession& session, std::string_view procedure,
                                                std::string_view id) {
  return readInstance(session, procedure, id, false);
}

bool FormInstances::keepValues(const WebSession& session, const FormInstance& f,
                               const std::vector<std::string>& names) {
  if (names.empty()) return true;
  db::Transaction tx;
  if (!tx.ok()) return false;
  // The locked read makes a second request wait and then merge into what the first committed; an
  // unlocked read could write back old values over the first one's fields.
  auto stored = readInstance(session, f.procedure, f.id, true);
  if (!stored) return false;
  for (const auto& name : names) stored->values.set(name, f.values.get(name));
  db::Statement st;
  return st.run("UPDATE webform SET FORM_VALUES = ? WHERE FORM_HASH = ? AND SID_HASH = ?",
                {stored->values.serialise(), WebSessionStore::hashOf(f.id),
                 WebSessionStore::hashOf(session.id)}) &&
         tx.commit();
}

bool FormInstances::claim(const WebSession& session, const FormInstance& f) {
  // The row lock is held to the end of the caller's transaction: a second save of the
  // same form waits here and then finds it saved.
  db::Statement st;
  // The count tells the winner: a repeated claim matches no row and gets 0. If the caller's
  // transaction rolls back, SAVED is '' again and the form can be claimed anew.
  return st.run("UPDATE webform SET SAVED = 'Y' WHERE FORM_HASH = ? AND SID_HASH = ? AND SAVED = ''",
                {WebSessionStore::hashOf(f.id), WebSessionStore::hashOf(session.id)}) &&
         st.rowsAffected() == 1;
}

bool FormInstances::setSavedKey(const WebSession& session, const FormInstance& f, std::string_view savedKey) {
  db::Statement st;
  // True means the statement ran, not that a row matched.
  return st.run("UPDATE webform SET ROW_KEY = ? WHERE FORM_HASH = ? AND SID_HASH = ?",
                {std::string(savedKey), WebSessionStore::hashOf(f.id), WebSessionStore::hashOf(session.id)});
}

void FormInstances::purgeOlderThan(long long seconds) {
  db::Statement st;
  // A limit below the lifetime used by readInstance would delete forms that can still be found.
  if (!st.run("DELETE FROM webform WHERE CREATED < UNIX_TIMESTAMP() - ?", {seconds})) {
    // Tried again at the next purge.
  }
}

}  // namespace vok::web
