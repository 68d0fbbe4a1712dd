// The window of the grid import: two file names, three progress lines, OK and Cancel.
// OK imports (grid_import.h), tells the operator what was added and every row left
// out, and closes the window whatever the outcome.
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"
#include "utilities/grid/grid_import.h"

using namespace vok;
using namespace vok::ui;

namespace {

// The message keeps the first problems only: the rest are counted.
constexpr std::size_t kProblemsShown = 20;

// Writes out at most kProblemsShown problems: with 25 of them, the first 20 are listed and the
// last line says "... and 5 more".
std::string summary(const utilities::GridImportResult& r) {
  std::string text = "Localities added: " + std::to_string(r.localitiesAdded) +
                     "\nDistances added: " + std::to_string(r.distancesAdded);
  if (r.stopped) text += "\nThe import stopped at a database failure.";
  if (!r.problems.empty()) text += "\n\nRows left out:";
  for (std::size_t i = 0; i < r.problems.size() && i < kProblemsShown; ++i) text += "\n" + r.problems[i];
  if (r.problems.size() > kProblemsShown)
    text += "\n... and " + std::to_string(r.problems.size() - kProblemsShown) + " more";
  return text;
}

// Runs the import on the two file names the operator typed. It holds references to the caller's
// strings, which the entry fields are bound to, so those strings must outlive it.
class GridImportWindow : public WindowManager {
 public:
  GridImportWindow(Window& w, std::string& localityFile, std::string& distanceFile)
      : WindowManager("ImportCSV_grid", w), localityFile_(localityFile), distanceFile_(distanceFile) {}

 protected:
  int takeCompleted() override {
    utilities::GridImportRequest request{localityFile_, distanceFile_};
    // importGrid calls this while takeCompleted is still running, so capturing this is enough.
    // "Phase" and "Item" must match the names ImportCSV_grid gives its display lines.
    request.progress = [this](const std::string& phase, const std::string& item) {
      window()["Phase"].text = phase;
      window()["Item"].text = item;
    };
    utilities::GridImportResult result = utilities::importGrid(request);
    if (!result.refusal.empty()) {
      // True when the refusal starts with "Cannot", as both file-opening messages of importGrid
      // do; the one for an empty file name gets a blank title. Rewording those messages can change
      // the title shown here.
      const bool error = result.refusal.rfind("Cannot", 0) == 0;
      ui::message(result.refusal, error ? "Error" : "", Icon::None, Button::Ok, Button::Ok);
    } else {
      ui::message(summary(result), "Import CSV grid files",
                  result.stopped ? Icon::Exclamation : Icon::Information, Button::Ok, Button::Ok);
    }
    // Rows left out still count as completed; only a refusal or a database failure closes the
    // window as cancelled.
    closeWindow(result.refusal.empty() && !result.stopped ? response::Completed : response::Cancelled);
    return Level::Notify;
  }

 private:
  std::string& localityFile_;
  std::string& distanceFile_;
};

}  // namespace

void ImportCSV_grid() {
  // Declared before the window and so destroyed after it, since the entry fields and
  // GridImportWindow both refer to these strings.
  std::string localityFile, distanceFile;
  Window w("Import CSV grid files into MySQL tables", {0, 0, 360, 120});
  ui::CriteriaFields(w).entries({{"LocalityPrompt", "CSV location file name", "MOD:LOCFILE_NAME",
                                  Binding::local(localityFile), "@s200"},
                                 {"DistancePrompt", "CSV distance file name", "MOD:KM_FILE_NAME",
                                  Binding::local(distanceFile), "@s200"}});
  w.string("Phase", "");
  w.string("Item", "");
  w.string("Third", "");
  const FormButtons buttons = declareFormButtons(w);
  GridImportWindow window(w, localityFile, distanceFile);
  buttons.handTo(window);
  window.run();
}
