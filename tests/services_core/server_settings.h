#pragma once
// The test server's connection settings, as an operator would type them into
// "varno.ini": taken apart from the test connection string of the current database.
#include <map>
#include <string>

#include "platform/db/statement.h"
#include "services/settings/connection_string.h"
#include "tests/support/test_db.h"

namespace vok::test {

// Splits "key=value;key={va;lue};" into lower-case keys and plain values.
inline std::map<std::string, std::string> splitConnectionString(const std::string& s) {
  std::map<std::string, std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t eq = s.find('=', i);
    if (eq == std::string::npos) break;
    std::string key = s.substr(i, eq - i);
    for (auto& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::string value;
    i = eq + 1;
    if (i < s.size() && s[i] == '{') {
      for (++i; i < s.size(); ++i) {
        if (s[i] == '}') {
          if (i + 1 < s.size() && s[i + 1] == '}') {
            value += '}';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        value += s[i];
      }
    } else {
      std::size_t end = s.find(';', i);
      value = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i = end == std::string::npos ? s.size() : end;
    }
    out[key] = value;
    if (i < s.size() && s[i] == ';') ++i;
  }
  return out;
}

inline std::string currentDatabase() {
  db::Statement st;
  if (!st.run("SELECT DATABASE()") || !st.fetch()) return {};
  return st.text(1).value_or("");
}

// Settings that reach the current test database through the server's socket.
inline services::ConnectionSettings serverSettings() {
  auto parts = splitConnectionString(connectionStringFor(currentDatabase()));
  services::ConnectionSettings s;
  s.driver = parts["driver"];
  s.server = parts.count("socket") ? parts["socket"] : parts["server"];
  s.userName = parts.count("user") ? parts["user"] : parts["uid"];
  s.password = parts.count("password") ? parts["password"] : parts["pwd"];
  s.databaseName = parts["database"];
  s.rememberPassword = true;
  s.autoLogon = true;
  return s;
}

}  // namespace vok::test
