#pragma once
// The form-request globals of a thread: a caller sets GLOBALREQUEST right before it
// calls a list, form or selection window; the window takes it as its own, sets both
// to 0 when it opens, and leaves its outcome in GLOBALRESPONSE. VCRREQUEST carries the
// toolbar's record-navigation request between a form and the list that called it.
#include <cstdint>

extern thread_local std::uint8_t GLOBALREQUEST;
extern thread_local std::uint8_t GLOBALRESPONSE;
extern thread_local std::uint8_t VCRREQUEST;

namespace vok::ui {

namespace request {
inline constexpr int None = 0;
inline constexpr int Insert = 1;
inline constexpr int Change = 2;
inline constexpr int Delete = 3;
inline constexpr int Select = 4;
inline constexpr int View = 6;
}  // namespace request

namespace response {
inline constexpr int Undecided = 0;
inline constexpr int Completed = 1;
inline constexpr int Cancelled = 2;
}  // namespace response

}  // namespace vok::ui
