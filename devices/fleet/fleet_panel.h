#pragma once
// tarnCon's settings on its window: the connection settings kept in "netdemo.ini" and
// the send pacing (seconds between two messages to one device, retries of an
// unconfirmed row and the seconds between them). A value typed there takes effect when
// it is accepted: the pacing at the next cycle, the connection settings at the next
// opening of the link (an open link is not reopened for them). A value out of range is
// refused with a message and the field shows the value in force again.
#include <map>
#include <string>
#include <vector>

#include "platform/service/status_window.h"

namespace vok::devices {

class DeviceServer;
class FleetLink;

std::vector<service::OperatorPanel::Field> fleetPanelFields();

// The values the window shows: the link's settings and the server's pacing.
std::map<std::string, std::string> fleetPanelValues(const DeviceServer& server, const FleetLink& fleet);

// Takes the window's values; refused ones are named on the display and put back into
// `status.panelValues`.
void takeFleetPanel(const std::map<std::string, std::string>& values, DeviceServer& server, FleetLink& fleet,
                    service::ServiceStatus& status);

}  // namespace vok::devices
