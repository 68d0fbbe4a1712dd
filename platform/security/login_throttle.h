#pragma once
// The hold after wrong passwords. A client that has logged in as the user before carries
// that user's mark (device_mark.h): its checks are counted under the mark alone, so no
// one else's guesses ever hold it back. Any other client is counted under the user and
// the address it comes from (a portal's client address, the desktop's machine), and
// under the user as a whole, with a ceiling well above one address's: guessing from many
// addresses stays bounded, and holds back only clients the user has not logged in from.
// A name that is no user is counted under the address alone, and while those have had
// their failures there every name is held back at that address, a user's too, so the
// answers at one address never tell whether a name is a user. Counts fade: one failure
// a minute.
//
// A check may go ahead only when the failures of its count (mark or address), together
// with that count's checks in flight, stay within kFailuresBeforeHold: so however many
// guesses arrive at once, at most that many wrong passwords are checked before the hold.
// A check in flight is a named lock of the server held by the checking connection (one
// of kFailuresBeforeHold slots of the count), so only checks that are really running
// count: a program that stops mid-check leaves nothing behind (the server lets its
// locks go with its connection), and a good password never waits for counts that are
// not real. A check that finds the room taken by other checks in flight waits for them
// (they may be good ones: several people sharing one login who log in at the same
// moment are all let in); a good password forgets the failures of its mark.
//
// The rows (SECLOGINFAIL) are named by a hash of what they count: an address, a user and
// an address, a mark's number, a user's login name. Nothing typed for a name that is no user is kept
// (its failures count under the address alone), so a password typed into the login box
// is never kept; no key is needed, so none can be read, changed or blanked to lift a
// hold. Each check deletes at most a few of the oldest rows, by the time's index, so its
// cost never grows with the table.
#include <memory>
#include <string>
#include <string_view>

namespace vok::db {
class DatabaseLock;
}

namespace vok::security {

// Five wrong passwords at a user from one address (or with one mark, or at names that
// are no user from one address) hold it back for a minute;
// fifty at a user from anywhere hold back every client the user has not logged in from.
// Each count loses one failure every kHoldSeconds.
inline constexpr int kFailuresBeforeHold = 5;
inline constexpr int kFailuresOfOneLogin = 50;
inline constexpr long long kHoldSeconds = 60;
// The most a count holds, and so the time after which any row has faded to nothing.
inline constexpr int kMostFailuresCounted = 2 * kFailuresOfOneLogin;
inline constexpr long long kFailuresForgottenSeconds = kMostFailuresCounted * kHoldSeconds;
// The longest a check waits for the checks in flight before it, in seconds.
inline constexpr long long kCheckTakesAtMost = 30;

// Who asks for a password check.
struct Asker {
  std::string user;     // the user's login name as the hold counts it; empty: the name is no user
  std::string address;  // where the check comes from
  std::string mark;     // the mark the client carries (device_mark.h), if any
};

enum class CheckGrant { Granted, HeldBack, DbError };

// A granted password check in flight. It ends when it goes out of scope: as a failure
// (counted) unless `passed()` was called first.
class CheckInFlight {
 public:
  CheckInFlight();
  CheckInFlight(const CheckInFlight&) = delete;
  CheckInFlight& operator=(const CheckInFlight&) = delete;
  ~CheckInFlight();
  // The password was right: the failures of the mark are forgotten. The others fade.
  void passed();

 private:
  friend CheckGrant grantPasswordCheck(const Asker& asker, CheckInFlight& check);
  void end(bool passed);

  std::string countKey_;  // the mark's, the user's at the address or the address's row
  std::string loginKey_;  // the user's row, for a client without the user's mark
  bool byMark_ = false;
  std::unique_ptr<db::DatabaseLock> slot_;  // held while the check is in flight
};

// Counts a password check (letter case of the user's name does not count); `check` then
// holds it in flight.
CheckGrant grantPasswordCheck(const Asker& asker, CheckInFlight& check);

}  // namespace vok::security
