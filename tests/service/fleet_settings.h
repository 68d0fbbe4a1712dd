#pragma once
// The settings file tarnCon reads to reach a fleet system of our own on loopback: its port,
// a login, and the file readable by its owner alone.
#include <filesystem>
#include <fstream>
#include <string>

namespace vok::test {

// Writes netdemo.ini into `folder` for a fleet peer on `port`; its path.
inline std::string writeFleetSettings(const std::filesystem::path& folder, int port) {
  const auto path = folder / "netdemo.ini";
  std::ofstream f(path);
  f << "[NetSimpleClient]\nServer=127.0.0.1\nPort=" << port
    << "\nAutoAddCRLF=1\nAsynchronousOpen=1\nLoginID=FLEETUSER\nLoginPassword=pw\n";
  f.close();
  std::filesystem::permissions(path,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  return path.string();
}

}  // namespace vok::test
