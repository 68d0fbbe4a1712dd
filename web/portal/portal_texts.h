#pragma once
// Texts of both portals that are the site's own: the product title and the footer's
// credit line.
namespace vok::portal {

inline constexpr const char* kProductTitle = "Vok Courier";
inline constexpr const char* kCreditLine = "Vok Courier Systems";
inline constexpr const char* kAgentTitle = "Agent Web Interface";

}  // namespace vok::portal
