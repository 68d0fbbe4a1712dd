#pragma once
// Declaring a record form as its list of fields. Fields are named by the members of the
// table's record type (`&SERVICE_Record::DESCR`), so a misspelt field does not compile;
// each is a prompt and an entry (or a check box, drop list, shown value) named
// "PFX:FIELD" as the rest of the system names it. Tabs and groups take the controls a
// lambda declares; the form's OK and Cancel are one call.
//
//   FormFields<SERVICE_Record> f(w, ACCESS_SERVICE, SERVICE);
//   Control& sheet = f.sheet();
//   f.tab(sheet, "MainTab", "Main Parameters", [&] {
//     f.entry(&SERVICE_Record::SERVICE, "@s10", "Service Code");
//     f.check(&SERVICE_Record::INTERSTATE_SERVICE, "This is an Interstate Service");
//   });
//   ServiceForm form(w);
//   f.okCancel(form);
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/table/file_access.h"
#include "platform/table/record_member.h"
#include "platform/ui/keys.h"
#include "platform/ui/patterns/record_form.h"
#include "platform/ui/window.h"

namespace vok::ui {

// While it lives, every control declared on the window that has no holder yet belongs to
// `holder` (a tab or a group).
class Holding {
 public:
  Holding(Window& w, Control& holder) : w_(w), holder_(holder.id), first_(w.count() + 1) {}
  ~Holding() {
    for (int id = first_; id <= w_.count(); ++id)
      if (w_.control(id).parent == 0) w_.control(id).parent = holder_;
  }
  Holding(const Holding&) = delete;
  Holding& operator=(const Holding&) = delete;

 private:
  Window& w_;
  int holder_;
  int first_;
};

// Makes `holder` (a tab or a group) the parent of the controls `members` declares.
template <typename Members>
Control& holding(Window& w, Control& holder, Members&& members) {
  {
    Holding on(w, holder);
    members();
  }
  return holder;
}

// The OK and Cancel buttons of a form, handed to its window manager.
struct OkCancel {
  std::string ok = "&OK";
  std::string cancel = "&Cancel";
  bool tips = false;          // "Accept data and close the window", "Cancel operation"
  bool okIsDefault = true;    // Enter presses OK
  bool escCancels = true;     // Esc is alerted and cancels
  std::string okName = "OK";  // the controls' names (a report's selection names its OK "Print")
  std::string cancelName = "Cancel";
};
// Returns OK.
Control& declareOkCancel(Window& w, WindowManager& form, const OkCancel& how = {});

// The same buttons declared before the form exists, handed to it once it does.
struct FormButtons {
  Control& ok;
  Control& cancel;
  void handTo(WindowManager& form) const {
    form.setOkControl(&ok);
    form.setCancelControl(&cancel);
  }
};
FormButtons declareFormButtons(Window& w, const OkCancel& how = {});
// The same with controls declared between OK and Cancel, in the window's order (the
// notes of a confirmation that stand beside its buttons).
FormButtons declareFormButtons(Window& w, const OkCancel& how, const std::function<void()>& between);

// The one button of a window that asks for a value or shows a note: OK takes what was
// typed and closes the window (Completed); Enter and Esc are left alone. Handed to the
// window's manager like the form's buttons: `form.setOkControl(&ok)`.
Control& declareLoneOk(Window& w, std::string text = "OK");

// What does not depend on the record: tabs, groups and the form's buttons.
class FormLayout {
 public:
  explicit FormLayout(Window& w) : w_(w) {}

  Window& window() { return w_; }
  Control& sheet(std::string name = "Sheet") { return w_.sheet(std::move(name)); }
  template <typename Members>
  Control& tab(Control& sheet, std::string name, std::string text, Members&& members) {
    return holding(w_, w_.tab(sheet, std::move(name), std::move(text)), std::forward<Members>(members));
  }
  template <typename Members>
  Control& group(std::string name, std::string text, Members&& members) {
    return holding(w_, w_.group(std::move(name), std::move(text)), std::forward<Members>(members));
  }
  Control& okCancel(WindowManager& form, const OkCancel& how = {}) { return declareOkCancel(w_, form, how); }
  // The controls `members` declares (a prompt and its entry: "on" and a date after a
  // time) stand in the row of the control declared before them.
  template <typename Members>
  void beside(Members&& members) {
    const int first = w_.count() + 1;
    members();
    for (int id = first; id <= w_.count(); ++id) w_.control(id).beside = true;
  }

