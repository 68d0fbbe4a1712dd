/*
 * Shows the files of the import's error folder and books a selected one again with the operator's
 * changes. HALVIK_FAILED_XML owns the shown values and the log name, binds the fields to them and
 * lends them to the window class by reference. Opening reads the settings, opens the job log and
 * fills the list, in that order; selecting a file loads it and keeps a second copy of its shown
 * values. "CreateJob" compares the two copies, passes the differences to the import as a function,
 * and refills the list once the file is dealt with.
 */
#include "addons/partner/partner_error_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "integration/library/file_intake.h"
#include "integration/library/partner_import.h"
#include "platform/base/text_util.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"

using namespace vok;
using namespace vok::ui;
namespace fs = std::filesystem;
using integration::FileOutcome;

namespace {

// A date-time shows its 12 characters and the 12-hour mark the import reads after them
// ("202401310915 P.M."), so that what is typed again as shown is booked as the import
// would book it.
constexpr std::size_t kDateTimeShown = 12 + 1 + 4;

// The five values the window shows, cut to the widths it shows them in.
struct ShownValues {
  std::string city, service, pickup, delivery, email;
};

// City and e-mail come from the last address of the shipment, the same one edits() writes back to.
// Without addresses both stay empty.
ShownValues shownOf(const integration::QdexShipment& s) {
  ShownValues v;
  auto cut = [](const std::string& text, std::size_t n) { return std::string(utf8Cut(text, n)); };
  if (!s.addresses.empty()) {
    v.city = cut(s.addresses.back().ADDRESSCITY, 25);
    v.email = cut(s.addresses.back().ADDRESSEMAIL, 100);
  }
  // The widths used here must agree with those bound in HALVIK_FAILED_XML. If a field held less
  // than this copy, an untouched value could look edited and replace the longer one from the file.
  v.service = cut(s.header.SERVICECODE, 10);
  // The file's date-times as the import holds them: 12 characters and their mark.
  v.pickup = cut(s.header.PICKUPDATETIME, kDateTimeShown);
  v.delivery = cut(s.header.DELIVERYDATETIME, kDateTimeShown);
  return v;
}

class ErrorFilesWindow : public WindowManager {
 public:
  // Keeps references to the caller's list control, values and log name, so these must outlive the
  // window.
  ErrorFilesWindow(Window& w, Control& list, ShownValues& shown, std::string& logName)
      : WindowManager("Halvik_Failed_xml", w), list_(list), shown_(shown), logName_(logName) {}

 protected:
  int init() override {
    // The settings are checked as the service checks them; any failure keeps the
    // window closed.
    const std::vector<std::string> errors = import_.readSettings();
    for (const std::string& e : errors) message(e, "Error", Icon::Exclamation);
    if (!errors.empty()) {
      char count[8];
      std::snprintf(count, sizeof count, "%2d", static_cast<int>(errors.size()));
      message(
          std::string("There are ") + count + " critical errors. Please fix System variables and try again.",
          "Warning", Icon::Exclamation);
      // Leaves before the base class's init() and before the list is filled, since the error
      // folder's path comes from the settings that were just refused.
      setResponse(response::Cancelled);
      return Level::Notify;
    }
    // A log that cannot be opened brings only a warning; the list is still filled and the window
    // opens.
    if (import_.openJobLog())
      logName_ = import_.screen.logFileName;
    else
      message("Could not create folder for Log files \"" + import_.settings.logFolder +
                  "\". Please stop this program, create manually and restart.",
              "Warning", Icon::Exclamation);
    fillList();
    return WindowManager::init();
  }

  int takeNewSelection(Control& c, const Event& e) override {
    const int level = WindowManager::takeNewSelection(c, e);
    if (c.id == list_.id) showSelected();
    return level;
  }

  int takeAccepted(Control& c) override {
    if (c.name == "Close") {
      closeWindow(response::Completed);
      return Level::Notify;
    }
    if (c.name == "CreateJob") {
      // If an entry is refused, no booking is attempted.
      if (!takeEntries()) return Level::Notify;
      createJob();
      return Level::Notify;
    }
    return WindowManager::takeAccepted(c);
  }

 private:
  void fillList() {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(import_.settings.errorDir, ec)) {
      const std::string name = entry.path().filename().string();
      // is_regular_file() follows links, so a link to a file would pass it; the separate
      // is_symlink() test keeps links out.
      if (entry.is_regular_file(ec) && !entry.is_symlink(ec) && integration::isJobFileName(name))
        names.push_back(name);
    }
    // The directory is read in no defined order; sorting keeps the list steady from one refill to
    // the next.
    std::sort(names.begin(), names.end());
    ListModel& m = window().listOf(list_);
    m.rows.clear();
    for (const std::string& n : names) m.rows.push_back(ListRow{{ListCell{.text = n}}});
    // The refill drops the selection together with the loaded shipment and its values, so that
    // nothing of a booked file can be used for the next one. "CreateJob" then does nothing until a
    // file is selected.
    m.selected = -1;
    m.changed();
    loaded_.reset();
    shown_ = {};
    window().display();
  }

