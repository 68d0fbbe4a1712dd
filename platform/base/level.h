#pragma once
// The levels every step answers with: the access layer's outcomes, the error manager's
// answers and the windows' steps, numbered as the class library numbers them, so that
// callers test them the same way everywhere.
namespace vok::Level {

inline constexpr int Benign = 0;  // go ahead: done, nothing wrong, or the user agreed
inline constexpr int User = 1;    // the user chose to try again
inline constexpr int Retry = User;
inline constexpr int Program = 2;
inline constexpr int Fatal = 3;   // cannot go on
inline constexpr int Cancel = 4;  // the user declined
inline constexpr int Notify = 5;  // the user was told; refused, not found, or at the end

}  // namespace vok::Level
