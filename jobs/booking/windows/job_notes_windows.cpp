// JobNotes and JobNotesHistory: writing a note on a job (recorded, and e-mailed when a
// "To" address is given) and the notes recorded so far.
#include <filesystem>

#include "dictionary/library/glo.h"
#include "dictionary/reads/inv_notes.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_notes.h"
#include "jobs/booking/booking_messages.h"
#include "jobs/booking/field_events.h"
#include "jobs/booking/folder_check.h"
#include "jobs/booking/job_notes.h"
#include "jobs/booking/windows/booking_windows.h"
#include "jobs/subrecords/email_template_picker.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"
#include "services/documents/job_file_subfolder.h"
#include "services/mail/email_send.h"
#include "services/mail/email_setup.h"
#include "services/settings/settings_access.h"
#include "services/windows/email_windows.h"

using namespace vok;
using namespace vok::ui;
namespace fs = std::filesystem;

namespace {

// The job's sub-folder below a folder setting; empty when the setting is blank.
fs::path jobFolder(std::string_view setting, std::uint32_t jobNo) {
  const std::string base = clip(GET_SYSTABLE_VALUE(setting));
  // Tested before the join: a blank base would otherwise yield a relative path made of the
  // sub-folder alone.
  if (base.empty()) return {};
  return fs::path(base) / JobFileSubfolder(jobNo);
}

// Handles the buttons of the JobNotes window. Branches that open another window or change a GLO
// field fall through to the display() at the end of takeAccepted, which shows the new values; Exit
// and Record close the window and return early, and a control not named here goes to the base
// class.
class NotesWindow : public WindowManager {
 public:
  NotesWindow(Window& w, std::uint32_t jobNo) : WindowManager("JobNotes", w), jobNo_(jobNo) {}
  // Set by JobNotes after construction and before run(). An empty path means the folder setting is
  // blank, and the matching attach button is then disabled and hidden.
  fs::path signatures, images;

 protected:
  int takeAccepted(Control& c) override {
    const std::string& n = c.name;
    if (n == "AttachAny") {
      attach({"", "", "All Files|*.*|Word Files|*.doc|Excel Files|*.xls|CSV Files|*.csv"}, {});
    } else if (n == "AttachSignatures") {
      // For job 1234 the filter becomes "This Job|1234*.*". The folder is passed twice: in the
      // request for the dialog, and as the limit attach() checks the answer against.
      attach({"", signatures.string(), "This Job|" + std::to_string(jobNo_) + "*.*"}, signatures);
    } else if (n == "AttachImages") {
      attach({"", images.string(), "This Job|" + std::to_string(jobNo_) + "*.*"}, images);
    } else if (n == "History") {
      // The entries are taken over before another window opens, because the display() below
      // redraws them from their bound fields and typed text not yet stored there would be lost.
      window().updateAll();
      JobNotesHistory(INV.JOB_NO);
    } else if (n == "SelectTo" || n == "SelectCC" || n == "SelectBCC") {
      window().updateAll();
      chooseAddress(n == "SelectTo" ? GLO.EMAILTO : n == "SelectCC" ? GLO.EMAILCC : GLO.EMAILBCC);
    } else if (n == "SelectMessage") {
      window().updateAll();
      SelectEMAIL_TEMPLATES();
    } else if (n == "Exit") {
      closeWindow(response::Cancelled);
      return Level::Notify;
    } else if (n == "Record") {
      // When an entry is refused the window stays open and nothing is recorded.
      if (!takeEntries()) return Level::Notify;
      record();
      // Closes as completed even when the e-mail failed: the note itself is recorded by then, and
      // record() has already told the operator about the mail.
      closeWindow(response::Completed);
      return Level::Notify;
    } else {
      return WindowManager::takeAccepted(c);
    }
    window().display();
    return Level::Benign;
  }

 private:
  // An address of the job's client (its contacts and recipients) into `field`.
  template <typename Field>
  void chooseAddress(Field& field) {
    vok::booking::fetchClient(INV.CLIENT_CODE.clip());
    SELECTCLIENTEMAILADDRESS(INV.CLIENT_CODE.view());
    // The selection hands its address over in GLO.ANYSTRING. It replaces what the field held
    // rather than being added to it, and a cancelled selection leaves the field as it was.
    if (GLOBALRESPONSE == response::Completed) field = GLO.ANYSTRING.view();
  }

  // A file from a dialog onto the attachment list; a dialog tied to a job folder takes
  // only files of that folder.
  void attach(FileDialogRequest request, const fs::path& folder) {
    window().updateAll();
    const auto chosen = askFile(request);
    // A dismissed dialog or a blank file name leaves the attachment list unchanged.
    if (!chosen || clip(*chosen).empty()) return;
    // An empty folder means no limit, which is the AttachAny case. For the other two the starting
    // folder alone is not enough, since the operator can move elsewhere in a file dialog.
    if (!folder.empty() && !vok::booking::fileDirectlyIn(*chosen, folder)) {
      vok::booking::tell("Only files of the folder " + folder.string() + " can be attached from here.",
                         "Warning");
      return;
    }
    GLO.EMAILFILELIST = vok::booking::withAttachment(std::string(GLO.EMAILFILELIST.view()), *chosen);
  }

  // Hands recordJobNote a callback that sends the mail and answers whether it went out. The
  // callback captures the failure text by reference, so the warning can be shown after
  // recordJobNote has returned; the text stays empty when the mail was sent or the callback was
  // not called, and then no warning appears.
  void record() {
    std::string failure;
    auto send = [&failure] {
      const auto result = vok::mail::sendBlockUnattended();
      if (!result.sent) failure = mail::describeFailure(result);
      return result.sent;
    };
    bool sent = false;
    vok::booking::recordJobNote(INV.JOB_NO, send, sent);
    if (!failure.empty())
      vok::booking::tell("The note was recorded, but the e-mail was not sent: " + failure, "Warning");
  }

