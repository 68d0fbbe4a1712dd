// tarnCon: the device message server that talks to the fleet system over TCP.
// "/iss", "/is", "/rs" install (and start) or remove its systemd unit; "/exe" or no
// switch runs it in the foreground until SIGTERM.
#include "devices/body/server_program.h"
#include "platform/core/heap_tuning.h"
#include "platform/service/window_host.h"

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  return vok::service::runShowingWindows(argc, argv, [&] {
    return vok::devices::runDeviceServerProgram(vok::devices::Variant::Tarn, argc, argv);
  });
}
