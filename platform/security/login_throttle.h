#pragma once
// The hold after wrong passwords. A password check is counted as a failure before the
// password is checked, by one conditional update of the counter row (the row lock makes
// it atomic), and only a check that was counted may go ahead. So however many guesses
// arrive at once, at most kFailuresBeforeHold wrong passwords are ever checked before
// the hold; a good password then clears the count.
//
// Operators are counted in their own row; login names that no operator has are counted
// in SECLOGINFAIL the same way, so that the answers (and their timing) never tell
// whether a login exists. A count is forgotten a day after its last failure.
#include <cstdint>
#include <string_view>

namespace vok::security {

// Five wrong passwords in a row hold the login back for this many seconds.
inline constexpr int kFailuresBeforeHold = 5;
inline constexpr long long kHoldSeconds = 60;
inline constexpr long long kFailuresForgottenSeconds = 24 * 60 * 60;

enum class CheckGrant { Granted, HeldBack, DbError };

// Counts a password check of operator `operatorId`.
CheckGrant grantOperatorCheck(std::uint32_t operatorId);
// Counts a password check of a login name no operator has (already normalised).
CheckGrant grantUnknownNameCheck(std::string_view login);
// Forgets the failures counted under a name (after a good password given for it: the
// web portals count their users' logins under such names).
void clearUnknownNameFailures(std::string_view login);

}  // namespace vok::security
