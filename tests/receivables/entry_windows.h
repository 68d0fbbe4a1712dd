#pragma once
// The titles and buttons of the receivables entry windows, as the scripts name them.
namespace vok::test {

inline constexpr const char* kList = "Payments/Credit Notes/Credit Journals";
inline constexpr const char* kStatements = "Select Statements to Allocate";
inline constexpr const char* kAllocate = "&Allocate to Selected Invoice/Statement";
inline constexpr const char* kClaim = "Allocate Credit to Statement";

}  // namespace vok::test
