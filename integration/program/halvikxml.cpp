// halvikxml: the partner XML service. Each cycle imports the partner's shipment files
// from its import folder, then writes the milestone files of queued job events.
// "/iss", "/is", "/rs" install (and start) or remove its systemd unit; "/exe" or no
// switch runs it in the foreground until SIGTERM; "/seconds=N" sets the cycle (60).
#include "integration/library/import_programs.h"
#include "integration/library/partner_import.h"
#include "integration/library/service_runner.h"
#include "platform/core/heap_tuning.h"
#include "platform/service/window_host.h"

namespace {

class HalvikXml final : public vok::integration::ImportService {
 public:
  bool open() override { return import_.start(); }
  void cycle(vok::service::CycleSteps& steps) override {
    bool ok = true;
    steps.run("import", [&] { ok = import_.cycle([&] { return steps.stopping(); }); });
    if (!ok) import_.logLine("The database cannot be reached; the work waits for the next cycle");
  }
  void logLine(const std::string& text) override { import_.logLine(text); }
  std::string logFileName() const override { return import_.screen.logFileName; }
  std::string displayText() const override { return import_.screen.scroll; }
  std::string progressText() const override { return import_.screen.status; }
  void setSettleSeconds(int seconds) override { import_.intake.setQuietSeconds(seconds); }
  void setGraceSeconds(int seconds) override { import_.intake.setGraceSeconds(seconds); }

 private:
  vok::integration::PartnerImport import_;
};

}  // namespace

int main(int argc, char** argv) {
  vok::platform::tuneHeap();
  const vok::integration::ImportProgram program = vok::integration::partnerImportProgram();
  return vok::service::runShowingWindows(program.identity, argc, argv, [&] {
    return vok::integration::runImportProgram(program, argc, argv,
                                              [] { return std::make_unique<HalvikXml>(); });
  });
}
