/*
 * Copies a live window into plain data that can be read without touching the window again. One
 * pass over the controls fills the control list and, for list controls, a second collection
 * holding columns, rows and paging state. Both keep the window's control order, and a list is tied
 * to its control by sharing its name. The lookups search these copies in order and return pointers
 * into the snapshot, which stay good only while it lives and its vectors are unchanged.
 */
#include "platform/ui/window_snapshot.h"

#include "platform/ui/window.h"

namespace vok::ui {

std::vector<std::string> ListSnapshot::texts() const {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.texts());
  return out;
}

const ControlSnapshot* WindowSnapshot::control(std::string_view key) const {
  // Names are tried on all controls before any text, so a name match wins even over an earlier
  // control whose text equals the key.
  for (const auto& c : controls)
    if (c.name == key) return &c;
  for (const auto& c : controls) {
    // A throwaway control lends its plainText, so that the key is compared with the text in the
    // same plain form a live control gives.
    Control probe;
    probe.text = c.text;
    if (!c.text.empty() && probe.plainText() == key) return &c;
  }
  return nullptr;
}

const ListSnapshot* WindowSnapshot::list(std::string_view name) const {
  for (const auto& l : lists)
    if (l.name == name) return &l;
  return nullptr;
}

WindowSnapshot snapshot(const Window& w, std::string procedure) {
  WindowSnapshot s;
  s.procedure = std::move(procedure);
  s.title = w.title;
  s.subject = w.subject;
  s.at = w.at;
  s.minWidth = w.minWidth;
  s.minHeight = w.minHeight;
  s.focus = w.focus;
  s.alerts = w.alerts;
  s.menu.assign(w.menu.items().begin(), w.menu.items().end());
  for (const auto& c : w.controls()) {
    ControlSnapshot cs;
    cs.id = c.id;
    cs.kind = c.kind;
    cs.name = c.name;
    cs.text = c.text;
    if (c.password)
      cs.password = true;  // the typed text never leaves the procedure's thread
    else
      cs.value = c.value;
    cs.tip = c.tip;
    cs.picture = c.picture;
    cs.at = c.at;
    cs.parent = c.parent;
    cs.column = c.column;
    cs.beside = c.beside;
    cs.hidden = c.hidden;
    cs.disabled = c.disabled;
    // The reason is copied only while the control is disabled; one left over on an enabled control
    // does not show.
    cs.disabledWhy = c.disabled ? c.disabledWhy : std::string();
    cs.readOnly = c.readOnly;
    cs.skip = c.skip;
    cs.isDefault = c.isDefault;
    cs.toolbar = c.toolbar;
    cs.message = c.message;
    cs.icon = c.icon;
    cs.font = c.font;
    cs.fontColor = c.fontColor;
    cs.background = c.background;
    cs.selectedFore = c.selectedFore;
    cs.selectedBack = c.selectedBack;
    cs.choices = c.choices;
    if (c.kind == ControlKind::Check) {
      cs.trueValue = c.trueValue;
      cs.falseValue = c.falseValue;
    }
    // cs is moved from here, so the list part below reads from c.
    s.controls.push_back(std::move(cs));
    if (c.kind == ControlKind::List) {
      const ListModel& m = w.listOf(c);
      ListSnapshot ls;
      ls.name = c.name;
      ls.columns = m.columns;
      ls.rows = m.rows;
      ls.selected = m.selected;
      ls.sortColumn = m.sortColumn;
      ls.descending = m.descending;
      ls.pageRows = m.pageRows;
      ls.moreBefore = m.moreBefore;
      ls.moreAfter = m.moreAfter;
      s.lists.push_back(std::move(ls));
    }
  }
  return s;
}

}  // namespace vok::ui
