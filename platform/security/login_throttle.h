#pragma once
// The hold after wrong passwords. Checks are counted per login name and the address
// they come from (a portal's client address, the desktop's machine), so a stranger who
// knows a login name holds back only his own address, and per login name as a whole,
// with a ceiling well above one address's, so guessing from many addresses stays
// bounded too.
//
// A check may go ahead only when the failures of its login and address, together with
// the checks of that pair in flight, stay within kFailuresBeforeHold: so however many
// guesses arrive at once, at most that many wrong passwords are checked before the hold.
// A check in flight is a named lock of the server held by the checking connection (one
// of kFailuresBeforeHold slots of the pair), so only checks that are really running
// count: a program that stops mid-check leaves nothing behind (the server lets its
// locks go with its connection), and a good password never waits for counts that are
// not real. A check that finds the pair's room taken by other checks in flight waits for
// them (they may be good ones: several people sharing one login who log in at the same
// moment are all let in); a good password forgets the failures of its pair and of its
// login name.
//
// The rows (SECLOGINFAIL) are named by a keyed hash (HMAC-SHA256) of the login name and
// the address, under the secret of the setting "Login Hold Secret" (made at random when
// it is missing or blank): whatever was typed into the login box (a password, at times)
// cannot be read back. Known and unknown names are counted alike, so that the answers
// (and their timing) never tell whether a login exists. A count is forgotten a day after
// its last failure.
#include <memory>
#include <string>
#include <string_view>

namespace vok::db {
class DatabaseLock;
}

namespace vok::security {

// Five wrong passwords in a row from one address hold the login back there for this many
// seconds; fifty from anywhere hold it back everywhere.
inline constexpr int kFailuresBeforeHold = 5;
inline constexpr int kFailuresOfOneLogin = 50;
inline constexpr long long kHoldSeconds = 60;
inline constexpr long long kFailuresForgottenSeconds = 24 * 60 * 60;
// The longest a check waits for the checks in flight before it, in seconds.
inline constexpr long long kCheckTakesAtMost = 30;
// The setting (SYSTABLE) whose value keys the counted names.
inline constexpr const char* kLoginHoldSecretSetting = "Login Hold Secret";

enum class CheckGrant { Granted, HeldBack, DbError };

// A granted password check in flight. It ends when it goes out of scope: as a failure
// (counted) unless `passed()` was called first.
class CheckInFlight {
 public:
  CheckInFlight();
  CheckInFlight(const CheckInFlight&) = delete;
  CheckInFlight& operator=(const CheckInFlight&) = delete;
  ~CheckInFlight();
  // The password was right: the failures of the pair and of the login are forgotten.
  void passed();

 private:
  friend CheckGrant grantPasswordCheck(std::string_view login, std::string_view address,
                                       CheckInFlight& check);
  void end(bool passed);

  std::string pairKey_;
  std::string loginKey_;
  std::unique_ptr<db::DatabaseLock> slot_;  // held while the check is in flight
};

// Counts a password check of `login` (a name as typed, blanks cut; letter case does not
// count) from `address`; `check` then holds it in flight.
CheckGrant grantPasswordCheck(std::string_view login, std::string_view address, CheckInFlight& check);

}  // namespace vok::security
