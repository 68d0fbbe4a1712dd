// The "Select Email Address" window of a client's contacts and recipients.
#include <string>

#include "dictionary/library/glo.h"
#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"
#include "services/mail/client_addresses.h"
#include "services/windows/email_windows.h"

namespace {

using namespace vok::ui;
namespace Level = vok::Level;

// The Select button and a double click on the list both end in choose(), which leaves the chosen
// address in GLO.ANYSTRING and closes with Completed. The selected row number indexes choices_
// directly, so the list rows must stand in the same order as choices.
class AddressWindow : public WindowManager {
 public:
  AddressWindow(Window& w, Control& list, Control& select, std::vector<vok::mail::EmailChoice> choices)
      : WindowManager("SelectClientEmailAddress", w),
        list_(list),
        select_(select),
        choices_(std::move(choices)) {}

 protected:
  int takeAccepted(Control& c) override {
    if (c.id == select_.id) return choose();
    return WindowManager::takeAccepted(c);
  }
  int takeAlertKey(Key key, Control* focus) override {
    // focus may be null, so it is tested before its id is read; a double click outside the list
    // goes to the base class.
    if (key == Key::MouseLeft2 && focus && focus->id == list_.id) return choose();
    return WindowManager::takeAlertKey(key, focus);
  }

 private:
  int choose() {
    const ListModel& m = window().listOf(list_);
    // An empty list has selected -1, so this test also keeps the index below from going out of
    // range; the window stays open.
    if (!m.hasSelection()) return Level::Notify;
    GLO.ANYSTRING = choices_[static_cast<std::size_t>(m.selected)].address;
    closeWindow(response::Completed);
    return Level::Benign;
  }

  Control& list_;
  Control& select_;
  std::vector<vok::mail::EmailChoice> choices_;
};

}  // namespace

void SELECTCLIENTEMAILADDRESS(std::string_view clientCode) {
  GLO.ANYSTRING.clear();
  auto choices = vok::mail::clientEmailChoices(clientCode);
  Window w("Select Email Address", {0, 0, 300, 150});
  Control& list = w.list("List", {{"Name", 120, 'L', false}, {"Email Address", 170, 'L', false}});
  ListModel& m = w.listOf(list);
  // The rows must be built before choices is moved into the window below.
  for (const auto& c : choices) m.rows.push_back(ListRow{{{c.name}, {c.address}}});
  m.selected = m.rows.empty() ? -1 : 0;
  m.changed();
  Control& select = w.button("Select", "&Select");
  select.isDefault = true;
  Control& cancel = w.button("Cancel", "Cancel");
  for (Key k : {Key::Enter, Key::Esc, Key::MouseLeft2}) w.alerts.insert(k);

  AddressWindow window(w, list, select, std::move(choices));
  window.setCancelControl(&cancel);
  window.run();
  // Any outcome but Completed leaves the address blank.
  if (GLOBALRESPONSE != response::Completed) GLO.ANYSTRING.clear();
}
