/*
 * Builds the operator's panel for each kind of server and carries out what he asks for there.
 * carryOut() takes the collected commands one by one: a message goes through queueManualMessage()
 * into the table mdtxout, link commands go to the FleetLink, and whatever the window has to show
 * next is left in status. The fleet pointer is null for servers without a link, whose link
 * commands then do nothing.
 */
#include "devices/body/operator_panel.h"

#include <cstdint>
#include <string>

#include "devices/fleet/fleet_panel.h"
#include "devices/fleet/fleet_server.h"
#include "devices/messages/device_message.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/db/work.h"

namespace vok::devices {

namespace {

constexpr std::size_t kManualMessageChars = 500;

std::string valueOf(const service::OperatorCommand& c, const std::string& name) {
  const auto it = c.values.find(name);
  return it == c.values.end() ? std::string() : it->second;
}

}  // namespace

// A variant that matches neither branch gets an empty panel. The action names here are the strings
// carryOut() compares, so both must change together.
service::OperatorPanel operatorPanelOf(Variant variant) {
  service::OperatorPanel panel;
  if (variant == Variant::Msglane) {
    panel.fields = {{"SEND_TO_DRIVER", "Send To Driver No:", 5, false},
                    {"SEND_TO_DRIVER_MSG", "Send Message:", kManualMessageChars, false}};
    panel.actions = {{"SENDMSG", "Send the Message to this Driver"}};
  } else if (variant == Variant::Tarn) {
    panel.fields = {{"SENDSTR", "Send String:", 16000, false},
                    {"NORECEIVESTR", "Don't display Receive String", 0, true}};
    for (auto& f : fleetPanelFields()) panel.fields.push_back(std::move(f));
    panel.actions = {
        {"CONNECT", "Connect"}, {"DISCONNECT", "Disconnect"}, {"ABORT", "Abort"}, {"SEND", "Send"}};
  }
  return panel;
}

bool queueManualMessage(std::string_view driver, std::string_view message, std::string& problem) {
  std::uint64_t code = 0;
  // The ceiling 32767 is the largest 16-bit driver number and 0 is turned away on its own: 32767
  // passes, 32768 and 0 do not.
  if (!digitsValue(clip(left(driver)), 32767, code) || code == 0) {
    problem = "Send To Driver No: \"" + clip(left(driver)) + "\" is not a driver number.";
    return false;
  }
  const std::string text(utf8Cut(clip(message), kManualMessageChars));
  if (text.empty()) {
    problem = "There is no message to send to driver " + std::to_string(code) + ".";
    return false;
  }
  db::Statement st;
  if (!st.run("INSERT INTO mdtxout (DRIVER, MDT_ID, MSG_TYPE, MSG_DATE_CREATED, MSG_TIME_CREATED, "
              "MSG_SENT_FLAG, MSG_STATUS, MSG_STATUS_DESCR, SENT_BY, MSG_DATA) "
              "VALUES (?, '', 'MESSAGE', ?, ?, 'N', '', '', 'MSGSX', ?)",
              {static_cast<long long>(code), Date::today().toSql(), hms(Time::now()), text})) {
    problem =
        "The message to driver " + std::to_string(code) + " was not queued: " + db::plainReason(st.error());
    return false;
  }
  return true;
}

void showSocketButtons(const FleetLink& fleet, service::ServiceStatus& status) {
  if (fleet.connected())
    status.disabledButtons = {"CONNECT"};
  else
    status.disabledButtons = {"DISCONNECT", "ABORT", "SEND"};
}

void carryOut(const std::vector<service::OperatorCommand>& commands, DeviceServer& server, FleetLink* fleet,
              service::ServiceStatus& status) {
  for (const auto& c : commands) {
    if (c.action == "CLEAR") {
      server.clearDisplay();
    } else if (c.action == "SENDMSG") {
      std::string problem;
      if (queueManualMessage(valueOf(c, "SEND_TO_DRIVER"), valueOf(c, "SEND_TO_DRIVER_MSG"), problem)) {
        server.logLine("Message queued for driver " + clip(valueOf(c, "SEND_TO_DRIVER")));
        status.panelValues["SEND_TO_DRIVER"].clear();
        status.panelValues["SEND_TO_DRIVER_MSG"].clear();
      } else {
        server.warn(problem);  // the fields keep their values for a second try
      }
    } else if (fleet) {
      // The panel's values are taken before the action, so CONNECT opens the link with the server
      // and port just typed.
      takeFleetPanel(c.values, server, *fleet, status);
      fleet->setShowReceived(valueOf(c, "NORECEIVESTR") != "1");
      if (c.action == "CONNECT") (void)fleet->connectByHand();
      if (c.action == "DISCONNECT") fleet->disconnect();
      if (c.action == "ABORT") fleet->abort();
      // Blank text is held back here, since sendTyped() would still send a line end when CR/LF is
      // added.
      if (c.action == "SEND" && !clip(valueOf(c, "SENDSTR")).empty())
        (void)fleet->sendTyped(valueOf(c, "SENDSTR"));
    }
  }
  // Done once after the last command, so the buttons match the link as CONNECT, DISCONNECT or a
  // failed send left it.
  if (fleet) showSocketButtons(*fleet, status);
}

}  // namespace vok::devices
