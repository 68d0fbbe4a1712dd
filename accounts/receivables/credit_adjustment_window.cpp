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
#include "platform/report/report_output.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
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
  AdjustmentOptions(Window& w, std::uint32_t recNo, Control& ok, report::ReportOutput& output)
      : WindowManager("ClientCreditAdjustmentParams", w), recNo_(recNo), ok_(ok), output_(output) {}

 protected:
  int init() override {
    EMAIL_SETUP();  // proposes the operator's own address
    const std::string folder = clip(GET_FOLDER_NAME("PDF-Folder")) + "/TEMP";
    output_ = report::ReportOutput{};
    output_.folder = folder;
    std::string path;
    const std::string name = report::safeFileNamePart(clip(PCJFILE.CLIENT_CODE.view())) +
                             "_CreditAdjustment_" + std::to_string(recNo_);
    if (CHECK_DIRECTORY_EXISTENCE(folder) && report::fileInFolder(folder, name + ".pdf", path)) {
      (void)readCompanyRow();  // none: a blank author
      output_.title = "Credit Adjustment";
      output_.subject = "Credit Adjustment";
      output_.author = CONTROL.COY_NAME.clip();
      output_.creator = "KALT";
      output_.fileName = path;
    }
    return open();
  }

  int takeAccepted(Control& c) override {
    if (c.id != ok_.id) return WindowManager::takeAccepted(c);
    if (!takeEntries()) return Level::Notify;
    const bool mail = !clip(GLO.EMAILTO.view()).empty();
    output_.createPdf = 1;
    output_.preview = 0;
    output_.print = mail ? 0 : 1;
    if (!clip(output_.fileName.view()).empty()) {
      const auto outcome = accounts::runClientCreditAdjustment(recNo_, output_);
      // The address stays as the operator typed it.
      vok::mail::fillBlockForFile(std::string(output_.fileName.view()),
                                  "Credit Adjustment for: " + clip(PCJFILE.CLIENT_CODE.view()),
                                  std::string(GLO.EMAILTO.view()));
      // Only a notice this run wrote is sent.
      if (mail && outcome.pdfWritten) (void)EMAIL_SEND();
    } else {
      message("Cannot access directory: " + clip(output_.folder.view()), "Warning", Icon::Exclamation);
    }
    closeWindow(1);
    return Level::Notify;
  }

 private:
  std::uint32_t recNo_;
  Control& ok_;
  report::ReportOutput& output_;
};

}  // namespace

void ClientCreditAdjustmentParams(std::uint32_t recNo) {
  Window w("Client Credit Adjustment Options", {0, 0, 320, 110});
  w.designedHeight = 110;
  ui::CriteriaFields(w).entry(
      {"GLO:EMAILTO:Prompt", "Email To", "GLO:EMAILTO", Binding::local(GLO.EMAILTO), "@s255"});
  w.string(
      "EmailNote",
      "Enter an email address to send the Adjustment to the specified email address. If no email address is "
      "entered then you can select to print it.");
  report::ReportOutput output;
  w.displayString("GLO:PDF_FILENAME", Binding::local(output.fileName), "@s254");
  // OK is the window's own (it prints or e-mails, then closes); Cancel and Esc cancel.
  const FormButtons buttons = declareFormButtons(w);
  AdjustmentOptions window(w, recNo, buttons.ok, output);
  window.setCancelControl(&buttons.cancel);
  std::array<table::RelationAccess*, 2> tables{&RELATE_CONTROL, &RELATE_CUSTFILE};
  window.openTables(tables);
  window.run();
}
