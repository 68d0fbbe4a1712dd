/*
 * Edits one pack ID row in a record form and lists pack IDs across all jobs for searching. The
 * form's entries are bound to the thread's `INV_PACKID` buffer, and a new row takes its job number
 * from `INV`, so the caller must have the job in `INV` before it opens the form. The write guard
 * then checks that job number within the database work it is handed. The search list is given a
 * Close button alone and has no path to the form.
 */
#include "jobs/subrecords/pack_ids.h"

#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_packid.h"
#include "dictionary/tables/reason_codes.h"
#include "jobs/rules/job_roads.h"
#include "jobs/subrecords/choice_lists.h"
#include "jobs/subrecords/window_parts.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/request.h"

namespace dict = vok::dict;

namespace {

using namespace vok::ui;

class PackIdForm : public RecordForm {
 public:
  explicit PackIdForm(Window& w)
      : RecordForm("UpdateINV_PACKID", w, RELATE_INV_PACKID, FormStyle::A,
                   "|INV_PACKID|INV_PACKID|REASON_CODES|") {
    // The pack ID is written only while its job, as stored, takes lines.
    setWriteGuard([](vok::db::Work& work) {
      return vok::jobrules::allowDesktopLine(work, vok::jobrules::Action::Details, INV_PACKID.JOB_NO);
    });
  }

 protected:
  // A new pack ID belongs to the job in the `INV` buffer, whatever the buffer held.
  void primeFields() override {
    // The order matters: the record is emptied first so that nothing of an earlier row stays in a
    // new one, and the job number is set last so that neither step before it can overwrite it.
    INV_PACKID = vok::dict::INV_PACKID_Record{};
    access().primeFields();
    INV_PACKID.JOB_NO = INV.JOB_NO;
  }
  int open() override {
    int level = RecordForm::open();
    // This follows the base class's open, whose level is returned unchanged, so disabling the list
    // has no effect on whether the form opens.
    if (request() == request::View)
      window().disable(window()["IPK:REASON_CODE"], "The record is only viewed.");
    return level;
  }
};

}  // namespace

void UpdateINV_PACKID() {
  // The inner block ends the life of the form and its window before the tables are closed, in the
  // reverse of their opening order.
  RELATE_INV.open();
  RELATE_REASON_CODES.open();
  {
    Window w("Form INV_PACKID", {0, 0, 260, 220});
    using R = vok::dict::INV_PACKID_Record;
    FormFields f(w, ACCESS_INV_PACKID, INV_PACKID);
    f.entry(&R::ID, "@n_10b", "ID").readOnly = true;
    f.entry(&R::JOB_NO, "@n_10b", "Job Number").readOnly = true;
    Control& packId = f.entry(&R::PACK_ID, "@s20", "Pack ID");
    std::vector<std::string> codes{""};  // a blank reason code is allowed
    // The codes are read once, as the window is built, and follow the blank one: codes A and B
    // give the choices "", A and B.
    for (const auto& r : vok::jobs::reasonCodes()) codes.push_back(r.code);
    f.dropList(&R::REASON_CODE, codes, "Reason Code");
    f.entry(&R::ITEMS, "@n5b", "Items");
    f.entry(&R::WEIGHT, "@n9.1b", "Weight (Kg)");
    f.entry(&R::CUBIC, "@n9.3b", "Cubic metres");
    f.entry(&R::LENGTH, "@n9.2b", "Length");
    f.entry(&R::LENGTH_UOM, "@s3", "UoM");
    f.entry(&R::WIDTH, "@n9.2b", "Width");
    f.entry(&R::WIDTH_UOM, "@s3", "UoM");
    f.entry(&R::HEIGHT, "@n9.2b", "Height");
    f.entry(&R::HEIGHT_UOM, "@s3", "UoM");
    PackIdForm form(w);
    f.okCancel(form, {.tips = true});
    // The two entries above the pack ID are read-only, so this is the first one the operator can
    // type into.
    form.setFirstField(&packId);
    form.run();
  }
  RELATE_REASON_CODES.close();
  RELATE_INV.close();
}

void BrowseINV_PACKID() {
  Window w("Pack ID search", {0, 0, 340, 200});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  Control& close = w.button("Close", "Close");
  SqlList rows(w, list, ACCESS_INV_PACKID, "IPK");
  // The results for ID and job number are kept because their columns are added last, after the
  // fields the operator searches by.
  const int id = rows.addSelectField(&dict::INV_PACKID_Record::ID, dict::INV_PACKID_Record::PRIMARY_KEY);
  const int job =
      rows.addSelectField(&dict::INV_PACKID_Record::JOB_NO, dict::INV_PACKID_Record::JOB_PACK_KEY);
  // Sorted by pack ID first, so the search entry looks for a pack ID.
  rows.addColumn(
      "Pack ID",
      rows.addSelectField(&dict::INV_PACKID_Record::PACK_ID, dict::INV_PACKID_Record::PACK_JOB_KEY), "@s20",
      80);
  rows.addColumn("Reason Code", rows.addSelectField(&dict::INV_PACKID_Record::REASON_CODE), "@s20", 80);
  rows.addColumn("Items", rows.addSelectField(&dict::INV_PACKID_Record::ITEMS), "@n5b", 24, 'R');
  rows.addColumn("Weight", rows.addSelectField(&dict::INV_PACKID_Record::WEIGHT), "@n9.1b", 40, 'R');
  rows.addColumn("Cubic", rows.addSelectField(&dict::INV_PACKID_Record::CUBIC), "@n9.3b", 40, 'R');
  rows.addColumn("KALT Job No.", job, "@n_10", 44, 'R');
  rows.addColumn("ID", id, "@n_10", 44, 'R');
  rows.setLocator(locator, &clear);
  ListWindow browse("BrowseINV_PACKID", w, RELATE_INV_PACKID, rows, list);
  browse.setButtons({.close = &close});
  browse.run();
}
