/*
 * Runs the window that lists containers across jobs, narrowed by the selection at its top. The
 * controls write into one SelectionVars, and nothing they change reaches the rows until Get
 * Records is pressed. Then the variables are converted to a ContainerSelection, made into a filter
 * and loaded. Add and Edit go through the container form, which is handed the job number of the
 * record in the buffer.
 */
#include "jobs/subrecords/container_tracking.h"

#include "dictionary/tables/inv_cont.h"
#include "jobs/subrecords/container_columns.h"
#include "jobs/subrecords/container_filter.h"
#include "jobs/subrecords/container_form.h"
#include "jobs/subrecords/window_parts.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/standard_list.h"

namespace {

using namespace vok::ui;

// The selection variables as the window's controls show them.
struct SelectionVars {
  std::string impExp = "ALL";  // drop list entries "ALL", "IMPORT", "EXPORT"
  std::string fclLcl = "ALL";
  // Check boxes keep their state as text: "Y" is ticked, and selection() takes anything else as
  // not ticked.
  std::string noDocs = "Y";
  std::string availableNow = "Y";
  vok::Date from, to;

  // Translates what the window shows into what the rows store, so "IMPORT" becomes "IMP". A text
  // that matches no entry falls back to "ALL" and so adds no condition.
  vok::jobs::ContainerSelection selection() const {
    vok::jobs::ContainerSelection s;
    s.impExp = impExp == "IMPORT" ? "IMP" : impExp == "EXPORT" ? "EXP" : "ALL";
    s.fclLcl = fclLcl == "FCL" || fclLcl == "LCL" ? fclLcl : "ALL";
    s.noDocs = noDocs == "Y";
    s.availableNow = availableNow == "Y";
    s.availableFrom = from;
    s.availableTo = to;
    return s;
  }
};

class TrackingList : public ListWindow {
 public:
  TrackingList(Window& w, SqlList& rows, Control& list, SelectionVars& vars)
      : ListWindow("BrowseINV_CONT", w, RELATE_INV_CONT, rows, list), sql_(rows), vars_(vars) {}

 protected:
  // The filter is set before the base class starts the list, so the list does not begin with every
  // container.
  int init() override {
    auto opening = vok::jobs::openingContainerFilter(vok::Date::today());
    sql_.setWhere(opening);
    return ListWindow::init();
  }
  int takeAccepted(Control& c) override {
    if (c.name == "GetRecords") {
      // When an entry is not accepted, the filter and the rows on screen stay as they were.
      if (!takeEntries()) return vok::Level::Notify;
      // A local copy, because building the filter may fill in a missing end of the date window;
      // the dates are then copied back for display.
      auto selection = vars_.selection();
      auto filter = vok::jobs::buildContainerFilter(selection, vok::Date::today());
      vars_.from = selection.availableFrom;  // a one-ended window shows its other end
      vars_.to = selection.availableTo;
      window().display();
      sql_.setWhere(filter);
      // Setting the condition does not replace the rows by itself, so they are loaded again here.
      sql_.load();
      return vok::Level::Benign;
    }
    if (c.name == "ClearSelection") {  // the start values; the rows stay until Get Records
      window().forgetRefused();
      // Assigned in place, since the controls are bound to the members of this very object.
      vars_ = SelectionVars{};
      window().display();
      return vok::Level::Benign;
    }
    return ListWindow::takeAccepted(c);
  }

 private:
  SqlList& sql_;
  // Owned by BrowseINV_CONT and shared with the window's controls, so reading it gives what they
  // last stored.
  SelectionVars& vars_;
};

}  // namespace

void BrowseINV_CONT() {
  // Declared before the window and the list, so it is destroyed after them and their references to
  // it stay valid.
  SelectionVars vars;
  Window w("Containers", {0, 0, 460, 260});
  // These entries must match the texts selection() tests for; a differently spelt one would
  // silently select "ALL".
  CriteriaFields(w).entries({Criterion::dropList("SEL_IMP_EXP:Prompt", "Import/Export", "SEL_IMP_EXP",
                                                 Binding::local(vars.impExp), {"ALL", "IMPORT", "EXPORT"}),
                             Criterion::dropList("SEL_FCL_LCL:Prompt", "FCL/LCL", "SEL_FCL_LCL",
                                                 Binding::local(vars.fclLcl), {"ALL", "FCL", "LCL"})});
  declareSelectionBar(w, {.clearFirst = true});
  w.check("SEL_NO_DOCS", "No Docs.", Binding::local(vars.noDocs));
  w.check("SEL_AVAILABLE", "Available Now", Binding::local(vars.availableNow));
  // Says what the filter does when both boxes are ticked: a container needs to meet just one of
  // the two conditions.
  w.string("OrText", "OR");
  CriteriaFields(w).entries(
      {{"SEL_AVAIL_FROM:Prompt", "Available From", "SEL_AVAIL_FROM", Binding::local(vars.from), "@d6b"},
       {"SEL_AVAIL_TO:Prompt", "To", "SEL_AVAIL_TO", Binding::local(vars.to), "@d6b"}});
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w);
  auto buttons = vok::jobs::addListButtons(w, "Add", "Edit", "Delete", "Close");
  SqlList rows(w, list, ACCESS_INV_CONT, "CONT");
  vok::jobs::addContainerColumns(rows, vok::jobs::ContainerListKind::Tracking);
  rows.setLocator(locator, &clear);
  TrackingList browse(w, rows, list, vars);
  browse.setButtons(buttons);
  // The form gets the job of the container in the buffer: 0 for a new one, which the
  // form then asks for.
  browse.setForm([] { UpdateINV_CONT(INV_CONT.JOB_NO); });
  browse.run();
}
