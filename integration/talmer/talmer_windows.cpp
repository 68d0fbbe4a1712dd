/*
 * The Talmer frame program: a main window whose menu starts procedures on child threads, and the
 * small window that exports the transfer CSV files. runTalmer sets up the globals, registers the
 * procedures by name and runs the frame, which checks the halt switch, connects to the database
 * and builds its menu. The menu refers to procedures only by their registered names, so
 * registration has to come before the frame starts.
 */
#include "integration/talmer/talmer_windows.h"

#include <cstdlib>
#include <memory>

#include "dictionary/library/glo.h"
#include "dictionary/library/vokglob.h"
#include "integration/opstransfer/get_ops_jobs.h"
#include "integration/transfer/transfer_files.h"
#include "platform/base/error_object.h"
#include "platform/base/ini_file.h"
#include "platform/ui/child_threads.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/procedure_registry.h"
#include "platform/ui/program_scope.h"
#include "platform/ui/request.h"
#include "platform/ui/standard_menus.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/window_manager.h"
#include "services/settings/connect_to_mysql.h"
#include "services/settings/current_dir.h"
#include "services/settings/service_database.h"
#include "services/settings/startup_options.h"

namespace vok::integration {

namespace {

constexpr const char* kExitItem = "Exit";

class CreateCsvWindow : public ui::WindowManager {
 public:
  explicit CreateCsvWindow(ui::Window& w) : WindowManager("CreateCSVfiles", w) {}

 protected:
  // Does the whole export inside this one event, with the two callbacks writing progress to the
  // window's text lines. Only a written set closes the window as Completed; a waiting set, a busy
  // export and a failure each show a message and close it as Cancelled.
  int takeCompleted() override {
    std::unique_ptr<TransferDestination> destination = makeDestination(transferSettings());
    TransferProgress progress;
    progress.phase = [this](const std::string& text) { show("MSG1", text); };
    progress.job = [this](const std::string& text) { show("MSG2", text); };
    const TransferResult r = ExportTransferFiles(*destination, progress);
    if (r.outcome == TransferOutcome::SetWaiting)
      ui::message("Files exist that have not been picked up in " + destination->name(), "Warning", Icon::None,
                  Button::Ok, Button::Ok);
    else if (r.outcome == TransferOutcome::Busy)
      ui::message(r.problem + " Please try again shortly.", "Warning", Icon::None, Button::Ok, Button::Ok);
    else if (r.outcome == TransferOutcome::Failed)
      ui::message("No transfer set was written: " + r.problem, "Error", Icon::None, Button::Ok, Button::Ok);
    // One action per opening, whatever came of it.
    closeWindow(r.outcome == TransferOutcome::Written ? ui::response::Completed : ui::response::Cancelled);
    return Level::Notify;
  }

 private:
  // The export keeps this thread busy until it returns, so each new text is displayed explicitly
  // here. The line names must match the strings declared in CreateCSVfiles.
  void show(const char* line, const std::string& text) {
    ui::Control& c = window()[line];
    c.text = text;
    window().display(c);
  }
};

class TalmerFrame : public ui::WindowManager {
 public:
  // The base class is constructed before window_, so at that point it is handed a reference to a
  // window that does not exist yet; the base constructor must not use it.
  TalmerFrame() : WindowManager("Main", window_), window_(kTalmerCaption) {}

 protected:
  // The halt check comes first, so a halted program shows its message and stops before it touches
  // the database or the menu.
  int init() override {
    const std::string iniPath = services::haltIniPath();
    GLO.INI_FILE = iniPath;
    // Only the first character is kept, so "Yes" halts the program just as "Y" does.
    GLO.SYSTEMHALT = IniFile(iniPath).fetch("Global", "SystemHalt").substr(0, 1);
    if (GLO.SYSTEMHALT == "Y") {
      ui::message(kTalmerHaltMessage, "Information", Icon::Exclamation, Button::Ok, Button::Ok);
      return Level::Notify;  // nothing was opened, so nothing is closed
    }
    // A run by script names its database as the services do; by hand "varno.ini" does.
    if (const char* env = std::getenv("VOK_DB_CONNECTION"); env && *env)
      (void)services::connectServiceDatabase(
          [](const std::string& why) { ui::message(why, "Error", Icon::None, Button::Ok, Button::Ok); });
    else
      CONNECTTOMYSQL();
    buildTalmerMenu(window_.menu);
    return WindowManager::init();
  }

  // Menu choices arrive as posted events. One that matches an item is used up here even if the
  // item is not usable at the moment; everything else goes on to the base class.
  int takeWindowEvent(const ui::Event& e) override {
    if (e.kind == ui::EventKind::Posted) {
      if (ui::MenuItem* item = ui::commandItem(window_.menu, e)) {
        if (window_.menu.usable(*item)) choose(*item);
        return Level::Benign;
      }
    }
    return WindowManager::takeWindowEvent(e);
  }

  // The child windows are closed before the frame's own shutdown, and so also before runTalmer
  // ends the global library.
  int kill() override {
    children_.closeAll();
    return WindowManager::kill();
  }

 private:
  void choose(ui::MenuItem& item) {
    if (item.name == kExitItem) {
      closeWindow(ui::response::Completed);
      return;
    }
    if (item.runOn == ui::RunOn::Standard) return;  // the renderer's own action
    ui::Procedure procedure = ui::findProcedure(item.procedure);
    // Runs on its own thread, so the frame goes on taking events. The procedure is moved into the
    // lambda because the local is gone once this method returns; a name that is not registered
    // starts nothing.
    if (procedure) children_.start([procedure = std::move(procedure)] { procedure({}); });
  }

  ui::Window window_;
  ui::ChildThreads children_;
};

}  // namespace

void CreateCSVfiles() {
  ui::Window w(kCreateCsvTitle, {0, 0, 220, 60});
  w.string("MSG1", "");
  w.string("MSG2", "");
  const ui::FormButtons buttons = ui::declareFormButtons(w);
  CreateCsvWindow window(w);
  buttons.handTo(window);
  window.run();
}

void registerTalmerProcedures() {
  // This name must equal the one given to the menu item in buildTalmerMenu, or the item finds no
  // procedure.
  ui::registerProcedures({{"CREATECSVFILES", &CreateCSVfiles}});
  ui::registerProcedures(opsTransferProcedures());
}

void buildTalmerMenu(ui::FrameMenu& menu) {
  ui::addFileAndEditMenus(menu, kExitItem);

  int tools = menu.addMenu("Utilities").id;
  menu.addItem(tools, "Create CSV Files", "CREATECSVFILES");
  menu.addSeparator(tools);
  menu.addItem(tools, "Retrieve Ops Jobs to Talmer", "GETOPSJOBS");

  ui::addWindowMenu(menu);
  // Has to come after the items are added and the procedures registered, since it goes by both.
  ui::disableUnregisteredItems(menu);
}

void runTalmerFrame() {
  TalmerFrame frame;
  frame.run();
}

// The order matters: the program scope and the procedures come before VOKGLOB_INIT, and
// VOKGLOB_KILL runs only when the frame has returned. The result is 0 for a halted start too.
int runTalmer(const ui::SourceFactory& sources) {
  // They live as long as the process: the global library keeps references to them.
  static ErrorManager globalErrors;
  static IniFile iniMgr(services::fileInCurrentDirectory("talmer.INI"));
  ui::ProgramScope scope(globalErrors, sources);
  registerTalmerProcedures();

  VOKGLOB_INIT(&globalErrors, &iniMgr);
  runTalmerFrame();
  VOKGLOB_KILL();
  return 0;
}

}  // namespace vok::integration
