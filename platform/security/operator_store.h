#pragma once
// The operators table (SECOPERATOR) as the kit reads and writes it. No checks of the
// caller here: the login kit and the operator maintenance check the session and the
// administrator flag before they call in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vok::security {

inline constexpr std::size_t kLoginIdLength = 12;  // GLO:LOGIN_ID and SYSUSER hold this much
inline constexpr std::size_t kMaxLoginLength = 128;

struct Operator {
  std::uint32_t id = 0;
  std::string login;    // as typed, up to 128 characters
  std::string login12;  // the login cut to 12 characters, unique among operators
  std::string firstName;
  std::string surname;
  std::string email;
  std::string branch;  // blank: every branch
  bool active = false;
  bool admin = false;
  std::string passHash;
  std::string passChanged;  // year-month-day, empty when never

  // First name and surname, each with blanks cut, joined by one blank, cut to 30.
  std::string displayName() const;
};

// What an operator looks like when added or changed (no password here).
struct OperatorDetails {
  std::string login;
  std::string firstName;
  std::string surname;
  std::string email;
  std::string branch;
  bool active = true;
  bool admin = false;
};

enum class StoreStatus { Ok, NotFound, Duplicate, Invalid, DbError };

class OperatorStore {
 public:
  std::optional<Operator> byLogin(std::string_view login);
  std::optional<Operator> byId(std::uint32_t id);
  // By the login cut to 12 characters (GLO:LOGIN_ID, SYSUSER:LOGIN), without case.
  std::optional<Operator> byLoginId(std::string_view loginId);
  std::vector<Operator> all();  // in login order
  long long count();            // -1 when the table cannot be read

  // Adds an operator with `passHash`; the new id in `id`.
  StoreStatus add(const OperatorDetails& d, std::string_view passHash, std::uint32_t& id);
  StoreStatus change(std::uint32_t id, const OperatorDetails& d);
  StoreStatus remove(std::uint32_t id);
  StoreStatus setPasswordHash(std::uint32_t id, std::string_view passHash);

  // The database server's clock, seconds since 1970 (one clock for every machine).
  static long long serverNow();
};

// The login with blanks cut; empty when it is empty or too long or holds a '|'.
std::string normalisedLogin(std::string_view login);

}  // namespace vok::security
