#pragma once
// What the operator can do from a server's status window besides hiding and closing
// it: msglane sends a message to one driver; tarnCon opens, closes and aborts its link
// to the fleet system, sends a typed text and keeps received text off the display.
// The window collects the requests; they are carried out here, on the server's own
// thread between two cycles.
#include <string_view>
#include <vector>

#include "devices/server/device_server.h"
#include "platform/service/status_window.h"

namespace vok::devices {

class FleetLink;

// The panel of the variant's window (QuilloCon has none).
service::OperatorPanel operatorPanelOf(Variant variant);

// The operator's message to one driver: a MESSAGE row of the out-queue that the next
// cycle sends like any other. False, with the reason in `problem`, when the driver
// number is not a number or the message is empty or the row could not be written.
bool queueManualMessage(std::string_view driver, std::string_view message, std::string& problem);

// Carries out the requests in order; what the window must show afterwards (emptied
// fields, the buttons the link takes now) goes into `status`.
void carryOut(const std::vector<service::OperatorCommand>& commands, DeviceServer& server, FleetLink* fleet,
              service::ServiceStatus& status);

// The socket buttons the link does not take in its present state.
void showSocketButtons(const FleetLink& fleet, service::ServiceStatus& status);

}  // namespace vok::devices
