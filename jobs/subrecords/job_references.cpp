/*
 * Lists the references of one job and edits them singly. `BrowseINV_REFS` filters the rows by job
 * number and hands that number to `UpdateINV_REFS`, which binds its fields to the shared
 * `INV_REFS` buffer. `ReferenceForm` adds two things to the standard form: a new reference starts
 * under the list's job, and a guard is asked before writing.
 */
#include "jobs/subrecords/job_references.h"

#include "dictionary/reads/inv_refs.h"
#include "dictionary/tables/inv_refs.h"
#include "jobs/rules/job_roads.h"
#include "jobs/subrecords/window_parts.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/sql_list.h"

namespace dict = vok::dict;

namespace {

using namespace vok::ui;

// The job number it holds serves new references; a stored one is guarded by the number in its own
// record.
class ReferenceForm : public RecordForm {
 public:
  ReferenceForm(Window& w, std::uint32_t jobNo)
      : RecordForm("UpdateINV_REFS", w, RELATE_INV_REFS, FormStyle::A, "|INV_REFS|INV_REFS|"), jobNo_(jobNo) {
    // The reference is written only while its job, as stored, takes lines.
    setWriteGuard([](vok::db::Work& work) {
      // Looks at the buffer when called, so it sees the job number as it stands at the time of the
      // write.
      return vok::jobrules::allowDesktopLine(work, vok::jobrules::Action::Details, INV_REFS.JOB_NO);
    });
  }

 protected:
  void primeFields() override {
    // Clears what an earlier reference left in the buffer, and must precede the job number, which
    // it would otherwise erase.
    INV_REFS = vok::dict::INV_REFS_Record{};
    INV_REFS.JOB_NO = jobNo_;
  }

 private:
  std::uint32_t jobNo_;
};

}  // namespace

void UpdateINV_REFS(std::uint32_t jobNo) {
  Window w("Reference", {0, 0, 200, 120});
  using R = vok::dict::INV_REFS_Record;
  FormFields f(w, ACCESS_INV_REFS, INV_REFS);
  // This entry is not marked read-only, so the number saved can differ from the list's; the guard
  // then tests the number typed.
  f.entry(&R::JOB_NO, "@n_10b", "Job Number");
  Control& reference = f.entry(&R::REFERENCE, "@s20", "Reference");
  f.entry(&R::ITEMS, "@n4b", "Items");
  f.entry(&R::WEIGHT, "@n9.1b", "Weight");
  f.entry(&R::CUBIC, "@n9.3b", "Cubic Metres");
  ReferenceForm form(w, jobNo);
  // The buttons are tied to the form, so it has to exist before they are added.
  vok::jobs::addFormButtons(w, form);
  form.setFirstField(&reference);
  form.run();
}

void BrowseINV_REFS(std::uint32_t jobNo) {
  Window w("References", {0, 0, 320, 180});
  Control& list = w.list("List");
  auto buttons = vok::jobs::addListButtons(w, "&Add", "&Edit", "Delete", "Close");
  SqlList rows(w, list, ACCESS_INV_REFS, "INVR");
  rows.addColumn("Reference", rows.addSelectField(&dict::INV_REFS_Record::REFERENCE), "@s20", 80);
  rows.addColumn("Items", rows.addSelectField(&dict::INV_REFS_Record::ITEMS), "@n4", 24, 'R');
  rows.addColumn("Weight", rows.addSelectField(&dict::INV_REFS_Record::WEIGHT), "@n9.1", 40, 'R');
  rows.addColumn("Cubic M.", rows.addSelectField(&dict::INV_REFS_Record::CUBIC), "@n9.3", 40, 'R');
  rows.addColumn("Job No.",
                 rows.addSelectField(&dict::INV_REFS_Record::JOB_NO, dict::INV_REFS_Record::JOB_NO_KEY),
                 "@n_10", 44, 'R');
  rows.setSort(4);
  rows.setWhere(vok::table::eq(&vok::dict::INV_REFS_Record::JOB_NO, jobNo));
  ListWindow browse("BrowseINV_REFS", w, RELATE_INV_REFS, rows, list);
  browse.setButtons(buttons);
  // The job number is captured by value and passed on at each opening of the form.
  browse.setForm([jobNo] { UpdateINV_REFS(jobNo); });
  browse.run();
}