 protected:
  Window& w_;
};

// The fields of one table's record buffer `record` (the buffer behind `access`).
template <typename Record>
class FormFields : public FormLayout {
 public:
  FormFields(Window& w, table::FileAccess& access, Record& record)
      : FormLayout(w), access_(access), record_(record), prefix_(access.meta().prefix) {
    if (static_cast<void*>(&record) != access.buffer())
      throw std::invalid_argument(std::string("not the buffer of ") + access.meta().label);
  }

  // The field's index among the table's fields (for field rules: validateField(i + 1)).
  template <typename T>
  int index(T Record::*member) const {
    return table::fieldIndexOf(access_.meta(), &record_, member);
  }
  template <typename T>
  const char* column(T Record::*member) const {
    return access_.meta().fields[static_cast<std::size_t>(index(member))].name;
  }
  // "PFX:FIELD", the control's name.
  template <typename T>
  std::string name(T Record::*member) const {
    return prefix_ + ":" + column(member);
  }
  template <typename T>
  Binding bind(T Record::*member) const {
    return Binding::fieldAt(access_.meta(), &record_, table::fieldIndexOf(access_.meta(), &record_, member));
  }

  // The field's entry after its prompt (none when `prompt` is empty), with a tip.
  template <typename T>
  Control& entry(T Record::*member, std::string picture, std::string prompt = {}, std::string tip = {}) {
    return entryOf(name(member), bind(member), std::move(picture), std::move(prompt), std::move(tip));
  }
  // An entry named after the field whose variable is another (a field shown another way).
  Control& entryOf(const std::string& controlName, Binding binding, std::string picture,
                   std::string prompt = {}, std::string tip = {}) {
    if (!prompt.empty()) w_.prompt(controlName + ":Prompt", std::move(prompt));
    Control& c = w_.entry(controlName, std::move(binding), std::move(picture));
    if (!tip.empty()) c.tip = std::move(tip);
    return c;
  }
  template <typename T>
  Control& check(T Record::*member, std::string text, std::string on = "Y", std::string off = "") {
    return w_.check(name(member), std::move(text), bind(member), std::move(on), std::move(off));
  }
  template <typename T>
  Control& dropList(T Record::*member, std::vector<std::string> choices, std::string prompt = {}) {
    if (!prompt.empty()) w_.prompt(name(member) + ":Prompt", std::move(prompt));
    return w_.dropList(name(member), bind(member), std::move(choices));
  }
  // An option box of radio buttons: {text, value} pairs.
  template <typename T>
  Control& option(T Record::*member, std::string text,
                  const std::vector<std::pair<std::string, std::string>>& radios) {
    Control& box = w_.option(name(member), std::move(text), bind(member));
    int n = 0;
    for (const auto& [radioText, value] : radios)
      w_.radio(box, name(member) + ":Radio" + std::to_string(++n), radioText, value);
    return box;
  }
  // A text box of several lines for the field, after its prompt.
  template <typename T>
  Control& text(T Record::*member, std::string prompt = {}) {
    if (!prompt.empty()) w_.prompt(name(member) + ":Prompt", std::move(prompt));
    return w_.text(name(member), bind(member));
  }
  // The field's value through `picture`, not editable, after its prompt.
  template <typename T>
  Control& shown(T Record::*member, std::string picture, std::string prompt = {}) {
    if (!prompt.empty()) w_.prompt(name(member) + ":Prompt", std::move(prompt));
    return w_.displayString(name(member), bind(member), std::move(picture));
  }

  table::FileAccess& access() { return access_; }

 private:
  table::FileAccess& access_;
  Record& record_;
  std::string prefix_;
};

}  // namespace vok::ui
