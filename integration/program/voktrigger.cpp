// voktrigger: the job-event notification service. Every 30 seconds it turns the queued
// job events that are its own into the notifications the clients' rules ask for.
// "/iss", "/is", "/rs" install (and start) or remove its systemd unit; "/exe" or no
// switch runs it in the foreground until SIGTERM; "/seconds=N" changes the cycle.
#include "integration/library/service_runner.h"
#include "integration/trigger/trigger_service.h"
#include "platform/core/heap_tuning.h"
#include "platform/service/window_host.h"

namespace {

class VokTrigger final : public vok::integration::ImportService {
 public:
  bool open() override { return service_.start(); }
  void cycle(vok::service::CycleSteps& steps) override {
    bool ok = true;
    steps.run("events", [&] { ok = service_.cycle([&] { return steps.stopping(); }); });
    if (!ok) service_.logLine("The database cannot be reached; the events wait for the next cycle");
  }
  void logLine(const std::string& text) override { service_.logLine(text); }
  std::string logFileName() const override { return service_.screen.logFileName; }
  std::string displayText() const override { return service_.screen.status + "\n" + service_.screen.scroll; }
  void setSettleSeconds(int) override {}

 private:
  vok::integration::TriggerService service_;
};

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  vok::integration::ImportProgram program;
  program.identity = {"VOK_trigger_server", "VOK trigger server", "VOK trigger server"};
  program.captionPrefix = "Trigger program started at ";
  program.defaultSeconds = 30;
  // By hand on a display its status window shows; as a service it runs plainly.
  return vok::service::runShowingWindows(argc, argv, [&] {
    return vok::integration::runImportProgram(program, argc, argv,
                                              [] { return std::make_unique<VokTrigger>(); });
  });
}
