#pragma once
// User rights per procedure: the login kit answers with a 32-bit mask for a procedure
// name (bit 0 "Access", bit n the right named at position n+1 of the procedure's
// right-name list) and offers an editor for a procedure's rights. Until the login kit
// is installed every procedure has every right; tests install a provider of their own.
#include <cstdint>
#include <string>
#include <string_view>

namespace vok::ui {

inline constexpr std::uint32_t kAllRights = 0xFFFFFFFFu;
inline constexpr std::uint32_t kAccessRight = 1u;  // bit 0, "Access"

class RightsProvider {
 public:
  virtual ~RightsProvider() = default;
  // The operator's rights mask on `procedure` (ds_Allowed).
  virtual std::uint32_t allowed(std::string_view procedure) = 0;
  // Opens the rights editor for `procedure` with its 32 right names joined by '|'
  // (ds_SetAccess).
  virtual void editRights(std::string_view procedure, std::string_view rightNames) = 0;
  // Tells the operator that `procedure` is refused (the login kit's own "Access
  // Restricted" message); by default the runtime's message window "AccessRestricted".
  virtual void refuse(std::string_view procedure);
};

// Not owned; null restores the default (all rights, an editor that does nothing).
void setRightsProvider(RightsProvider* provider);
RightsProvider& rightsProvider();

// Shows the refusal of `procedure` through the rights provider (ds_SecwinMessage).
void showAccessRestricted(std::string_view procedure = {});

// A right-name list of 32 names: the names given, then empty ones
// ("Access|Update||...||", 31 separators).
std::string rightNameList(std::initializer_list<std::string_view> names);

}  // namespace vok::ui
