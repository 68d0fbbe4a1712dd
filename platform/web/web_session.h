#pragma once
// Web sessions, kept server-side in the table WEBSESSION behind a random cookie. The id
// is 32 random bytes; only its SHA-256 is stored. Each session belongs to one portal
// (a client session is worth nothing on the agent portal) and carries its own token
// that every POST must return, so another site cannot post on the user's behalf.
//
// A session is stored only once it holds something (a login, a value, a drawn form): a
// visitor who only reads pages leaves no row. Until then its token is derived from its
// id with the server's key (an HMAC), so its pages can post before it is stored, and an
// id the browser brings back that has no row is taken up as such an empty session.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/web/named_values.h"

namespace vok::web {

struct WebSession {
  std::string id;  // the cookie value; never stored or logged
  std::string portal;
  std::string csrfToken;
  bool loggedIn = false;
  NamedValues values;
  bool stored = false;  // a row exists under `id`
  bool keep = false;    // store the row even while it holds no value (a form was drawn for it)
  // As the row was read: a request that changes nothing writes it only when its
  // last-seen time is a minute old, so most pages cost one read of the session.
  std::string storedValues;
  bool storedLoggedIn = false;
  long long storedLastSeen = 0;
};

class WebSessionStore {
 public:
  // Seconds without a request after which a session is dead (two hours by default).
  static void setExpirySeconds(long long seconds);
  static long long expirySeconds();
  // Seconds after its start after which a session is dead however busy (twelve hours by
  // default): a login lasts no longer than that.
  static void setLifetimeSeconds(long long seconds);
  static long long lifetimeSeconds();

  // The live session of `portal` whose id is `id`; nullopt for an unknown, expired or
  // other portal's id. Its last-seen time is brought forward. `rowFound` (when given)
  // tells whether a row, live or dead, stands under the id; `unread` (when given) whether
  // the read failed, which says nothing of the session (a lost connection).
  static std::optional<WebSession> load(std::string_view portal, std::string_view id,
                                        bool* rowFound = nullptr, bool* unread = nullptr);
  // A new session (not stored until save()).
  static WebSession create(std::string_view portal);
  // The empty, unstored session under an id the browser brought back (64 hex digits)
  // that has no row at all (a dead one gives a new id); nullopt for an id of any other form.
  static std::optional<WebSession> takeUp(std::string_view portal, std::string_view id);
  // The key of the tokens of unstored sessions: `key` when given, else (when none was
  // set yet) a random one that lives as long as the process.
  static void setTokenKey(std::string_view key);
  // The token of an unstored session with id `id`.
  static std::string derivedToken(std::string_view id);
  // Writes the session's values and flags (nothing when they are as read and the row
  // was seen less than a minute ago, nor for a session not stored that holds nothing);
  // false when the database refused.
  static bool save(WebSession& session);
  // Gives the session a new id and token, keeping its values (at every login): the old
  // id is dead at once.
  static bool rotate(WebSession& session);
  // Ends the session: its row is deleted and the object becomes a new empty session;
  // true when this call deleted the row (or none was stored), false when the delete
  // failed (the row dies by expiry instead) or found the row gone already.
  static bool destroy(WebSession& session);
  // Deletes dead sessions (of `portal` only, when given) and the form instances older
  // than a session lives (the server's timer calls it). `ended`, when given, is run with
  // the values of each dead session of `portal` once its row is gone (rows of a portal
  // are swept by that portal's own server, which knows what its sessions hold).
  static void purgeExpired(std::string_view portal = {},
                           const std::function<void(const NamedValues&)>& ended = {});

  static std::string hashOf(std::string_view id);
};

}  // namespace vok::web