  std::uint32_t jobNo_;
};

// The history list shows the whole text of the selected note below the list.
class HistoryWindow : public ListWindow {
 public:
  using ListWindow::ListWindow;

 protected:
  // The base class takes the new selection first; the redraw after it brings the text field below
  // the list in line with the selected row.
  int takeNewSelection(Control& c, const Event& e) override {
    const int level = ListWindow::takeNewSelection(c, e);
    window().display();
    return level;
  }
};

}  // namespace

// Resets the global mail fields, builds the window on them and runs it. INV must already hold the
// job jobNo names: the subject, the address selection and the recorded note go by INV, while the
// folders and file filters go by jobNo.
void JobNotes(std::uint32_t jobNo) {
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  EMAIL_SETUP();
  // These fields are global and outlive the window, so without the resets the addresses and
  // attachments of an earlier mail would turn up in this one. EMAILFROM is not cleared here.
  GLO.EMAILTO = "";
  GLO.EMAILCC = "";
  GLO.EMAILBCC = "";
  GLO.EMAILFILELIST = "";
  GLO.EMAILSUBJECT = "Job Number: " + std::to_string(INV.JOB_NO);
  GLO.EMAILMESSAGETEXT = "";
  Window w("Job Notes - Record to disk and Email", {0, 0, 400, 300});
  w.entry("GLO:EMAILFROM", Binding::local(GLO.EMAILFROM), "@s60");
  w.button("SelectTo", "Select \"To\" Address").tip = "List e-mail addresses available for this job.";
  w.entry("GLO:EMAILTO", Binding::local(GLO.EMAILTO), "@s250");
  w.entry("GLO:EMAILCC", Binding::local(GLO.EMAILCC), "@s250");
  w.button("SelectCC", "Select \"CC\" Address");
  w.entry("GLO:EMAILBCC", Binding::local(GLO.EMAILBCC), "@s250");
  w.button("SelectBCC", "Select \"BCC\" Address");
  w.button("AttachAny", "Attach Any File");
  w.entry("GLO:EMAILSUBJECT", Binding::local(GLO.EMAILSUBJECT), "@s250");
  w.text("GLO:EMAILFILELIST", Binding::local(GLO.EMAILFILELIST));
  w.text("GLO:EMAILMESSAGETEXT", Binding::local(GLO.EMAILMESSAGETEXT));
  Control& signatures = w.button("AttachSignatures", "Attach Signatues");
  Control& images = w.button("AttachImages", "Attach Job Images");
  w.button("SelectMessage", "Select Predefined Email Message");
  w.string("Note",
           "To record this \"message\" without sending it to anyone simply leave the \"To\" entry blank.");
  w.button("Record", "Record this note and optionally Email Message").tip =
      "If the \"To\" email address is filled in the message will|be emailed as well as recorded.";
  w.button("Exit", "Exit this window without recording notes");
  w.button("History", "Display previously sent messages");
  NotesWindow notes(w, jobNo);
  notes.signatures = jobFolder("Job Signature Folder", jobNo);
  notes.images = jobFolder("Job Images Folder", jobNo);
  // The comma operator puts both calls under the one if, so a button without a folder is disabled
  // with its reason and hidden as well.
  if (notes.signatures.empty())
    w.disable(signatures, "No \"Job Signature Folder\" is set."), w.hide(signatures);
  if (notes.images.empty()) w.disable(images, "No \"Job Images Folder\" is set."), w.hide(images);
  // The windows opened from the buttons report through GLOBALRESPONSE too, so this window's own
  // result is stored last, over whatever they left there.
  GLOBALRESPONSE = static_cast<std::uint8_t>(notes.run());
}

// Lists the notes of one job, with a read-only text field bound to the INV_NOTES buffer. The job
// comes from the parameter, not from INV.
void JobNotesHistory(std::uint32_t jobNo) {
  Window w("Job Message History", {0, 0, 420, 240});
  Control& list = w.list("List");
  // The list column shows a note through an @s255 picture; this field is where a longer one can be
  // read in full.
  FormFields(w, ACCESS_INV_NOTES, INV_NOTES).text(&dict::INV_NOTES_Record::NOTES).readOnly = true;
  Control& close = w.button("Close", "Close");
  SqlList rows(w, list, ACCESS_INV_NOTES, "INVN");
  rows.addColumn("Created", rows.addSelectField(&dict::INV_NOTES_Record::DATE_CREATED), "@d6");
  rows.addColumn("", rows.addSelectField(&dict::INV_NOTES_Record::TIME_CREATED), "@t1");
  rows.addColumn("", rows.addSelectField(&dict::INV_NOTES_Record::CREATED_BY), "@s12");
  rows.addColumn("Emailed To", rows.addSelectField(&dict::INV_NOTES_Record::EMAILED_TO), "@s60");
  rows.addColumn("Message Body", rows.addSelectField(&dict::INV_NOTES_Record::NOTES), "@s255");
  rows.addColumn("JOB_NO", rows.addSelectField(&dict::INV_NOTES_Record::JOB_NO), "@n13");
  rows.addColumn("REC ID",
                 rows.addSelectField(&dict::INV_NOTES_Record::REC_ID, dict::INV_NOTES_Record::PRIMARY_KEY),
                 "@n13");
  rows.setWhere(table::eq(&dict::INV_NOTES_Record::JOB_NO, jobNo));
  // Emptied before the window runs, so that a job without notes does not show the text of a note
  // read earlier.
  INV_NOTES = {};
  HistoryWindow history("JobNotesHistory", w, RELATE_INV_NOTES, rows, list);
  history.setButtons({.close = &close});
  history.run();
}
