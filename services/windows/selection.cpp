#include "services/windows/selection.h"

#include "platform/base/text_util.h"
#include "platform/ui/patterns/select_window.h"

namespace vok::windows {

namespace {

// The selection-window pattern, with the variant of a plain Cancel control that leaves
// the Esc key to the window rather than alerting it on the list.
class SelectionWindow : public ui::SelectWindow {
 public:
  SelectionWindow(const SelectionLook& look, ui::Window& w, table::RelationAccess& relation,
                  ui::SqlList& rows, ui::Control& list, ui::Control& select, ui::Control& leave)
      : SelectWindow(look.procedure, w, relation, rows, list, select, leave), plainCancel_(look.plainCancel) {
    if (plainCancel_) setCancelControl(&leave);
  }

 protected:
  int init() override {
    int level = SelectWindow::init();
    if (plainCancel_) window().alerts.erase(ui::Key::Esc);
    return level;
  }

 private:
  bool plainCancel_;
};

// The related tables are opened only by the windows that ask for it; the relation
// object's own setting is put back afterwards.
struct OpenRelated {
  table::RelationAccess& relation;
  OpenRelated(table::RelationAccess& r, bool on) : relation(r) { relation.setOpenRelated(on); }
  ~OpenRelated() { relation.setOpenRelated(true); }
};

}  // namespace

bool isAll(std::string_view typed) { return clip(typed) == "*ALL"; }

Selection::Selection(SelectionLook look, table::RelationAccess& relation, std::string alias)
    : look_(std::move(look)),
      relation_(relation),
      window_(look_.title, {0, 0, look_.width, look_.height}),
      listControl_(window_.list("List")),
      rows_(window_, listControl_, relation.file(), std::move(alias)) {
  window_.designedHeight = look_.height;
}

void Selection::column(std::string header, const table::MemberField& field, table::KeyId key,
                       std::string picture, int width, char align) {
  rows_.addColumn(std::move(header), rows_.addSelectField(field, key), std::move(picture), width, align);
}

void Selection::column(std::string header, const table::MemberField& field, std::string picture, int width,
                       char align) {
  rows_.addColumn(std::move(header), rows_.addSelectField(field), std::move(picture), width, align);
}

void Selection::fetchOnly(const table::MemberField& field, table::KeyId key) {
  rows_.addSelectField(field, key);
}

void Selection::run() {
  if (look_.search) {
    auto [locator, clear] = ui::declareLocator(window_, "@s40", "Clear");
    clear.tip = "Clear Locator";
    rows_.setLocator(locator, &clear);
  }
  ui::Control* leave = nullptr;
  if (look_.leaveFirst) leave = &window_.button(look_.leave, look_.leave);
  ui::Control& select = window_.button("Select", "&Select");
  if (!leave) leave = &window_.button(look_.leave, look_.leave);
  rows_.setSort(0);  // the first list column, ascending
  OpenRelated related(relation_, look_.openRelated);
  SelectionWindow w(look_, window_, relation_, rows_, listControl_, select, *leave);
  w.run();
}

}  // namespace vok::windows
