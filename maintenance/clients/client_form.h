#pragma once
// The client form's manager: what the form does with the client as the operator works
// (checks and look-ups of fields, default folders, the satellite windows, the allowed web
// services, the delete rules). The window itself is declared in client_form_layout.cpp.
#include <array>
#include <string>

#include "dictionary/tables/custfile.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"

namespace vok::maint {

// The rights of the form, by bit.
enum ClientRight {
  kUpdate = 1,
  kCreditLimit = 2,
  kActiveFlag = 3,
  kOtherInformation = 4,
  kExportStatement = 5
};

// The four client folders: their field, settings and the message when one cannot be made.
struct FolderKind {
  const char* field;
  ZText<100> dict::CUSTFILE_Record::*member;
  const char* rootSetting;
  const char* subSetting;
  const char* failure;
};
inline constexpr std::array<FolderKind, 4> kFolders{{
    {"DOC_DIRECTORY", &dict::CUSTFILE_Record::DOC_DIRECTORY, "Default Document Directory Root",
     "Default Document Sub-Directory", "Document directory could not be created."},
    {"QGT_DIRECTORY", &dict::CUSTFILE_Record::QGT_DIRECTORY, "Default Import Job Directory Root",
     "Default Import Job Sub-Directory", "Import Job directory could not be created."},
    {"POD_DIRECTORY", &dict::CUSTFILE_Record::POD_DIRECTORY, "Default POD Directory Root",
     "Default POD Sub-Directory", "POD directory could not be created."},
    {"MISC_DIRECTORY", &dict::CUSTFILE_Record::MISC_DIRECTORY, "Default Miscellaneous Directory Root",
     "Default Miscellaneous Sub-Directory", "Miscellaneous directory could not be created."},
}};

class ClientForm : public ui::RecordForm {
 public:
  explicit ClientForm(ui::Window& w);

  std::string createdLine;
  // The Financials Summary: the closed periods' list, and how Total O/S adds up.
  ui::Control* periodList = nullptr;
  std::string totalSum;
  std::array<std::string, 4> defaults;  // proposed folders
  dict::CUSTFILE_Record saved{};
  ui::Control* code = nullptr;
  ui::Control* creditLimit = nullptr;
  ui::Control* puLoc = nullptr;
  ui::Control* service = nullptr;
  ui::Control* rateDate1 = nullptr;
  ui::Control* rateDate2 = nullptr;
  ui::Control* channel = nullptr;
  ui::Control* refLen = nullptr;
  ui::Control* copyAddress = nullptr;
  ui::Control* showDefaults = nullptr;
  ui::Control* setDefaults = nullptr;
  std::array<ui::Control*, 4> chooseFile{};  // the "..." button of each folder
  ui::Control* jobs = nullptr;
  std::array<ui::Control*, 4> defaultShown{};
  std::array<ui::Control*, 4> folders{};
  ui::SqlList* webServices = nullptr;

 protected:
  int init() override;

  int open() override;

  // Another operator's change refused the save: the client as it is now is the new
  // starting point, also of the audit.
  void recordReloaded() override { takeOpenedClient(); }

  void takeOpenedClient();
  void showPeriods();

  void reset(bool force) override;

  int primeUpdate() override;

  void primeFields() override;

  int takeEvent(const ui::Event& e) override;

  int takeAccepted(ui::Control& c) override;

  int takeCompleted() override;

 private:
  void showDefaultFolders();

  void setDefaultFolders();

  // A file of the client's folder `folder` (of kFolders), chosen and opened.
  void openClientDocument(std::size_t folder);

  // The site edition's job list is not part of this program; the standard one serves
  // every other edition.
  void openClientJobs();
  void openClientPayments();

  // The buttons below the tabs: each window is opened for the client in the buffer.
  bool satellite(ui::Control& c);

  // The allowed web services of the client, a line at a time.
  void webServiceButton(const std::string& n);

  void loadWebServices();

  template <class F>
  void callSatellite(F open);

  // The save's audit: whether it is written, and the record as the operator left it at OK.
  bool auditing_ = false;
  dict::CUSTFILE_Record atOk_{};
};

}  // namespace vok::maint
