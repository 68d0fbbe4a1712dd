#pragma once
// Texts that are the booking portal's own.
namespace vok::booking {

inline constexpr const char* kBookingTitle = "Vok Courier Bookings";
inline constexpr const char* kNotYourAccount = "That account is not one of the accounts of your login.";

}  // namespace vok::booking
