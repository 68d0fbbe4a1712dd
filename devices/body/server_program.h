#pragma once
// The body of the three server programs: connect, open the server, run its cycle on the
// service timer until SIGTERM, log how it ended. Options besides the service switches:
// "/seconds=N" (seconds between cycles, default 5; 0 stops the timer).
#include "devices/messages/device_message.h"

namespace vok::devices {

int runDeviceServerProgram(Variant variant, int argc, const char* const* argv);

}  // namespace vok::devices
