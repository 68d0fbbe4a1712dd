#include "jobs/subrecords/pack_ids.h"

#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_packid.h"
#include "dictionary/tables/reason_codes.h"
#include "jobs/subrecords/choice_lists.h"
#include "jobs/subrecords/window_parts.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/request.h"

namespace {

using namespace vok::ui;

class PackIdForm : public RecordForm {
 public:
  explicit PackIdForm(Window& w)
      : RecordForm("UpdateINV_PACKID", w, RELATE_INV_PACKID, FormStyle::A,
                   "|INV_PACKID|INV_PACKID|REASON_CODES|") {}

 protected:
  // A new pack ID belongs to the job in the `INV` buffer, whatever the buffer held.
  void primeFields() override {
    INV_PACKID = vok::dict::INV_PACKID_Record{};
    access().primeFields();
    INV_PACKID.JOB_NO = INV.JOB_NO;
  }
  int open() override {
    int level = RecordForm::open();
    if (request() == request::View) window()["IPK:REASON_CODE"].disabled = true;
    return level;
  }
};

}  // namespace

void UpdateINV_PACKID() {
  RELATE_INV.open();
  RELATE_REASON_CODES.open();
  {
    Window w("Form INV_PACKID", {0, 0, 260, 220});
    auto field = [&w](const char* name, const char* prompt, const char* picture) -> Control& {
      w.prompt(std::string(name) + ":Prompt", prompt);
      return w.entry(name, Binding::field(ACCESS_INV_PACKID, std::string_view(name).substr(4)), picture);
    };
    field("IPK:ID", "ID", "@n_10b").readOnly = true;
    field("IPK:JOB_NO", "Job Number", "@n_10b").readOnly = true;
    Control& packId = field("IPK:PACK_ID", "Pack ID", "@s20");
    w.prompt("IPK:REASON_CODE:Prompt", "Reason Code");
    std::vector<std::string> codes{""};  // a blank reason code is allowed
    for (const auto& r : vok::jobs::reasonCodes()) codes.push_back(r.code);
    w.dropList("IPK:REASON_CODE", Binding::field(ACCESS_INV_PACKID, "REASON_CODE"), codes);
    field("IPK:ITEMS", "Items", "@n5b");
    field("IPK:WEIGHT", "Weight (Kg)", "@n9.1b");
    field("IPK:CUBIC", "Cubic metres", "@n9.3b");
    field("IPK:LENGTH", "Length", "@n9.2b");
    field("IPK:LENGTH_UOM", "UoM", "@s3");
    field("IPK:WIDTH", "Width", "@n9.2b");
    field("IPK:WIDTH_UOM", "UoM", "@s3");
    field("IPK:HEIGHT", "Height", "@n9.2b");
    field("IPK:HEIGHT_UOM", "UoM", "@s3");
    PackIdForm form(w);
    vok::jobs::addFormButtons(w, form);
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
  const int id = rows.addSelectField("ID", "PRIMARY_KEY");
  const int job = rows.addSelectField("JOB_NO", "JOB_PACK_KEY");
  // Sorted by pack ID first, so the search entry looks for a pack ID.
  rows.addColumn("Pack ID", rows.addSelectField("PACK_ID", "PACK_JOB_KEY"), "@s20", 80);
  rows.addColumn("Reason Code", rows.addSelectField("REASON_CODE"), "@s20", 80);
  rows.addColumn("Items", rows.addSelectField("ITEMS"), "@n5b", 24, 'R');
  rows.addColumn("Weight", rows.addSelectField("WEIGHT"), "@n9.1b", 40, 'R');
  rows.addColumn("Cubic", rows.addSelectField("CUBIC"), "@n9.3b", 40, 'R');
  rows.addColumn("KALT Job No.", job, "@n_10", 44, 'R');
  rows.addColumn("ID", id, "@n_10", 44, 'R');
  rows.setLocator(locator, &clear);
  ListWindow browse("BrowseINV_PACKID", w, RELATE_INV_PACKID, rows, list);
  browse.setButtons({.close = &close});
  browse.run();
}
