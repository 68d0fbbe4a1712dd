/*
 * Lists a job's dimension lines and edits one at a time, keeping volume and weight in step with
 * the measurements. `BrowseINV_DIM` filters the list to one job and passes job, client and service
 * on to `UpdateINV_DIM`, which binds the controls to the shared `INV_DIM` buffer. There
 * `DimensionForm` recalculates whenever the quantity or a measurement is accepted, using the
 * factor found for that client and service.
 */
#include "jobs/subrecords/item_dimensions.h"

#include "dictionary/reads/inv_dim.h"
#include "dictionary/tables/custcubconv.h"
#include "dictionary/tables/inv_dim.h"
#include "dictionary/tables/service.h"
#include "jobs/rules/job_roads.h"
#include "jobs/subrecords/cubic_arithmetic.h"
#include "jobs/subrecords/cubic_factor.h"
#include "jobs/subrecords/window_parts.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/sql_list.h"

namespace dict = vok::dict;

namespace {

using namespace vok::ui;

// Keeps its own copies of the client and service codes, because the line is calculated with a
// factor that depends on them and takes just the job number from the list.
class DimensionForm : public RecordForm {
 public:
  DimensionForm(Window& w, std::uint32_t jobNo, std::string client, std::string service)
      : RecordForm("UpdateINV_DIM", w, RELATE_INV_DIM, FormStyle::A, "|INV_DIM|INV_DIM|"),
        jobNo_(jobNo),
        client_(std::move(client)),
        service_(std::move(service)) {
    // The line is written only while its job, as stored, takes lines.
    setWriteGuard([](vok::db::Work& work) {
      // The job number is taken from the buffer at the moment of writing, so the guard tests the
      // job the line really carries.
      return vok::jobrules::allowDesktopLine(work, vok::jobrules::Action::Details, INV_DIM.JOB_NO);
    });
  }

 protected:
  void primeFields() override {
    // The blank record comes first; assigned after the job number, it would wipe it.
    INV_DIM = vok::dict::INV_DIM_Record{};
    INV_DIM.JOB_NO = jobNo_;
  }
  int takeAccepted(Control& c) override {
    if (c.name == "IDIM:QTY" || c.name == "IDIM:HEIGHT" || c.name == "IDIM:LENGTH" || c.name == "IDIM:WIDTH")
      workOut();
    return RecordForm::takeAccepted(c);
  }

 private:
  // A measurement of 0 leaves both results as they were.
  void workOut() {
    // The factor is looked up again at each recalculation. With a factor of 250, 2 items of height
    // 100, length 120 and width 80 make 1,920,000 cubic centimetres, so 1.920 cubic metres and a
    // cubic weight of 480.0.
    auto r = vok::jobs::dimensionLine(INV_DIM.QTY, INV_DIM.HEIGHT, INV_DIM.LENGTH, INV_DIM.WIDTH,
                                      vok::jobs::cubicConversionFactor(client_, service_));
    if (!r) return;
    // Both results are tested before either is stored, so the record does not end up with a new
    // volume beside an old weight. 7 items of 250 x 250 x 250 cm give 109.375, above the 99.999
    // that fits, and leave the line's results unchanged.
    if (!vok::jobs::fitsField(r->cubicMetres, 5, 3) || !vok::jobs::fitsField(r->cubicWeight, 7, 1)) {
      message("The cubic metres (" + r->cubicMetres.toString() + ") or cubic weight (" +
                  r->cubicWeight.toString() +
                  ") of these measurements are more than a line can hold (99.999 and 999,999.9).",
              "Dimensions", vok::Icon::Exclamation);
      return;
    }
    // The quantity is written back too, because a 0 was counted as 1 and the line must show the
    // count its results rest on.
    INV_DIM.QTY = r->quantity;
    INV_DIM.CUBIC_METRES = r->cubicMetres;
    INV_DIM.CUBIC_WEIGHT = r->cubicWeight;
    for (const char* name : {"IDIM:QTY", "IDIM:CUBIC_METRES", "IDIM:CUBIC_WEIGHT"})
      window().display(window()[name]);
  }

