// talsched: the timed customer transfer. Every cycle (60 minutes, "/minutes=N" or
// "/seconds=N" to change it) it writes a new transfer set for the customer TALMER once
// the customer has taken the last one; the first set comes one cycle after the start.
// "/iss", "/is", "/rs" install (and start) or remove its systemd unit; "/exe" or no
// switch runs it in the foreground until SIGTERM.
#include "integration/library/service_runner.h"
#include "integration/transfer/talsched_program.h"
#include "integration/transfer/transfer_service.h"
#include "platform/core/heap_tuning.h"
#include "platform/service/window_host.h"

namespace {

class TalSched final : public vok::integration::ImportService {
 public:
  bool open() override { return true; }
  void cycle(vok::service::CycleSteps& steps) override {
    steps.run("transfer", [&] { service_.cycle(); });
  }
  void logLine(const std::string& text) override { service_.logLine(text); }
  std::string logFileName() const override { return {}; }
  std::string displayText() const override { return service_.status(); }
  void setSettleSeconds(int) override {}

 private:
  vok::integration::TransferService service_;
};

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  const auto switches = vok::service::parseServiceSwitches(argc, argv);
  const vok::integration::ImportProgram program =
      vok::integration::talschedProgram(vok::service::numberSwitch(switches, "minutes", 60));
  return vok::service::runShowingWindows(argc, argv, [&] {
    return vok::integration::runImportProgram(program, argc, argv,
                                              [] { return std::make_unique<TalSched>(); });
  });
}
