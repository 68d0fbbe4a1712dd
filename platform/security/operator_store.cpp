/*
 * Reads and writes secoperator with bound parameters. Lookups of a single operator go through
 * one(), and readOperatorRow decodes rows in the order of kOperatorColumns. Adding and changing
 * first pass validDetails, then take their values from detailParams and append one more of their
 * own. Lookups by login trim or cut the text as the writes do, so a login typed with stray blanks
 * still finds its row.
 */
#include "platform/security/operator_store.h"

#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace vok::security {

namespace {

// The order is fixed: readOperatorRow fetches these by position, counted from 1, so a column added
// or moved here must be moved there too.
constexpr const char* kOperatorColumns =
    "ID, LOGIN, LOGIN12, FIRST_NAME, SURNAME, EMAIL_ADDR, BRANCH, ACTIVE, ADMIN, PASS_HASH, PASS_CHANGED";

// Widths count characters (utf8mb4 columns): a cut never splits one.
std::string cut(std::string_view s, std::size_t n) {
  // Blanks go after the cut, because the cut itself can expose one: "Anna Maria Lo" cut to 11 ends
  // in a blank and comes out as the 10 characters "Anna Maria".
  std::string out(utf8Cut(s, n));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

Operator readOperatorRow(db::Statement& st) {
  Operator o;
  o.id = static_cast<std::uint32_t>(st.integer(1).value_or(0));
  o.login = st.text(2).value_or("");
  o.login12 = st.text(3).value_or("");
  o.firstName = st.text(4).value_or("");
  o.surname = st.text(5).value_or("");
  o.email = st.text(6).value_or("");
  o.branch = st.text(7).value_or("");
  // Only "Y" switches a flag on; a null or any other text reads as off. detailParams writes "Y" or
  // an empty string to match.
  o.active = st.text(8).value_or("") == "Y";
  o.admin = st.text(9).value_or("") == "Y";
  o.passHash = st.text(10).value_or("");
  o.passChanged = st.text(11).value_or("");
  return o;
}

std::optional<Operator> one(std::string_view where, const db::Param& p) {
  db::Statement st;
  // The condition is pasted into the SQL, so it must be fixed text from this file; the value
  // looked for travels as the parameter. A failed query and a missing row both come back as
  // nullopt.
  if (!st.run(std::string("SELECT ") + kOperatorColumns + " FROM secoperator WHERE " + std::string(where),
              {p}))
    return std::nullopt;
  if (!st.fetch()) return std::nullopt;
  return readOperatorRow(st);
}

bool validDetails(const OperatorDetails& d) {
  // Encoding is checked before any length, since the widths below are counted in characters. Text
  // that is too long is refused, not shortened.
  for (const std::string* text : {&d.login, &d.branch, &d.email, &d.firstName, &d.surname})
    if (!validUtf8(*text)) return false;
  return !normalisedLogin(d.login).empty() && utf8Length(d.branch) <= 3 && utf8Length(d.email) <= 60 &&
         utf8Length(d.firstName) <= 40 && utf8Length(d.surname) <= 40;
}

StoreStatus writeFailure(const db::Statement& st) {
  // SQLSTATE class 23 is an integrity constraint violation, such as 23000 for a duplicate key; any
  // other state is a plain database error.
  return st.error().sqlState.rfind("23", 0) == 0 ? StoreStatus::Duplicate : StoreStatus::DbError;
}

std::vector<db::Param> detailParams(const OperatorDetails& d) {
  std::string login = normalisedLogin(d.login);
  // These eight values follow the column order of both the INSERT and the UPDATE. The INSERT takes
  // the hash as its ninth, the UPDATE the id, so a new field must enter all three places at the
  // same position.
  return {login,
          cut(login, kLoginIdLength),
          cut(d.firstName, 40),
          cut(d.surname, 40),
          cut(d.email, 60),
          cut(d.branch, 3),
          d.active ? "Y" : "",
          d.admin ? "Y" : ""};
}

}  // namespace

std::string Operator::displayName() const {
  std::string name = cut(firstName, 40);
  std::string last = cut(surname, 40);
  if (!last.empty()) name += (name.empty() ? "" : " ") + last;
  // The last cut trims again: a first name of 29 characters plus the joining blank fills all 30,
  // and the result is the 29 characters alone.
  return cut(name, 30);
}

std::string normalisedLogin(std::string_view login) {
  auto b = login.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  auto e = login.find_last_not_of(' ');
  std::string out(login.substr(b, e - b + 1));
  // The length is measured after trimming, so blanks at the ends do not count towards the limit;
  // blanks inside the login stay.
  if (!validUtf8(out) || utf8Length(out) > kMaxLoginLength || out.find('|') != std::string::npos) return {};
  return out;
}

std::optional<Operator> OperatorStore::byLogin(std::string_view login) {
  std::string l = normalisedLogin(login);
  if (l.empty()) return std::nullopt;
  return one("LOGIN = ?", l);
}

std::optional<Operator> OperatorStore::byId(std::uint32_t id) { return one("ID = ?", id); }

std::optional<Operator> OperatorStore::byLoginId(std::string_view loginId) {
  std::string l = cut(loginId, kLoginIdLength);
  if (l.empty()) return std::nullopt;
  return one("LOGIN12 = ?", l);
}

std::vector<Operator> OperatorStore::all() {
  std::vector<Operator> out;
  db::Statement st;
  // A failed query gives the same empty list as an empty table; count() tells the two apart with
  // -1.
  if (!st.run(std::string("SELECT ") + kOperatorColumns + " FROM secoperator ORDER BY LOGIN")) return out;
  while (st.fetch()) out.push_back(readOperatorRow(st));
  return out;
}

long long OperatorStore::count() {
  db::Statement st;
  if (!st.run("SELECT COUNT(*) FROM secoperator") || !st.fetch()) return -1;
  return st.integer(1).value_or(-1);
}

StoreStatus OperatorStore::add(const OperatorDetails& d, std::string_view passHash, std::uint32_t& id) {
  if (!validDetails(d) || passHash.empty()) return StoreStatus::Invalid;
  auto params = detailParams(d);
  params.emplace_back(passHash);
  db::Statement st;
  if (!st.run(
          "INSERT INTO secoperator (LOGIN, LOGIN12, FIRST_NAME, SURNAME, EMAIL_ADDR, BRANCH, ACTIVE, ADMIN, "
          "PASS_HASH, PASS_CHANGED) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, CURDATE())",
          params))
    return writeFailure(st);
  db::Statement last;
  // MySQL keeps LAST_INSERT_ID per connection, so this must run on the connection that did the
  // insert, before another insert there replaces the value.
  if (!last.run("SELECT LAST_INSERT_ID()") || !last.fetch()) return StoreStatus::DbError;
  id = static_cast<std::uint32_t>(last.integer(1).value_or(0));
  return StoreStatus::Ok;
}

StoreStatus OperatorStore::change(std::uint32_t id, const OperatorDetails& d) {
  if (!validDetails(d)) return StoreStatus::Invalid;
  auto params = detailParams(d);
  params.emplace_back(id);
  db::Statement st;
  if (!st.run("UPDATE secoperator SET LOGIN = ?, LOGIN12 = ?, FIRST_NAME = ?, SURNAME = ?, EMAIL_ADDR = ?, "
              "BRANCH = ?, ACTIVE = ?, ADMIN = ? WHERE ID = ?",
              params))
    return writeFailure(st);
  // MySQL may report no affected rows when the new values equal the old ones, so looking the id up
  // decides between Ok and NotFound.
  return byId(id) ? StoreStatus::Ok : StoreStatus::NotFound;
}

StoreStatus OperatorStore::remove(std::uint32_t id) {
  db::Connection& c = db::Connection::forThread();
  db::Transaction tx;  // rolled back when a delete fails
  if (!tx.ok()) return StoreStatus::DbError;
  // The operator's rights and sessions go in the same transaction as the operator. Each step runs
  // only if the one before it worked, and returning without commit undoes them all.
  bool ok = c.execute("DELETE FROM secright WHERE OPERATOR_ID = ?", {id}) &&
            c.execute("DELETE FROM secsession WHERE OPERATOR_ID = ?", {id});
  db::Statement st;
  ok = ok && st.run("DELETE FROM secoperator WHERE ID = ?", {id});
  long long rows = ok ? st.rowsAffected() : 0;
  if (!ok) return StoreStatus::DbError;
  if (!tx.commit()) return StoreStatus::DbError;
  return rows > 0 ? StoreStatus::Ok : StoreStatus::NotFound;
}

StoreStatus OperatorStore::setPasswordHash(std::uint32_t id, std::string_view passHash) {
  // No password verifies against an empty hash, so storing one would shut the operator out.
  if (passHash.empty()) return StoreStatus::Invalid;
  db::Statement st;
  if (!st.run("UPDATE secoperator SET PASS_HASH = ?, PASS_CHANGED = CURDATE() WHERE ID = ?", {passHash, id}))
    return StoreStatus::DbError;
  return st.rowsAffected() > 0 ? StoreStatus::Ok : StoreStatus::NotFound;
}

long long OperatorStore::serverNow() {
  db::Statement st;
  // Zero means that the clock could not be read.
  if (!st.run("SELECT UNIX_TIMESTAMP()") || !st.fetch()) return 0;
  return st.integer(1).value_or(0);
}

}  // namespace vok::security
