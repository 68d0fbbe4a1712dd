#pragma once
// The operator's identity as the frame sets it after login: the caption and the branch
// the operator works for.
#include <string>
#include <string_view>

namespace vok::desktop {

// The designed caption followed by " - ", the operator's name and login id in brackets
// (blanks cut): "VokSQL Courier and Freight - Ada Admin (admin)".
std::string operatorCaption(std::string_view designed, std::string_view name, std::string_view loginId);

// The company a connection string opens: its database's name ("database=vokdb;" gives
// "vokdb"), empty when it names none.
std::string companyOfConnection(std::string_view connectionString);

// Sets `GLO:LOGIN_BRANCH` from the operator's `SYSUSER` row (left blank without one).
// False when the table cannot be read.
bool readLoginBranch(std::string_view loginId);

inline constexpr const char* kBranchReadError =
    "SQL syntax error: Cannot read sysuser table to access branch code in Main";

}  // namespace vok::desktop
