#pragma once
// The main of every background program: the unit switches ("/iss", "/is", "/rs")
// install, start or remove the program's systemd unit and end; a run ("/exe" or no
// switch) takes the one-instance lock, makes the program's folder the current folder
// (relative settings files are found there; $VOK_SERVICE_HOME names another) and calls
// the body with SIGTERM and SIGINT turned into the stop request. Messages go to the
// terminal unless "/silent"; a service never waits for anyone to read them.
#include <functional>
#include <string>

#include "platform/service/service_identity.h"
#include "platform/service/service_switches.h"
#include "platform/service/systemd_unit.h"

namespace vok::service {

// The program's own path (/proc/self/exe) and folder.
std::string programPath();
std::string programFolder();

// Prints a message unless the run is silent.
void tell(const ServiceSwitches& switches, const std::string& text);

// Installs (and starts) or removes the program's unit, as "/iss", "/is" and "/rs" do;
// the status windows' service buttons call it too.
UnitResult changeUnit(const ServiceIdentity& id, ServiceAction action);

// Exit codes: 0 done; 1 failed; 3 another instance runs.
int serviceMain(const ServiceIdentity& id, int argc, const char* const* argv,
                const std::function<int(const ServiceSwitches&)>& body);

}  // namespace vok::service
