/*
 * Settles the connection string the program works with. CONNECTTOMYSQL() reads the settings from
 * the ini file and either uses them at once or passes them through the installed prompt, then
 * saves what was entered. The prompt and the full string are shared between threads, so stateMutex
 * guards both.
 */
#include "services/settings/connect_to_mysql.h"

#include <mutex>
#include <stdexcept>

#include "dictionary/library/glo.h"
#include "platform/base/ini_file.h"
#include "platform/base/text_util.h"
#include "platform/db/connection.h"
#include "services/settings/current_dir.h"
#include "services/settings/user_message.h"

namespace vok::services {

namespace {

constexpr const char* kSection = "vok";

std::mutex stateMutex;
ConnectionPrompt installedPrompt;
std::string fullConnectionString;

std::string flag(bool on) { return on ? "Y" : ""; }

// Makes `text` the connection of every thread from now on.
void useConnectionString(const std::string& text) {
  {
    std::lock_guard lock(stateMutex);
    fullConnectionString = text;
  }
  GLO.DBOWNER = text;
  db::Connection::setDefaultConnectionString(text);
}

}  // namespace

std::string connectionIniPath() { return fileInCurrentDirectory("varno.ini"); }

ConnectionSettings readConnectionSettings(const IniFile& ini) {
  ConnectionSettings s;
  s.server = ini.fetch(kSection, "Server");
  s.socket = ini.fetch(kSection, "Socket");
  s.databaseName = ini.fetch(kSection, "DatabaseName");
  s.userName = ini.fetch(kSection, "UserName");
  s.password = ini.fetch(kSection, "Password");
  // A switch is on when its key holds anything but blanks, which is why flag() writes an empty
  // value for off.
  s.rememberPassword = !clip(ini.fetch(kSection, "RememberPassword")).empty();
  s.autoLogon = !clip(ini.fetch(kSection, "AutoLogon")).empty();
  s.driver = ini.fetch(kSection, "Driver");
  return s;
}

void writeConnectionSettings(IniFile& ini, const ConnectionSettings& s) {
  // The file holds the password in plain text: nobody but its owner may read it.
  ini.setOwnerOnly(true);
  ini.update(kSection, "Server", s.server);
  ini.update(kSection, "DatabaseName", s.databaseName);
  ini.update(kSection, "UserName", s.userName);
  ini.update(kSection, "Password", s.rememberPassword ? s.password : "");
  ini.update(kSection, "RememberPassword", flag(s.rememberPassword));
  ini.update(kSection, "AutoLogon", flag(s.autoLogon));
  ini.update(kSection, "Driver", s.driver);
  // A blank socket leaves the file's existing key as it is.
  if (!clip(s.socket).empty()) ini.update(kSection, "Socket", s.socket);
}

ConnectionPrompt setConnectionPrompt(ConnectionPrompt prompt) {
  std::lock_guard lock(stateMutex);
  // After the swap the parameter holds the former prompt, so the caller gets it back and can
  // reinstall it later.
  std::swap(installedPrompt, prompt);
  return prompt;
}

std::string currentConnectionString() {
  std::lock_guard lock(stateMutex);
  return fullConnectionString;
}

}  // namespace vok::services

void CONNECTTOMYSQL() {
  using namespace vok::services;
  GLO.DBOWNER.clear();
  vok::IniFile ini(connectionIniPath());
  ConnectionSettings settings = readConnectionSettings(ini);

  if (settings.autoLogon && settings.complete()) {
    useConnectionString(buildConnectionString(settings));
    return;
  }

  ConnectionPrompt prompt;
  {
    std::lock_guard lock(stateMutex);
    // Copied under the lock but called after its release, so a prompt waiting for the operator
    // does not block threads that need the mutex.
    prompt = installedPrompt;
  }
  if (!prompt || !prompt(settings)) return;  // no window, or Cancel: nothing written

  // Incomplete settings are still saved below, but GLO.DBOWNER stays blank and the default
  // connection string is left unchanged.
  if (settings.complete()) useConnectionString(buildConnectionString(settings));
  try {
    writeConnectionSettings(ini, settings);
  } catch (const std::exception&) {
    // The reason may quote the file's content; the path is enough to act on.
    showMessage("The connection settings could not be saved in " + ini.path().string() + ".", "Warning",
                vok::Icon::Exclamation);
  }
}
