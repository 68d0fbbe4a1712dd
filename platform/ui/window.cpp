/*
 * Holds a window's controls and moves values between them and the variables they are bound to. The
 * declaring methods all end in add(), which numbers the controls from 1 in order; control() turns
 * such a number back into a place in the deque, so removing or reordering controls would break
 * every stored id. display() brings variables into controls, and update() takes them back unless
 * the control still shows what its variable holds. The refused mark, set by the window manager,
 * links the two: it keeps rejected text on show until the variable changes or an update()
 * succeeds.
 */
#include "platform/ui/window.h"

#include <cctype>
#include <stdexcept>

#include "platform/base/same_text.h"
#include "platform/base/text_util.h"

namespace vok::ui {

namespace {
bool sameControlText(std::string_view a, std::string_view b) { return sameTextIgnoringCase(a, b); }
}  // namespace

Window::Window(std::string t, Geometry g)
    : title(std::move(t)), at(g), designedWidth(g.width), designedHeight(g.height) {}

Control& Window::add(ControlKind kind, std::string name, std::string text) {
  Control& c = controls_.emplace_back();
  // Taken after the append, so the first control gets 1 and 0 stays free to mean no control.
  c.id = static_cast<int>(controls_.size());
  c.kind = kind;
  c.name = std::move(name);
  c.text = std::move(text);
  return c;
}

Control& Window::prompt(std::string name, std::string text) {
  return add(ControlKind::Prompt, std::move(name), std::move(text));
}

Control& Window::entry(std::string name, Binding binding, std::string picture) {
  Control& c = add(ControlKind::Entry, std::move(name));
  c.binding = std::move(binding);
  c.picture = std::move(picture);
  return c;
}

Control& Window::text(std::string name, Binding binding) {
  Control& c = add(ControlKind::Text, std::move(name));
  c.binding = std::move(binding);
  return c;
}

Control& Window::check(std::string name, std::string text, Binding binding, std::string on, std::string off) {
  Control& c = add(ControlKind::Check, std::move(name), std::move(text));
  c.binding = std::move(binding);
  c.trueValue = std::move(on);
  c.falseValue = std::move(off);
  return c;
}

Control& Window::option(std::string name, std::string text, Binding binding) {
  Control& c = add(ControlKind::Option, std::move(name), std::move(text));
  c.binding = std::move(binding);
  return c;
}

Control& Window::radio(Control& option, std::string name, std::string text, std::string value) {
  int parent = option.id;
  Control& c = add(ControlKind::Radio, std::move(name), std::move(text));
  c.parent = parent;
  c.choices = {std::move(value)};
  // The option gathers its radios' values in the order they are declared. Only the id of `option`
  // is used, so it must belong to this window: in another one the same id names a different
  // control.
  control(parent).choices.push_back(c.choices.front());
  return c;
}

Control& Window::dropList(std::string name, Binding binding, std::vector<std::string> choices) {
  Control& c = add(ControlKind::DropList, std::move(name));
  c.binding = std::move(binding);
  c.choices = std::move(choices);
  return c;
}

Control& Window::button(std::string name, std::string text) {
  return add(ControlKind::Button, std::move(name), std::move(text));
}

Control& Window::iconButton(std::string name, std::string icon, std::string tip) {
  // With an empty text, find() can reach this button by its name only.
  Control& c = button(std::move(name), {});
  c.icon = std::move(icon);
  c.tip = std::move(tip);
  return c;
}

Control& Window::list(std::string name, std::vector<ListColumn> columns) {
  Control& c = add(ControlKind::List, std::move(name));
  // The index is read before the model is appended: the first list gets 0. A negative index marks
  // a control that is no list, which listOf() refuses.
  c.list = static_cast<int>(lists_.size());
  lists_.emplace_back().columns = std::move(columns);
  return c;
}

Control& Window::string(std::string name, std::string text) {
  return add(ControlKind::String, std::move(name), std::move(text));
}

Control& Window::displayString(std::string name, Binding binding, std::string picture) {
  Control& c = add(ControlKind::String, std::move(name));
  c.binding = std::move(binding);
  c.picture = std::move(picture);
  return c;
}

Control& Window::messageLine(std::string name, Binding binding, std::string picture) {
  Control& c = displayString(std::move(name), std::move(binding), std::move(picture));
  c.message = true;
  return c;
}

Control& Window::image(std::string name, std::string file) {
  Control& c = add(ControlKind::Image, std::move(name));
  c.value = std::move(file);
  return c;
}

Control& Window::progress(std::string name) {
  Control& c = add(ControlKind::Progress, std::move(name));
  c.value = "0";
  return c;
}

Control& Window::group(std::string name, std::string text) {
  return add(ControlKind::Group, std::move(name), std::move(text));
}

Control& Window::sheet(std::string name) { return add(ControlKind::Sheet, std::move(name)); }

Control& Window::tab(Control& sheet, std::string name, std::string text) {
  int parent = sheet.id;
  Control& c = add(ControlKind::Tab, std::move(name), std::move(text));
  c.parent = parent;
  return c;
}

Control* Window::find(std::string_view key) {
  // The cast to const picks the other overload; without it this would call itself without end.
  return const_cast<Control*>(static_cast<const Window*>(this)->find(key));
}

const Control* Window::find(std::string_view key) const {
  Control probe;  // the key without its '&' marks, as texts are compared
  probe.text = std::string(key);
  const std::string plainKey = probe.plainText();
  // Three passes, so that an exact name anywhere wins over a name in other case, and both win over
  // a text. Within a pass the control declared first wins.
  for (const auto& c : controls_)
    if (c.name == key) return &c;
  for (const auto& c : controls_)
    if (sameControlText(c.name, key)) return &c;
  for (const auto& c : controls_)
    if (!c.text.empty() && sameControlText(c.plainText(), plainKey)) return &c;
  return nullptr;
}

Control& Window::operator[](std::string_view key) {
  if (Control* c = find(key)) return *c;
  throw std::out_of_range("no control " + std::string(key) + " on window " + title);
}

Control& Window::control(int id) {
  // Ids run from 1 to count(), one above the deque's index: id 3 is at index 2, and 0 throws.
  if (id < 1 || id > count())
    throw std::out_of_range("no control " + std::to_string(id) + " on window " + title);
  return controls_[static_cast<std::size_t>(id - 1)];
}

const Control& Window::control(int id) const { return const_cast<Window*>(this)->control(id); }

ListModel& Window::listOf(Control& c) {
  if (c.list < 0) throw std::logic_error("control " + c.name + " is not a list");
  return lists_[static_cast<std::size_t>(c.list)];
}

const ListModel& Window::listOf(const Control& c) const {
  return const_cast<Window*>(this)->listOf(const_cast<Control&>(c));
}

std::string Window::shownTick(const Control& c) {
  const std::string v = c.binding.display("");
  // A box whose ticked value is blank works the other way round: a blank variable shows it ticked.
  // Otherwise, with "Y" and "", a variable holding "Y" gives "Y" and one holding "N" gives "".
  if (clip(c.trueValue).empty()) return clip(v).empty() ? c.trueValue : c.falseValue;
  return clip(v) == clip(c.trueValue) ? c.trueValue : c.falseValue;
}

void Window::display() {
  for (auto& c : controls_) display(c);
}

void Window::display(Control& c) {
  // An unbound control keeps the value it was given, such as an image's file name.
  if (!c.binding.bound()) return;
  if (c.refused) {
    // What the operator typed stays shown while the variable still holds what it held
    // when the entry was refused; a value the window's code gave it since replaces it.
    if (c.binding.display(c.picture) == c.refusedOver) return;
    c.refused = false;
  }
  switch (c.kind) {
    case ControlKind::Check:
      c.value = shownTick(c);
      break;
    default:
      c.value = c.binding.display(c.picture);
  }
}

bool Window::update(Control& c, std::string* why) {
  // Having nothing to store counts as success. readOnly is not tested here; a caller that must
  // spare such controls tests it first, as updateAll() does.
  if (!c.binding.bound() || !c.editable()) return true;
  std::string reason;
  bool ok = true;
  if (c.kind == ControlKind::Check) {
    // Nothing clicked since shown: a field holding neither of the box's values (a blank
    // where the box writes "0") keeps what it holds.
    if (c.value == shownTick(c)) return true;
    // Whatever is not the ticked value is stored as the other one, so a box never writes a third
    // value.
    ok = c.binding.accept(c.value == c.trueValue ? c.trueValue : c.falseValue, "", &reason);
  } else {
    if (c.value == c.binding.display(c.picture)) {  // nothing typed since shown
      // Typing back what the variable holds also ends an earlier refusal.
      c.refused = false;
      return true;
    }
    ok = c.binding.accept(c.value, c.picture, &reason);
    if (ok) {
      // Must come before display(), which leaves a refused control alone while its variable shows
      // as refusedOver. If that was "5.00" and "5" is typed, the entry would go on showing "5".
      c.refused = false;
      display(c);  // shows the value as the picture writes it
    }
  }
  // `why` is written on failure only. The rejected text stays in the control, and marking it
  // refused is left to the caller.
  if (!ok && why) *why = label(c) + " " + (reason.empty() ? std::string("cannot take this value.") : reason);
  return ok;
}

std::string Window::label(const Control& c) const {
  if (!c.fieldName.empty()) return c.fieldName;
  const Control* prompt = find(c.name + ":Prompt");
  // Without a prompt named after the control, one declared directly before it serves.
  if (!prompt && c.id > 1 && control(c.id - 1).kind == ControlKind::Prompt) prompt = &control(c.id - 1);
  // A prompt "&Weight: " comes out as "Weight" once the mark, the colon and the blanks are gone.
  std::string text = prompt ? clip(prompt->plainText()) : std::string();
  while (!text.empty() && (text.back() == ':' || text.back() == ' ')) text.pop_back();
  // The own text of an entry or text control is not used as its label; other kinds, such as a tick
  // box, may be named by it.
  if (text.empty() && c.kind != ControlKind::Entry && c.kind != ControlKind::Text) text = clip(c.plainText());
  return text.empty() ? c.name : text;
}

std::string Window::shownName(const table::TableMeta& table, int field) const {
  for (const auto& c : controls_) {
    const table::TableMeta* t = c.binding.table();
    // The binding counts fields from 1 and `field` from 0, so field 0 matches number 1.
    if (!t || c.binding.fieldNo() != field + 1 || !c.editable()) continue;
    // A different TableMeta object with the same label counts as the same table.
    if (t != &table && std::string_view(t->label) != table.label) continue;
    std::string text = label(c);
    // label() falls back to the control's name, which is no prompt, so the search goes on to the
    // next control bound to the field.
    if (text != c.name) return text;
  }
  return {};
}

// A value that cannot be stored is passed over silently. WindowManager::takeEntries() therefore
// tries a refused entry by itself first, to be able to report it.
void Window::updateAll() {
  for (auto& c : controls_)
    if (!c.readOnly) update(c);
}

void Window::forgetRefused() {
  // Only the mark goes. The typed text stays in the control until display() replaces it, and an
  // update() before that would try to store it again.
  for (auto& c : controls_) c.refused = false;
}

bool Window::setValue(Control& c, std::string_view value, std::string* why) {
  // Written before the check and not taken back on failure, so that refuseEntry() in the window
  // manager finds the text as typed.
  c.value = std::string(value);
  return update(c, why);
}

void Window::readOnlyAll(bool on) {
  // Turning it off also frees editable controls that were made read-only one by one, since their
  // earlier state is not kept.
  for (auto& c : controls_)
    if (c.editable()) c.readOnly = on;
}

}  // namespace vok::ui
