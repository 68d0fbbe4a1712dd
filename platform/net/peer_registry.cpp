/*
 * Keeps the rows of running copies: enroll() writes a row and returns its id, beat() renews it by
 * that id, and live() and expire() judge age by one shared limit. Heartbeats are both written and
 * compared with the database's UNIX_TIMESTAMP(), so no machine's own clock enters. Texts are cut
 * to fixed lengths before they are stored, and lookups cut the service name the same way so that
 * it still matches.
 */
#include "platform/net/peer_registry.h"

#include <atomic>

#include "platform/db/statement.h"

namespace vok::net {

namespace {
std::atomic<long long> expiry{30};

std::string cut(const std::string& s, std::size_t n) { return s.substr(0, n); }
}  // namespace

// A limit of zero or less becomes 1, since 0 would count a copy as dead as soon as the next second
// began.
void setPeerExpirySeconds(long long seconds) { expiry = seconds > 0 ? seconds : 1; }
long long peerExpirySeconds() { return expiry; }

std::optional<std::uint32_t> PeerRegistry::enroll(const Peer& p) {
  auto& c = db::Connection::forThread();
  // Deleting first makes a repeated enroll replace its row; the keys are cut exactly as in the
  // insert, or a long name would miss its old row.
  if (!c.execute("DELETE FROM netpeer WHERE SERVICE = ? AND NETNAME = ?",
                 {cut(p.service, 40), cut(p.netName, 80)}))
    return std::nullopt;
  db::Statement st;
  if (!st.run("INSERT INTO netpeer (SERVICE, NETNAME, DESCRIPTION, HOST, PORT, PROGRAM, PID, HEARTBEAT) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, UNIX_TIMESTAMP())",
              {cut(p.service, 40), cut(p.netName, 80), cut(p.description, 80), cut(p.host, 64),
               static_cast<int>(p.port), cut(p.program, 40), p.pid}))
    return std::nullopt;
  db::Statement last;
  // LAST_INSERT_ID() is kept per connection, so inserts made by other copies do not disturb it.
  if (!last.run("SELECT LAST_INSERT_ID()") || !last.fetch()) return std::nullopt;
  return static_cast<std::uint32_t>(last.integer(1).value_or(0));
}

bool PeerRegistry::beat(std::uint32_t id, const std::string& description) {
  db::Statement st;
  // False when the statement fails or touches no row, which PeerPresence takes as the sign to
  // enroll again.
  return st.run("UPDATE netpeer SET HEARTBEAT = UNIX_TIMESTAMP(), DESCRIPTION = ? WHERE ID = ?",
                {cut(description, 80), id}) &&
         st.rowsAffected() > 0;
}

void PeerRegistry::leave(std::uint32_t id) {
  db::Connection::forThread().execute("DELETE FROM netpeer WHERE ID = ?", {id});
}

std::vector<Peer> PeerRegistry::live(const std::string& service) {
  std::vector<Peer> out;
  db::Statement st;
  // At the default limit of 30, a heartbeat of 970 is still live at time 1000 and 969 is not;
  // expire() deletes by the exact opposite test.
  if (!st.run("SELECT ID, SERVICE, NETNAME, DESCRIPTION, HOST, PORT, PROGRAM, PID, HEARTBEAT FROM netpeer "
              "WHERE SERVICE = ? AND HEARTBEAT >= UNIX_TIMESTAMP() - ? ORDER BY NETNAME",
              {cut(service, 40), peerExpirySeconds()}))
    return out;
  while (st.fetch()) {
    Peer p;
    p.id = static_cast<std::uint32_t>(st.integer(1).value_or(0));
    p.service = st.text(2).value_or("");
    p.netName = st.text(3).value_or("");
    p.description = st.text(4).value_or("");
    p.host = st.text(5).value_or("");
    p.port = static_cast<std::uint16_t>(st.integer(6).value_or(0));
    p.program = st.text(7).value_or("");
    p.pid = st.integer(8).value_or(0);
    p.heartbeat = st.integer(9).value_or(0);
    out.push_back(p);
  }
  return out;
}

void PeerRegistry::expire() {
  db::Connection::forThread().execute("DELETE FROM netpeer WHERE HEARTBEAT < UNIX_TIMESTAMP() - ?",
                                      {peerExpirySeconds()});
}

}  // namespace vok::net
