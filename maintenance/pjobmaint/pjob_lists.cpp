// BrowsePJOB and BrowsePJOBbyClient: the permanent jobs of every client, and those of
// one client, with the permanent job form behind their Add, Edit and Delete buttons.
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/pjob.h"
#include "dictionary/tables/service.h"
#include "maintenance/pjobmaint/pjobmaint_windows.h"
#include "platform/base/text_util.h"
#include "platform/ui/patterns/key_browse.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"

using namespace vok;
using namespace vok::ui;

namespace {

// The client's list: the form may look clients up through the thread's CUSTFILE
// buffer, so the list puts its client back there after every call, and a new job
// starts with the client's code.
class ClientJobsList : public ListWindow {
 public:
  // Copies the client out of CUSTFILE at construction, so the caller must have the right client in
  // the buffer by then.
  ClientJobsList(Window& w, KeyBrowse& rows, Control& list)
      : ListWindow("BrowsePJOBbyClient", w, RELATE_PJOB, rows, list), client_(CUSTFILE) {
    setForm([this] {
      // For a new job the code is placed in the record before the form opens;
      // PjobForm::primeFields() sets the number and the action and leaves the code alone.
      if (GLOBALREQUEST == request::Insert) PJOB.CLIENT_CODE = client_.CLIENT_CODE;
      UpdatePJOB();
    });
  }

  int callUpdate(int req) override {
    // The form has returned by the time the client is put back, so look-ups made in it cannot
    // leave another client behind for the next call.
    const int done = ListWindow::callUpdate(req);
    CUSTFILE = client_;
    return done;
  }

 private:
  // Constant for the life of the list: it is both the source of a new job's client code and the
  // value restored to CUSTFILE.
  const dict::CUSTFILE_Record client_;
};

}  // namespace

// Shows the jobs of all clients without setting a condition, and opens the job form on the PJOB
// buffer.
void BrowsePJOB() {
  Window w("Permanent Jobs", {0, 0, 560, 260});
  w.designedHeight = 260;
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w, "@s40");
  auto buttons = declareListButtons(w, {.remove = "Delete"});
  SqlList rows(w, list, ACCESS_PJOB, "PJ");
  // Selected first but shown last: the returned number is kept so that the "Rec. ID" column can
  // refer to the field further down.
  const int recNo = rows.addSelectField(&dict::PJOB_Record::REC_NO, dict::PJOB_Record::REC_NO_KEY);
  rows.addColumn("Client",
                 rows.addSelectField(&dict::PJOB_Record::CLIENT_CODE, dict::PJOB_Record::CLIENT_KEY), "@s10",
                 40);
  using R = dict::PJOB_Record;
  for (const auto& [heading, day] :
       {std::pair{"Mon", &R::MON}, std::pair{"Tue", &R::TUE}, std::pair{"Wed", &R::WED},
        std::pair{"Thu", &R::THU}, std::pair{"Fri", &R::FRI}, std::pair{"Sat", &R::SAT}})
    rows.addColumn(heading, rows.addSelectField(day), "@s1", 14, 'C');
  rows.addColumn("Freq", rows.addSelectField(&dict::PJOB_Record::FREQUENCY), "@s1", 16, 'C');
  rows.addColumn("Ready", rows.addSelectField(&dict::PJOB_Record::TIME_READY), "@t1", 24, 'R');
  rows.addColumn("Serv.", rows.addSelectField(&dict::PJOB_Record::SERVICE), "@s6", 28);
  rows.addColumn("From", rows.addSelectField(&dict::PJOB_Record::FR_LOC), "@s30", 100);
  rows.addColumn("To", rows.addSelectField(&dict::PJOB_Record::TO_LOC), "@s30", 100);
  rows.addColumn("Reference", rows.addSelectField(&dict::PJOB_Record::REFERENCE), "@s10", 44);
  rows.addColumn("Rec. ID", recNo, "@n_10", 40, 'R');
  rows.setSort(13);
  rows.setLocator(locator, &clear);
  ListWindow browse("BrowsePJOB", w, RELATE_PJOB, rows, list);
  browse.setButtons(buttons);
  browse.setForm(UpdatePJOB);
  browse.run();
}

void BROWSEPJOB() { BrowsePJOB(); }

void BrowsePJOBbyClient() {
  Window w("Client's Permanent Jobs", {0, 0, 500, 240});
  w.designedHeight = 240;
  Control& list = w.list("List");
  auto buttons = declareListButtons(w);
  // The key begins with the client code, which lets the range below limit the list to one client.
  KeyBrowse rows(w, list, ACCESS_PJOB, PJOB.CLIENT_KEY);
  // These must stay the first six columns, because the row handler fills cells 0 to 5 by position.
  for (const char* day : {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}) rows.addComputedColumn(day, 14);
  rows.addColumn("Freq", &dict::PJOB_Record::FREQUENCY, "@s1", 16, 'C');
  rows.addColumn("Ready", &dict::PJOB_Record::TIME_READY, "@t1", 24, 'R');
  rows.addColumn("Serv.", &dict::PJOB_Record::SERVICE, "@s6", 28);
  rows.addColumn("From", &dict::PJOB_Record::FR_LOC, "@s30", 100);
  rows.addColumn("To", &dict::PJOB_Record::TO_LOC, "@s30", 100);
  rows.addColumn("Reference", &dict::PJOB_Record::REFERENCE, "@s10", 44);
  // LOC_MON ... LOC_SAT: 'Y' for any value of the day field.
  rows.onRow = [](ListRow& row, const void* record) {
    // The handler receives an untyped pointer; the cast relies on this browse reading PJOB rows.
    const auto& job = *static_cast<const dict::PJOB_Record*>(record);
    const std::string days[] = {job.MON.clip(), job.TUE.clip(), job.WED.clip(),
                                job.THU.clip(), job.FRI.clip(), job.SAT.clip()};
    // A job with "X" for Monday and a blank Tuesday shows "Y" and an empty cell, so the list tells
    // whether a day is set and not which letter is stored.
    for (int i = 0; i < 6; ++i) row.cells[static_cast<std::size_t>(i)].text = days[i].empty() ? "" : "Y";
  };
  // The range reads the client code from the PJOB buffer. The code is put there just for
  // setRange(), and the caller's job is restored straight after.
  const auto keep = PJOB;
  PJOB.CLIENT_CODE = CUSTFILE.CLIENT_CODE;
  rows.setRange(1);
  PJOB = keep;
  // Built while CUSTFILE still holds the client used for the range, so the rows and the code given
  // to new jobs agree.
  ClientJobsList browse(w, rows, list);
  browse.setButtons(buttons);
  // Names PJOB as the table this list depends on.
  browse.setDependencies("|PJOB|");
  browse.run();
}
