/*
 * Checks that a set of database settings is filled in and joins it into one ODBC connection
 * string, clipping each value first; the two steps are independent, so an incomplete set still
 * yields a string.
 */
#include "services/settings/connection_string.h"

#include "platform/base/text_util.h"

namespace vok::services {

bool ConnectionSettings::complete() const {
  const bool reachable = !clip(server).empty() || !clip(socket).empty();
  return !clip(driver).empty() && reachable && !clip(databaseName).empty() && !clip(userName).empty() &&
         !clip(password).empty();
}

std::string odbcValue(std::string_view value, bool alwaysBraced) {
  const bool plain = value.find_first_of(";{}=") == std::string_view::npos &&
                     (value.empty() || (value.front() != ' ' && value.back() != ' '));
  if (plain && !alwaysBraced) return std::string(value);
  std::string out = "{";
  for (char c : value) {
    out += c;
    // "a}b" becomes "{a}}b}"; an opening brace goes in once, since only "}" could end the value.
    if (c == '}') out += '}';
  }
  out += '}';
  return out;
}

std::string buildConnectionString(const ConnectionSettings& s) {
  const std::string server = clip(s.server);
  const std::string socket = clip(s.socket);
  std::string out = "driver=" + odbcValue(clip(s.driver)) + ";";
  // With a path as the server, s.socket is ignored; with only s.socket given, an empty "server=;"
  // still comes before it.
  if (!server.empty() && server.front() == '/')
    out += "socket=" + odbcValue(server) + ";";
  else {
    out += "server=" + odbcValue(server) + ";";
    if (!socket.empty()) out += "socket=" + odbcValue(socket) + ";";
  }
  out += "user=" + odbcValue(clip(s.userName)) + ";";
  out += "password=" + odbcValue(clip(s.password), true) + ";";
  out += "database=" + odbcValue(clip(s.databaseName)) + ";";
  return out;
}

}  // namespace vok::services
