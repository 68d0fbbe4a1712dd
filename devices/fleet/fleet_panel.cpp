/*
 * Describes the link's settings fields for the operator's window, fills them with the values in
 * force and takes back what was typed. The three functions share their keys: a field's name in
 * fleetPanelFields() is also its key in fleetPanelValues() and in takeFleetPanel(). Link settings
 * are gathered in a copy and handed over at the end, while the pacing numbers go straight into the
 * server.
 */
#include "devices/fleet/fleet_panel.h"

#include <cstdint>
#include <limits>

#include "devices/fleet/fleet_server.h"
#include "devices/messages/device_message.h"
#include "devices/server/device_server.h"
#include "platform/base/text_util.h"

namespace vok::devices {

namespace {

using Field = service::OperatorPanel::Field;

Field setting(const char* name, const char* prompt, std::size_t chars) {
  return {.name = name, .prompt = prompt, .maxChars = chars, .takesEffect = true};
}

Field option(const char* name, const char* prompt) { return {.name = name, .prompt = prompt, .check = true}; }

// A whole number from 0 to `max` typed on the window; false for anything else.
bool fleetPanelNumber(const std::string& text, std::uint64_t max, int& out) {
  std::uint64_t n = 0;
  // A refused text leaves `out` as it was, so number() can pass the live setting itself.
  if (!digitsValue(clip(left(text)), max, n)) return false;
  // `max` must not exceed the largest int, or this cast would change the value.
  out = static_cast<int>(n);
  return true;
}

}  // namespace

std::vector<Field> fleetPanelFields() {
  Field password = setting("LOGIN_PASSWORD", "Login Password:", 20);
  password.secret = true;
  // LOCALIP is shown only; takeFleetPanel() does not read it back.
  Field localIp{.name = "LOCALIP", .prompt = "Local IP:", .maxChars = 15, .readOnly = true};
  return {setting("SERVER", "Server:", 80),
          setting("PORT", "Port:", 20),
          setting("LOGIN_ID", "Login ID:", 20),
          password,
          option("AUTOADDCRLF", "Auto add CR/LF"),
          option("ASYNCHRONOUSOPEN", "Asynchronous Open"),
          setting("ASYNCHRONOUSTIMEOUT", "Asynchronous Time Out (1/100 sec):", 10),
          setting("INACTIVETIMEOUT", "Inactive Time Out (1/100 sec):", 10),
          option("USESSL", "Use SSL"),
          localIp,
          setting("DELAY_BETWEEN_JOBS", "Delay between sending jobs to the same driver", 3),
          setting("NUMBER_OF_RETRIES", "Number of Retries", 3),
          setting("DELAY_BETWEEN_RETRIES", "Delay Between Retries (seconds)", 3)};
}

std::map<std::string, std::string> fleetPanelValues(const DeviceServer& server, const FleetLink& fleet) {
  const FleetSettings& s = fleet.settings();
  auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
  return {{"SERVER", s.server},
          {"PORT", s.port},
          {"LOGIN_ID", s.loginId},
          {"LOGIN_PASSWORD", s.loginPassword},
          {"AUTOADDCRLF", flag(s.autoAddCrLf)},
          {"ASYNCHRONOUSOPEN", flag(s.asynchronousOpen)},
          {"ASYNCHRONOUSTIMEOUT", std::to_string(s.asynchronousTimeOut)},
          {"INACTIVETIMEOUT", std::to_string(s.inActiveTimeOut)},
          {"USESSL", flag(s.useSsl)},
          {"LOCALIP", fleet.localAddress()},
          {"DELAY_BETWEEN_JOBS", std::to_string(server.delayBetweenJobs)},
          {"NUMBER_OF_RETRIES", std::to_string(server.retryLimit)},
          {"DELAY_BETWEEN_RETRIES", std::to_string(server.delayBetweenRetries)}};
}

void takeFleetPanel(const std::map<std::string, std::string>& values, DeviceServer& server, FleetLink& fleet,
                    service::ServiceStatus& status) {
  FleetSettings s = fleet.settings();
  // Taken before anything changes, so it serves both to spot an untouched field and to put back a
  // refused one.
  const std::map<std::string, std::string> shown = fleetPanelValues(server, fleet);
  // A null result means the window sent no such field, and that setting stays as it is.
  auto value = [&](const char* name) -> const std::string* {
    const auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
  };
  auto refuse = [&](const char* name, const std::string& prompt, const std::string& typed,
                    const std::string& range) {
    server.warn(prompt + " \"" + clip(typed) + "\" is not " + range + "; it stays " + shown.at(name) + ".");
    status.panelValues[name] = shown.at(name);
  };
  // Unchanged text is passed over without parsing. With 3 retries in force, "300" exceeds 255, so
  // retryLimit stays 3, the operator is warned and the field shows "3" again.
  auto number = [&](const char* name, const std::string& prompt, std::uint64_t max, const std::string& range,
                    int& target) {
    const std::string* typed = value(name);
    if (!typed || clip(*typed) == shown.at(name)) return;
    if (!fleetPanelNumber(*typed, max, target)) refuse(name, prompt, *typed, range);
  };
  if (const std::string* v = value("SERVER")) s.server = std::string(utf8Cut(clip(left(*v)), 80));
  if (const std::string* v = value("LOGIN_ID")) s.loginId = std::string(utf8Cut(clip(left(*v)), 20));
  // Only a changed password lifts passwordRefused; an unchanged one leaves the refusal standing.
  if (const std::string* v = value("LOGIN_PASSWORD"); v && clip(*v) != s.loginPassword) {
    s.loginPassword = std::string(utf8Cut(clip(*v), 20));
    s.passwordRefused = false;  // typed here: the file is written back owner-only
  }
  if (const std::string* v = value("PORT"); v && clip(left(*v)) != s.port) {
    int port = 0;
    // fleetPanelNumber() accepts 0, so the port needs the extra test.
    if (fleetPanelNumber(*v, 65535, port) && port > 0)
      s.port = std::to_string(port);
    else
      refuse("PORT", "Port:", *v, "a port number from 1 to 65535");
  }
  if (const std::string* v = value("AUTOADDCRLF")) s.autoAddCrLf = *v == "1";
  if (const std::string* v = value("ASYNCHRONOUSOPEN")) s.asynchronousOpen = *v == "1";
  if (const std::string* v = value("USESSL")) s.useSsl = *v == "1";
  const std::string hundredths = "a number of hundredths of a second";
  // connectNow() multiplies this by 10 for milliseconds: with asynchronous opening on, 1500 waits
  // up to 15000 ms for each address.
  number("ASYNCHRONOUSTIMEOUT", "Asynchronous Time Out:", std::numeric_limits<std::int32_t>::max(),
         hundredths, s.asynchronousTimeOut);
  // With 0 the link is not closed for idleness; 3000 closes it after more than 30000 ms without
  // traffic.
  number("INACTIVETIMEOUT", "Inactive Time Out:", std::numeric_limits<std::int32_t>::max(), hundredths,
         s.inActiveTimeOut);
  const std::string byte = "a whole number from 0 to 255";
  number("DELAY_BETWEEN_JOBS", "Delay between sending jobs to the same driver", 255, byte,
         server.delayBetweenJobs);
  // At 0 the link's cycle leaves out the retry step.
  number("NUMBER_OF_RETRIES", "Number of Retries", 255, byte, server.retryLimit);
  number("DELAY_BETWEEN_RETRIES", "Delay Between Retries (seconds)", 255, byte, server.delayBetweenRetries);
  // The link takes the accepted settings in one go here; they are written to the settings file
  // when the FleetLink is destroyed.
  fleet.setSettings(std::move(s));
}

}  // namespace vok::devices
