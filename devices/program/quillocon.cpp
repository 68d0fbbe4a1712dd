// QuilloCon: the device message server that exchanges bar-form messages with the device gateway through
// WS_MESSAGE_OUT and WS_MESSAGE_IN.
// "/iss", "/is", "/rs" install (and start) or remove its systemd unit; "/exe" or no
// switch runs it in the foreground until SIGTERM.
#include "devices/body/server_program.h"
#include "platform/core/heap_tuning.h"
#include "platform/service/window_host.h"

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  return vok::service::runShowingWindows(argc, argv, [&] {
    return vok::devices::runDeviceServerProgram(vok::devices::Variant::Quillo, argc, argv);
  });
}
