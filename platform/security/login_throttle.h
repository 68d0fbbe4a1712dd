#pragma once
// The hold after wrong passwords. A password check is counted as a failure before the
// password is checked, by one conditional update of the counter row (the row lock makes
// it atomic), and only a check that was counted may go ahead. So however many guesses
// arrive at once, at most kFailuresBeforeHold wrong passwords are ever checked before
// the hold.
//
// A check counts only while it is in flight unless it fails: a good password takes its
// own count back and forgets the failures before it, keeping counted only the other
// checks still in flight. A check that finds the count full while other checks are in
// flight waits for them to end (they may be good ones: several people sharing one login
// who log in at the same moment are all let in) and is held back only when the count is
// still full once none is in flight. A check that never ended (its program stopped) is
// forgotten once no check has begun for kCheckTakesAtMost.
//
// Operators are counted in their own row; login names that no operator has are counted
// in SECLOGINFAIL the same way, so that the answers (and their timing) never tell
// whether a login exists. A count is forgotten a day after its last failure.
#include <cstdint>
#include <functional>
#include <string_view>

namespace vok::security {

// Five wrong passwords in a row hold the login back for this many seconds.
inline constexpr int kFailuresBeforeHold = 5;
inline constexpr long long kHoldSeconds = 60;
inline constexpr long long kFailuresForgottenSeconds = 24 * 60 * 60;
// The longest a password check may take, in seconds.
inline constexpr long long kCheckTakesAtMost = 30;

enum class CheckGrant { Granted, HeldBack, DbError };

// A granted password check in flight. It ends when it goes out of scope: as a failure
// (it stays counted) unless `passed()` was called first.
class CheckInFlight {
 public:
  CheckInFlight() = default;
  CheckInFlight(const CheckInFlight&) = delete;
  CheckInFlight& operator=(const CheckInFlight&) = delete;
  ~CheckInFlight();
  // The password was right: the check and the failures before it are no longer counted.
  void passed();

 private:
  friend CheckGrant grantOperatorCheck(std::uint32_t operatorId, CheckInFlight& check);
  friend CheckGrant grantUnknownNameCheck(std::string_view login, CheckInFlight& check);
  std::function<void(bool passed)> end_;
};

// Counts a password check of operator `operatorId`; `check` then holds it in flight.
CheckGrant grantOperatorCheck(std::uint32_t operatorId, CheckInFlight& check);
// Counts a password check of a login name no operator has (already normalised; the web
// portals count their users' logins under such names).
CheckGrant grantUnknownNameCheck(std::string_view login, CheckInFlight& check);

}  // namespace vok::security
