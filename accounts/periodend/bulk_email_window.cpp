// SendEmailToClients: the window of the bulk e-mail (bulk_email.h). It fills the e-mail
// block's server, port and sender from the settings, lets the operator attach files and
// write the message, and sends it to the chosen clients; the messages that could not be
// sent are named at the end.
#include <string>

#include "accounts/periodend/bulk_email.h"
#include "accounts/periodend/period_end_windows.h"
#include "dictionary/library/glo.h"
#include "platform/base/text_util.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/rights.h"
#include "platform/ui/window_manager.h"
#include "services/mail/attachment_list.h"
#include "services/mail/email_setup.h"

using namespace vok;
using namespace vok::ui;
using namespace vok::periodend;

namespace {

// The operator's choices, bound to the window's controls. The check boxes count as ticked when
// they hold "Y", and the start value of both drop lists matches their first text.
struct BulkFields {
  std::string from, to, status = "--Select--", contacts, stop, kind = "--Select--", redirect, msg;
};

// Send and attach are told apart by control id; other controls go to WindowManager. The fields and
// controls are references to locals of SendEmailToClients(), which must outlast the window.
class BulkEmailWindow : public WindowManager {
 public:
  BulkEmailWindow(Window& w, BulkFields& f, Control& send, Control& attach)
      : WindowManager("SendEmailToClients", w), f_(f), send_(send), attach_(attach) {}

 protected:
  int init() override {
    // The settings are loaded before the base class starts the window, so the bound sender field
    // has its value when it is first shown.
    EMAIL_SETUP();
    return WindowManager::init();
  }

  int takeAccepted(Control& c) override {
    if (c.id == attach_.id) {
      // What has been typed is taken into the variables before the dialog opens; display() below
      // redraws from them, so without this the typed subject and text could be lost.
      window().updateAll();
      // A cancelled dialog gives no file and leaves the attachment list as it was.
      if (auto file = askFile({.title = "Choose a file to attach", .filter = "All Files|*.*"})) {
        GLO.EMAILFILELIST = mail::withAttachment(GLO.EMAILFILELIST.view(), *file);
      }
      window().display();
      return Level::Notify;
    }
    if (c.id != send_.id) return WindowManager::takeAccepted(c);
    if (!takeEntries()) return Level::Notify;
    // Filled by position: status and kind are both strings, so a changed field order in BulkEmail
    // would still compile and mix them up.
    BulkEmail b{f_.from, f_.to, f_.status, f_.kind, f_.contacts == "Y", f_.stop == "Y", f_.redirect};
    const BulkEmailResult r = sendEmailToClients(b, [this](const std::string& line) {
      // The line is name and code, as in Name(C1); it is cut to the 50 characters of the bound
      // message line, so the code of a client with a long name may drop out.
      f_.msg = line.substr(0, 50);
      window().display();
    });
    if (!r.done) {
      message(r.message, "Error", Icon::Error);
    } else if (!r.failures.empty()) {
      std::string text = "These e-mails could not be sent:";
      for (const auto& f : r.failures) text += "\n" + f;
      message(text, "Warning", Icon::Exclamation);
    }
    // Closes even when some messages failed; 2 stands for a run that never began sending, because
    // the right was missing or the clients could not be read.
    closeWindow(r.done ? 1 : 2);
    return Level::Notify;
  }

 private:
  BulkFields& f_;
  Control& send_;
  Control& attach_;
};

}  // namespace

void SendEmailToClients() {
  BulkFields f;
  Window w("Send generic email to clients based on the selected parameters", {0, 0, 420, 330});
  w.group("Files", "Files to send with each email");
  // The file list, subject, text and sender are bound straight to the GLO block, where
  // sendEmailToClients() reads them, so BulkEmail does not carry them.
  w.displayString("GLO:EMAILFILELIST", Binding::local(GLO.EMAILFILELIST), "@s255");
  Control& attach = w.button("AttachFiles", "Attach Files");
  ui::CriteriaFields(w).entry({"GLO:EMAILSUBJECT:Prompt", "Email Subject", "GLO:EMAILSUBJECT",
                               Binding::local(GLO.EMAILSUBJECT), "@s60"});
  w.group("Body", "Email Body Message");
  w.text("GLO:EMAILMESSAGETEXT", Binding::local(GLO.EMAILMESSAGETEXT));
  w.group("Range", "Client Code range");
  ui::CriteriaFields(w).entries({{"From:Prompt", "From", "From", Binding::local(f.from, 10), "@s10"},
                                 {"To:Prompt", "To", "To", Binding::local(f.to, 10), "@s10"}});
  w.string("RangeNote", "blank selects ALL clients");
  // The texts are compared word for word in sendEmailToClients(), so a changed one must change
  // there too; --Select-- matches neither test and leaves the status unfiltered.
  ui::CriteriaFields(w).entry(ui::Criterion::dropList("Status:Prompt", "Select for client status", "Status",
                                                      Binding::local(f.status, 12),
                                                      {"--Select--", "All", "Active", "Inactive"}));
  w.check("Contacts", "Send to client contacts", Binding::local(f.contacts, 1));
  w.check("Stop", "Stop at each account that will be emailed", Binding::local(f.stop, 1));
  ui::CriteriaFields(w).entries(
      {ui::Criterion::dropList("Kind:Prompt", "Send to email addresses of", "Kind",
                               Binding::local(f.kind, 20),
                               {"--Select--", "All", "Activity Recipients", "Invoice Recipients"}),
       {"GLO:EMAILFROM:Prompt", "Sender Address", "GLO:EMAILFROM", Binding::local(GLO.EMAILFROM), "@s60"},
       {"Redirect:Prompt", "Redirect All Emails To this address", "Redirect", Binding::local(f.redirect, 80),
        "@s80"}});
  w.string("RedirectNote1", "If you put an email address here then all statements that");
  w.string("RedirectNote2", "would normally be emailed to the e-mail address in the");
  w.string("RedirectNote3", "client file will be directed to this address just for this run.");
  w.messageLine("Message", Binding::local(f.msg, 50), "@s50");
  const FormButtons buttons = declareFormButtons(w, {.ok = "&Send"});
  BulkEmailWindow window(w, f, buttons.ok, attach);
  window.setCancelControl(&buttons.cancel);
  window.protect(rightNameList({"Access"}));
  window.run();
}
