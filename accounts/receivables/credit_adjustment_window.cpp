// ClientCreditAdjustmentParams: the options of the credit adjustment notice of one
// entry. The notice is always written as a PDF in the "TEMP" folder under the
// "PDF-Folder" setting; with an address it then goes to the "Send Email" window, without
// one it is printed.
#include <array>
#include <string>

#include "accounts/receivables/receivables_windows.h"
#include "accounts/reports/print_client_credit_adjustment.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/pcjfile.h"
#include "platform/base/text_util.h"
#include "platform/report/file_name_parts.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/window_manager.h"
#include "services/mail/email_send.h"
#include "services/mail/email_setup.h"
#include "services/settings/company_row.h"
#include "services/settings/folders.h"

using namespace vok;
using namespace vok::ui;

namespace {

class AdjustmentOptions : public WindowManager {
 public:
  AdjustmentOptions(Window& w, std::uint32_t recNo, Control& ok)
      : WindowManager("ClientCreditAdjustmentParams", w), recNo_(recNo), ok_(ok) {}

 protected:
  int init() override {
    EMAIL_SETUP();  // proposes the operator's own address
    const std::string folder = clip(GET_FOLDER_NAME("PDF-Folder")) + "/TEMP";
    GLO.PDF_FOLDER = folder;
    GLO.PDF_FILENAME.clear();
    std::string path;
    const std::string name = report::safeFileNamePart(clip(PCJFILE.CLIENT_CODE.view())) +
                             "_CreditAdjustment_" + std::to_string(recNo_);
    if (CHECK_DIRECTORY_EXISTENCE(folder) && report::fileInFolder(folder, name + ".pdf", path)) {
      (void)readCompanyRow();  // none: a blank author
      GLO.PDF_TITLE = "Credit Adjustment";
      GLO.PDF_SUBJECT = "Credit Adjustment";
      GLO.PDF_AUTHOR = CONTROL.COY_NAME.clip();
      GLO.PDF_CREATOR = "KALT";
      GLO.PDF_FILENAME = path;
    }
    return open();
  }

  int takeAccepted(Control& c) override {
    if (c.id != ok_.id) return WindowManager::takeAccepted(c);
    window().updateAll();
    const bool mail = !clip(GLO.EMAILTO.view()).empty();
    GLO.CREATE_PDF = 1;
    GLO.PREVIEW = 0;
    GLO.PRINT_IT = mail ? 0 : 1;
    if (!clip(GLO.PDF_FILENAME.view()).empty()) {
      const auto outcome = accounts::runClientCreditAdjustment(recNo_);
      // The address stays as the operator typed it.
      vok::mail::fillBlockForFile(std::string(GLO.PDF_FILENAME.view()),
                                  "Credit Adjustment for: " + clip(PCJFILE.CLIENT_CODE.view()),
                                  std::string(GLO.EMAILTO.view()));
      // Only a notice this run wrote is sent.
      if (mail && outcome.pdfWritten) (void)EMAIL_SEND();
    } else {
      message("Cannot access directory: " + clip(GLO.PDF_FOLDER.view()), "Warning", Icon::Exclamation);
    }
    closeWindow(1);
    return Level::Notify;
  }

 private:
  std::uint32_t recNo_;
  Control& ok_;
};

}  // namespace

void ClientCreditAdjustmentParams(std::uint32_t recNo) {
  Window w("Client Credit Adjustment Options", {0, 0, 320, 110});
  w.designedHeight = 110;
  w.prompt("GLO:EMAILTO:Prompt", "Email To");
  w.entry("GLO:EMAILTO", Binding::local(GLO.EMAILTO), "@s255");
  w.string(
      "EmailNote",
      "Enter an email address to send the Adjustment to the specified email address. If no email address is "
      "entered then you can select to print it.");
  w.displayString("GLO:PDF_FILENAME", Binding::local(GLO.PDF_FILENAME), "@s254");
  // OK is the window's own (it prints or e-mails, then closes); Cancel and Esc cancel.
  const FormButtons buttons = declareFormButtons(w);
  AdjustmentOptions window(w, recNo, buttons.ok);
  window.setCancelControl(&buttons.cancel);
  std::array<table::RelationAccess*, 2> tables{&RELATE_CONTROL, &RELATE_CUSTFILE};
  window.openTables(tables);
  window.run();
}