  std::optional<std::string> selectedName() const {
    const ListModel& m = window().listOf(list_);
    // Without a selection the index is -1, which must not reach the cast below.
    if (!m.hasSelection()) return std::nullopt;
    return m.rows[static_cast<std::size_t>(m.selected)].cells[0].text;
  }

  void showSelected() {
    // Cleared before loading, so a file that cannot be read leaves empty fields and an empty
    // loaded_, and createJob() refuses it.
    loaded_.reset();
    shown_ = {};
    if (auto name = selectedName()) {
      std::string problem;
      loaded_ = integration::loadQdexShipment(import_.settings.errorDir / *name, &problem);
      if (loaded_)
        shown_ = shownOf(*loaded_);
      else
        message(problem, "Warning", Icon::Exclamation);
    }
    // The baseline for edits(): it has to be taken after shown_ is filled and before the operator
    // can type.
    asLoaded_ = shown_;
    window().display();
  }

  // The operator's changes: only a value changed on the window replaces the file's, so
  // a value longer than its shown width reaches the job whole unless it was edited.
  integration::ShipmentEdits edits() const {
    ShownValues now = shown_;
    for (std::string* v : {&now.city, &now.service, &now.pickup, &now.delivery, &now.email}) *v = clip(*v);
    const ShownValues before = asLoaded_;
    // The function holds its own copies of both sets, so it does not depend on the window's fields
    // when the import calls it. For example, a 120-letter e-mail shows 100 letters in both sets;
    // they compare equal and all 120 remain.
    return [now, before](integration::QdexShipment& s) {
      if (now.service != before.service) s.header.SERVICECODE = now.service;
      if (now.pickup != before.pickup) s.header.PICKUPDATETIME = now.pickup;
      if (now.delivery != before.delivery) s.header.DELIVERYDATETIME = now.delivery;
      // The header changes are already made here; only city and e-mail need an address, and back()
      // on an empty list is undefined.
      if (s.addresses.empty()) return;
      if (now.city != before.city) s.addresses.back().ADDRESSCITY = now.city;
      if (now.email != before.email) s.addresses.back().ADDRESSEMAIL = now.email;
    };
  }

  void createJob() {
    const auto name = selectedName();
    if (!name || !loaded_) return;  // nothing selected: nothing to do
    // The import gets the file's path and the edits, not loaded_, which serves here only as a sign
    // that the file could be read.
    integration::FoundFile file{*name, import_.settings.errorDir / *name, 0};
    const FileOutcome outcome = import_.processShipmentFile(file, edits());
    // The outcomes that break out of the switch go on to fillList(), which reads the folder again
    // and clears the fields. Those that return keep the selection and the typed values.
    switch (outcome) {
      case FileOutcome::Imported:
        message("Job " + std::to_string(import_.lastJobNo) + " was created from " + *name + ".",
                "Information", Icon::Information);
        break;
      case FileOutcome::AlreadyImported:
        message("The file " + *name + " was booked before; it is not booked again.", "Information",
                Icon::Information);
        break;
      case FileOutcome::Waiting:
        message("No job could be created from " + *name + " now. Please try again.\n" + import_.lastErrors,
                "Error", Icon::Exclamation);
        return;  // nothing changed: the values stay for another try
      default:
        message("No job was created from " + *name + ":\n" + import_.lastErrors, "Warning",
                Icon::Exclamation);
        return;  // the file stays; the operator may change the values and try again
    }
    fillList();
  }

  // One import object serves the window's whole life: the settings read in init() are used by
  // every later listing, loading and booking.
  integration::PartnerImport import_{integration::ShipmentImporter::Desktop};
  Control& list_;
  ShownValues& shown_;
  ShownValues asLoaded_;
  std::string& logName_;
  std::optional<integration::QdexShipment> loaded_;
};

}  // namespace

void HALVIK_FAILED_XML() {
  // Declared before the window and its fields, so that these values are destroyed after everything
  // that refers to them.
  ShownValues shown;
  std::string logName;
  Window w("XML error files", {0, 0, 460, 300});
  w.button("Close", "&Close");
  ui::CriteriaFields(w).entry(
      ui::Criterion::shown("LogPrompt", "Log File name: ", "LogFileName", Binding::local(logName), "@s120"));
  Control& list = w.list("FileList", {{.header = "XML File Name", .width = 320}});
  holding(w, w.group("Values", "Values in the selected XML file"), [&] {
    ui::CriteriaFields(w).entries(
        {{"CityPrompt", "Address City", "ADDRESSCITY", Binding::local(shown.city, 25), "@s25"},
         {"ServicePrompt", "Service Code", "SERVICECODE", Binding::local(shown.service, 10), "@s10"},
         {"PickupPrompt", "Pick Up Date Time", "PICKUPDATETIME", Binding::local(shown.pickup, kDateTimeShown),
          "@s17"},
         {"DeliveryPrompt", "Delivery Date Time", "DELIVERYDATETIME",
          Binding::local(shown.delivery, kDateTimeShown), "@s17"},
         {"EmailPrompt", "Address Email", "ADDRESSEMAIL", Binding::local(shown.email, 100), "@s100"}});
  });
  w.button("CreateJob", "Create Job from Selected File with manual changes");
  ErrorFilesWindow window(w, list, shown, logName);
  window.run();
}
