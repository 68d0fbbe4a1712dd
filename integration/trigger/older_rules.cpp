/*
 * Turns the older per-client settings rows into rows of `notify` inside one transaction. All older
 * rows are read into memory first; then each one finds or creates its client's DELIVERY rule and
 * fills in either the format or the address. If rules were created, the incomplete ones among them
 * and the older rows are deleted and the option lists are brought up to date. Each failure returns
 * before the transaction is finished.
 */
#include "integration/trigger/older_rules.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"

namespace vok::integration {

namespace {

constexpr std::string_view kPrefix = "Milestone_For_";
// The underscores of the prefix taken literally, not as any character.
constexpr const char* kOlderRowsLike = "Milestone\\_For\\_%";
// Shared by the lookup and both updates so that they address the same rules: the client's DELIVERY
// rules with no particular service.
constexpr const char* kDeliveryRuleOf =
    " WHERE CLIENT_CODE = ? AND SERVICE = '' AND ACTION COLLATE utf8mb4_bin = 'DELIVERY'";

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// substr throws when it starts beyond the end; this gives an empty string instead, as for position
// 4 of the three-character value "BRQ".
std::string part(const std::string& s, std::size_t from, std::size_t count) {
  return from >= s.size() ? std::string() : s.substr(from, count);
}

struct OlderRow {
  std::string name, value;
};

}  // namespace

OlderRulesConversion convertOlderNotifySettings() {
  OlderRulesConversion result;
  db::Work tx;
  db::Statement st;
  auto fail = [&](const db::DbError& e) {
    result.failed = true;
    result.problem = e.describe();
    return result;
  };
  if (!tx.ok()) return fail(tx.failure().error);
  if (!st.run(
          "SELECT VARIABLENAME, VARIABLEVALUE FROM systable WHERE VARIABLENAME LIKE ? ORDER BY VARIABLENAME",
          {kOlderRowsLike}))
    return fail(st.error());
  std::vector<OlderRow> rows;
  while (st.fetch())
    rows.push_back(
        {clip(db::textOf(st, "VARIABLENAME").value_or("")), db::textOf(st, "VARIABLEVALUE").value_or("")});
  if (st.failed()) return fail(st.error());
  // The same statement object runs the queries in the loop below, so its cursor is closed once the
  // rows are copied.
  st.closeCursor();
  if (rows.empty()) return result;
  std::vector<long long> added;  // the rules this conversion made

  for (const OlderRow& row : rows) {
    const bool isFormat = row.name.size() >= 7 && row.name.substr(row.name.size() - 7) == "_Format";
    // The length of what follows the client in the name; the 16 of a format row include "_Format"
    // itself.
    const std::size_t tail = isFormat ? 16 : 18;
    // The prefix has 14 characters, so a format name needs more than 30 and an address name more
    // than 32. A format name of 34 characters leaves a client of 4.
    if (row.name.size() <= kPrefix.size() + tail) continue;  // no client in the name
    const std::string client =
        part(row.name, kPrefix.size(), row.name.size() - kPrefix.size() - tail).substr(0, 10);
    // A row fills one of the two and leaves the other empty, which decides the update made below.
    std::string format = isFormat ? clip(row.value) : "", address = isFormat ? "" : clip(row.value);
    std::string params, subject;

    if (!st.run(std::string("SELECT ID FROM notify") + kDeliveryRuleOf, {client})) return fail(st.error());
    // A client's address and format come in separate rows: the first to be read inserts the rule
    // and the second finds it here.
    const bool exists = st.fetch();
    if (st.failed()) return fail(st.error());
    st.closeCursor();
    if (!exists) {
      if (!st.run("INSERT INTO notify (CLIENT_CODE, SERVICE, ACTION, ADDRESS_TYPE) VALUES (?, '', "
                  "'DELIVERY', 'EM')",
                  {client}))
        return fail(st.error());
      // The id belongs to this connection's last insert, so it must be read before another insert
      // is made.
      if (!st.run("SELECT LAST_INSERT_ID() AS ID") || !st.fetch()) return fail(st.error());
      added.push_back(db::integerOf(st, "ID").value_or(0));
      st.closeCursor();
      ++result.rulesAdded;
    }
    // The value carries the parameters after a separator at position 3: "BRQ-ab12" gives the
    // format BRQ and the parameters AB12.
    if (upper(part(format, 0, 3)) == "BRQ") {
      params = clip(upper(part(format, 4, 6)));
      format = "BRQ";
    } else if (upper(part(format, 0, 5)) == "WZYRB") {
      subject = "partner:yrb,message:shpste";
      params = "YRB";
      // Position 6 onwards picks the variant: "WZYRB-AIR" becomes WZAIR, and any other ending, or
      // none, becomes DOVER.
      format = upper(part(format, 6, 3)) == "AIR" ? "WZAIR" : "DOVER";
    }
    // The address is not touched here, nor the format in the other branch, so the two rows of a
    // client may come in either order. A row with an empty value updates nothing.
    if (!format.empty()) {
      if (!st.run(
              std::string("UPDATE notify SET FORMAT = ?, EMAIL_SUBJECT = ?, PARAMS = ?") + kDeliveryRuleOf,
              {format.substr(0, 10), subject, params, client}))
        return fail(st.error());
    } else if (!address.empty()) {
      if (!st.run(std::string("UPDATE notify SET ADDRESS = ?") + kDeliveryRuleOf,
                  {address.substr(0, 60), client}))
        return fail(st.error());
    }
  }
  if (result.rulesAdded > 0) {
    // Of the rules, only those the conversion made and left without an address or a
    // format go again; every other client's rules stay as they are.
    for (const long long id : added)
      if (!st.run("DELETE FROM notify WHERE ID = ? AND (ADDRESS = '' OR FORMAT = '')", {id}))
        return fail(st.error());
    // Runs after the incomplete rules are gone, so their formats are not offered as options. The
    // NOT EXISTS tests keep values already listed from being added twice.
    const char* cleanUp[] = {
        "DELETE FROM notify_options WHERE OPTION_VALUE = ''",
        "INSERT INTO notify_options (OPTION_TYPE, OPTION_VALUE) SELECT 'ACTION', 'DELIVERY' FROM DUAL WHERE "
        "NOT "
        "EXISTS (SELECT 1 FROM notify_options WHERE OPTION_TYPE = 'ACTION' AND OPTION_VALUE = 'DELIVERY')",
        "INSERT INTO notify_options (OPTION_TYPE, OPTION_VALUE) SELECT DISTINCT 'FORMAT', n.FORMAT FROM "
        "notify n "
        "WHERE n.FORMAT <> '' AND NOT EXISTS (SELECT 1 FROM notify_options o WHERE o.OPTION_VALUE = "
        "n.FORMAT)"};
    if (!st.run("DELETE FROM systable WHERE VARIABLENAME LIKE ?", {kOlderRowsLike})) return fail(st.error());
    for (const char* sql : cleanUp)
      if (!st.run(sql)) return fail(st.error());
  }
  if (!tx.finish()) return fail(tx.failure().error);
  return result;
}

}  // namespace vok::integration
