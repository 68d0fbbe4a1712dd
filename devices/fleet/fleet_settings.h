#pragma once
// The connection settings of tarnCon: "netdemo.ini" in the program's folder, section
// "NetSimpleClient". The login password is taken only from a file nobody but its owner
// can read, and the file is written back owner-only; the password is never logged or
// shown (the login sent is logged with the password masked).
#include <string>

namespace vok::devices {

struct FleetSettings {
  std::string server;
  std::string port = "0";
  bool autoAddCrLf = true;
  bool asynchronousOpen = true;
  int asynchronousTimeOut = 400;  // hundredths of a second
  int inActiveTimeOut = 9000;     // hundredths of a second without traffic before the link is closed
  bool useSsl = false;
  std::string loginId;
  std::string loginPassword;
  bool passwordRefused = false;  // the file could be read by others: the password was not taken

  // Server, port, login and password all set: the link may be opened.
  bool complete() const;
  int portNumber() const;
};

std::string fleetSettingsPath();
FleetSettings readFleetSettings(const std::string& path);
bool writeFleetSettings(const std::string& path, const FleetSettings& settings);

}  // namespace vok::devices
