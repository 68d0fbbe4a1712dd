// The list and the form of a reference table, built from its declaration.
#include "maintenance/reference/reference_table.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "dictionary/table_support.h"
#include "platform/base/text_util.h"
#include "platform/table/field_value.h"
#include "platform/ui/patterns/form_builder.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/patterns/sql_list.h"
#include "platform/ui/patterns/standard_list.h"
#include "platform/ui/request.h"

namespace vok::mnt {

using namespace vok::ui;

namespace {

// The calling thread's relation object of the table with this label.
table::RelationAccess& relationOf(const char* label) {
  const auto& reg = dict::registry();
  const table::TableMeta* meta = reg.find(label);
  if (!meta) throw std::logic_error(std::string("no table ") + label);
  return reg.relation(meta->index);
}

// The name of the field the member names among the table's fields.
const char* fieldName(table::FileAccess& access, const table::MemberField& member) {
  return access.meta().fields[static_cast<std::size_t>(member.indexIn(access.meta(), access.buffer()))].name;
}

class ReferenceForm : public RecordForm {
 public:
  ReferenceForm(const ReferenceTable& t, Window& w, table::RelationAccess& relation)
      : RecordForm(std::string("Update") + t.label, w, relation, FormStyle::A, t.refreshList),
        toolbar_(t.formToolbar) {}

  void addCapitals(const Control& c) { capitals_.push_back(c.id); }

 protected:
  int takeAccepted(Control& c) override {
    // Entries that keep codes and names in capitals turn what was typed into capitals,
    // also in the pass that OK makes over every field.
    if (std::find(capitals_.begin(), capitals_.end(), c.id) != capitals_.end()) {
      std::string typed = upper(c.value);
      if (typed != c.value && !retype(c, typed)) return Level::Notify;
    }
    return RecordForm::takeAccepted(c);
  }

  int open() override {
    // A form without the form toolbar: the record buttons the calling list offered do
    // not act on it.
    if (!toolbar_)
      for (Control& c : window().controls())
        if (c.toolbar) c.hidden = true;
    return RecordForm::open();
  }

 private:
  bool toolbar_;
  std::vector<int> capitals_;
};

// Every field of these tables may be its key, so a change can move the row in the key
// order: the list then reads its rows again with the changed row selected, instead of
// losing the selection to the first row.
class ReferenceList : public ListWindow {
 public:
  ReferenceList(const ReferenceTable& t, Window& w, table::RelationAccess& relation, SqlList& rows,
                Control& list)
      : ListWindow(std::string("Browse") + t.label, w, relation, rows, list), sql_(rows) {
    setForm([this, &t] {
      updateReference(t);
      auto& access = sql_.access();
      formRecord_ = table::RecordCopy(access.buffer(), access.meta().recordSize);
    });
  }

  int callUpdate(int req) override {
    const int answer = ListWindow::callUpdate(req);
    if (req == request::Change && answer == response::Completed && !showsFormRecord()) {
      formRecord_.copyTo(sql_.access().buffer());
      sql_.reselectBuffer();
      sql_.load();
    }
    return answer;
  }

 private:
  // The selected row is the one the form left in the buffer (by the table's key).
  bool showsFormRecord() {
    const int row = sql_.model().selected;
    if (row < 0) return false;
    const auto& meta = sql_.access().meta();
    const int key = meta.identityKey();
    if (key < 0) return true;
    for (const auto& c : meta.keys[static_cast<std::size_t>(key)].components)
      if (!table::fieldsEqual(sql_.rowRecord(row), formRecord_.get(), meta.fields[c.field])) return false;
    return true;
  }

  SqlList& sql_;
  table::RecordCopy formRecord_;
};

void addFormButtons(Window& w, RecordForm& form) {
  const FormButtons buttons = declareFormButtons(w, {.tips = true, .escCancels = false});
  buttons.handTo(form);
  w.alerts.insert(Key::Esc);
}

}  // namespace

void browseReference(const ReferenceTable& t) {
  table::RelationAccess& relation = relationOf(t.label);
  table::FileAccess& access = relation.file();
  const table::TableMeta& meta = access.meta();

  int width = 40;
  for (const auto& c : t.columns) width += std::min(c.width, 300);
  Window w(t.listTitle, {0, 0, std::max(width, 200), 200});
  Control& list = w.list("List");
  Control* locator = nullptr;
  Control* clear = nullptr;
  if (t.search) {
    auto controls = declareLocator(w, "@s40");
    locator = &controls.entry;
    clear = &controls.clear;
  }
  const bool plain = t.plainButtonTexts;
  const ListWindow::Buttons buttons = declareListButtons(w, {.add = plain ? "Add" : "&Add",
                                                             .edit = plain ? "Edit" : "&Edit",
                                                             .remove = "Delete",
                                                             .close = plain ? "Close" : "&Close"});

  SqlList rows(w, list, access, meta.prefix);
  bool first = true;
  for (const auto& c : t.columns) {
    const int fetched = first ? rows.addSelectField(c.field, t.sortKey) : rows.addSelectField(c.field);
    const auto& field = meta.fields[static_cast<std::size_t>(c.field.indexIn(meta, access.buffer()))];
    rows.addColumn(c.header, fetched, "@s" + std::to_string(field.length), c.width);
    first = false;
  }
  rows.setSort(0);
  if (locator) rows.setLocator(*locator, clear);

  ReferenceList browse(t, w, relation, rows, list);
  browse.setButtons(buttons);
  browse.run();
}

void updateReference(const ReferenceTable& t) {
  table::RelationAccess& relation = relationOf(t.label);
  table::FileAccess& access = relation.file();
  const table::TableMeta& meta = access.meta();

  Window w(t.formTitle, {0, 0, 260, 40 + 16 * static_cast<int>(t.fields.size())});
  ReferenceForm form(t, w, relation);
  if (t.buttonsFirst) addFormButtons(w, form);
  Control* firstField = nullptr;
  for (const auto& f : t.fields) {
    const char* field = fieldName(access, f.field);
    const std::string name = std::string(meta.prefix) + ":" + field;
    if (f.prompt) w.prompt(name + ":Prompt", f.prompt);
    Control& entry = f.notes ? w.text(name, Binding::field(access, f.field))
                             : w.entry(name, Binding::field(access, f.field), "@s" + std::to_string(f.chars));
    if (f.capitals) form.addCapitals(entry);
    if (!firstField) firstField = &entry;
  }
  if (!t.buttonsFirst) addFormButtons(w, form);
  form.setFirstField(firstField);
  form.run();
}

}  // namespace vok::mnt
