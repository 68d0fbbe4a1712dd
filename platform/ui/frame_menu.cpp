/*
 * Keeps a frame's menu as a flat list in which each item names its holder by id, and turns a
 * choice into an event and back. An id is the item's position plus one, so items must stay where
 * they were added: byId() indexes by it, and shown() and usable() climb from item to holder
 * through it. menuCommand() writes the id into a posted event, and commandItem() reads it back.
 */
#include "platform/ui/frame_menu.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>

#include "platform/base/same_text.h"
#include "platform/ui/scripted_event_source.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/window.h"

namespace vok::ui {

namespace {

bool sameText(std::string_view a, std::string_view b) { return sameTextIgnoringCase(a, b); }

}  // namespace

std::string MenuItem::plainText() const {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      // A doubled mark stands for a real '&', a single one is dropped: "&Save && E&xit" gives
      // "Save & Exit".
      if (i + 1 < text.size() && text[i + 1] == '&') out += text[++i];
      continue;
    }
    out += text[i];
  }
  return out;
}

MenuItem& FrameMenu::add(MenuItem item) {
  item.id = static_cast<int>(items_.size()) + 1;
  std::string base = item.name;
  auto taken = [this](const std::string& name) {
    return std::any_of(items_.begin(), items_.end(), [&](const MenuItem& m) { return m.name == name; });
  };
  // Keeps names unique so that a lookup by name has one answer: a second "Print" becomes
  // "Print#2", a third "Print#3".
  for (int n = 2; taken(item.name); ++n) item.name = base + "#" + std::to_string(n);
  items_.push_back(std::move(item));
  // A deque's push_back moves no element, so references returned for earlier items stay valid.
  return items_.back();
}

MenuItem& FrameMenu::addMenu(std::string text, int parent, std::string message) {
  MenuItem m;
  m.kind = MenuKind::Menu;
  m.text = std::move(text);
  m.name = m.plainText();
  m.parent = parent;
  m.message = std::move(message);
  m.runOn = RunOn::Standard;
  return add(std::move(m));
}

MenuItem& FrameMenu::addItem(int menu, std::string text, std::string procedure, RunOn runOn) {
  MenuItem m;
  m.kind = MenuKind::Item;
  m.text = std::move(text);
  m.procedure = std::move(procedure);
  m.name = m.procedure.empty() ? m.plainText() : m.procedure;
  m.parent = menu;
  m.runOn = runOn;
  return add(std::move(m));
}

MenuItem& FrameMenu::addSeparator(int menu) {
  MenuItem m;
  m.kind = MenuKind::Separator;
  m.name = "Separator";
  m.parent = menu;
  m.runOn = RunOn::Standard;
  return add(std::move(m));
}

MenuItem& FrameMenu::addButton(std::string tip, std::string icon, std::string procedure) {
  MenuItem m;
  m.kind = MenuKind::ToolButton;
  m.text = std::move(tip);
  m.icon = std::move(icon);
  m.procedure = std::move(procedure);
  m.name = "Button:" + (m.text.empty() ? m.icon : m.plainText());
  return add(std::move(m));
}

const MenuItem* FrameMenu::find(std::string_view key) const {
  for (const auto& m : items_)
    if (m.name == key) return &m;
  // The key goes through the same mark stripping as the items' texts, so "&OK" and "ok" find the
  // same item.
  MenuItem probe;
  probe.text = std::string(key);
  std::string plain = probe.plainText();
  const MenuItem* any = nullptr;
  for (const auto& m : items_) {
    if (m.kind == MenuKind::Separator || !sameText(m.plainText(), plain)) continue;
    if (shown(m)) return &m;
    // Remembers the first hidden match, returned only when no shown item matches.
    if (!any) any = &m;
  }
  return any;
}

MenuItem* FrameMenu::find(std::string_view key) {
  return const_cast<MenuItem*>(static_cast<const FrameMenu*>(this)->find(key));
}

const MenuItem* FrameMenu::byId(int id) const {
  if (id < 1 || id > static_cast<int>(items_.size())) return nullptr;
  return &items_[static_cast<std::size_t>(id - 1)];
}

MenuItem* FrameMenu::byId(int id) {
  return const_cast<MenuItem*>(static_cast<const FrameMenu*>(this)->byId(id));
}

bool FrameMenu::shown(const MenuItem& item) const {
  // Parent 0 makes byId() return null, which ends the climb; parents must therefore never form a
  // loop.
  for (const MenuItem* m = &item; m; m = byId(m->parent))
    if (m->hidden) return false;
  return true;
}

bool FrameMenu::usable(const MenuItem& item) const {
  for (const MenuItem* m = &item; m; m = byId(m->parent))
    if (m->hidden || m->disabled) return false;
  return true;
}

Event menuCommand(const MenuItem& item) {
  Event e;
  e.kind = EventKind::Posted;
  e.code = kMenuCommand;
  e.text = std::to_string(item.id);
  return e;
}

MenuItem* commandItem(FrameMenu& menu, const Event& e) {
  if (e.kind != EventKind::Posted || e.code != kMenuCommand) return nullptr;
  int id = 0;
  for (char ch : e.text) {
    // The bound is tested before each digit is added, so id cannot pass 10000009 and the int never
    // overflows. Empty text leaves id 0, which byId() answers with null.
    if (ch < '0' || ch > '9' || id > 1000000) return nullptr;
    id = id * 10 + (ch - '0');
  }
  return menu.byId(id);
}

ScriptedEventSource& chooseMenu(ScriptedEventSource& script, std::string nameOrText) {
  // The menu is searched when the step runs, so it sees the names and hidden states of that
  // moment.
  script.check([nameOrText](Window& w) {
    if (const MenuItem* item = w.menu.find(nameOrText)) postEvent(currentThreadNo(), menuCommand(*item));
  });
  // The posted command is taken before the script's next step.
  return script.waitPosted(std::chrono::milliseconds(1000));
}

}  // namespace vok::ui