  std::uint32_t jobNo_;
  std::string client_, service_;
};

}  // namespace

void UpdateINV_DIM(std::uint32_t jobNo, const std::string& clientCode, const std::string& service) {
  // `cubicConversionFactor` reads these two tables during the form's run, so they are opened
  // before it and closed after the form has gone.
  RELATE_CUSTCUBCONV.open();
  RELATE_SERVICE.open();
  {
    Window w("Form INV_DIM", {0, 0, 200, 160});
    using R = vok::dict::INV_DIM_Record;
    FormFields f(w, ACCESS_INV_DIM, INV_DIM);
    Control& id = w.string("IDIM:ID", "");
    id.binding = f.bind(&R::ID);
    id.picture = "@n_10";
    f.entry(&R::JOB_NO, "@n_10", "Job Number").readOnly = true;
    Control& qty = f.entry(&R::QTY, "@n4b", "Quantity");
    f.entry(&R::HEIGHT, "@n4b", "Height");
    f.entry(&R::LENGTH, "@n4b", "Length");
    f.entry(&R::WIDTH, "@n4b", "Width");
    f.entry(&R::CUBIC_METRES, "@n6.3b", "Cubic Metres");
    // Wide enough for the largest weight, 999,999.9 (a picture of width 6 cannot show it).
    f.entry(&R::CUBIC_WEIGHT, "@n9.1b", "Cubic Weight");
    // The form is built once the fields exist, and the buttons follow because they are tied to it.
    DimensionForm form(w, jobNo, clientCode, service);
    f.okCancel(form, {.tips = true});
    form.setFirstField(&qty);
    form.run();
  }
  RELATE_SERVICE.close();
  RELATE_CUSTCUBCONV.close();
}

void BrowseINV_DIM(std::uint32_t jobNo, const std::string& clientCode, const std::string& service) {
  Window w("Job Dimensions", {0, 0, 300, 180});
  Control& list = w.list("List");
  auto buttons = vok::jobs::addListButtons(w, "&Add", "&Edit", "Delete", "&Close");
  SqlList rows(w, list, ACCESS_INV_DIM, "IDIM");
  // The ID and job number are selected first but shown last: the index returned here is what ties
  // each to its column further down.
  const int id = rows.addSelectField(&dict::INV_DIM_Record::ID, dict::INV_DIM_Record::ID_KEY);
  const int job = rows.addSelectField(&dict::INV_DIM_Record::JOB_NO, dict::INV_DIM_Record::JOB_NO_KEY);
  rows.addColumn("Qty", rows.addSelectField(&dict::INV_DIM_Record::QTY), "@n4", 20, 'R');
  rows.addColumn("Height", rows.addSelectField(&dict::INV_DIM_Record::HEIGHT), "@n4", 20, 'R');
  rows.addColumn("Length", rows.addSelectField(&dict::INV_DIM_Record::LENGTH), "@n4", 20, 'R');
  rows.addColumn("Width", rows.addSelectField(&dict::INV_DIM_Record::WIDTH), "@n4", 20, 'R');
  rows.addColumn("Cubic M", rows.addSelectField(&dict::INV_DIM_Record::CUBIC_METRES), "@n6.3", 30, 'R');
  rows.addColumn("Cubic W", rows.addSelectField(&dict::INV_DIM_Record::CUBIC_WEIGHT), "@n9.1", 40, 'R');
  rows.addColumn("Job No", job, "@n_10", 44, 'R');
  rows.addColumn("ID", id, "@n_10", 44, 'R');
  // Column 7, counting from 0 at "Qty", is the ID, so a column put in before it means changing
  // this number.
  rows.setSort(7);  // in the order the lines were added
  rows.setWhere(vok::table::eq(&vok::dict::INV_DIM_Record::JOB_NO, jobNo));
  ListWindow browse("BrowseINV_DIM", w, RELATE_INV_DIM, rows, list);
  browse.setButtons(buttons);
  // The values are captured by copy, so each opening of the form works with the job, client and
  // service the list was started for.
  browse.setForm([jobNo, clientCode, service] { UpdateINV_DIM(jobNo, clientCode, service); });
  browse.run();
}
