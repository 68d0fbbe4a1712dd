#include "platform/ui/message_window.h"

#include <vector>

#include "platform/base/current_managers.h"
#include "platform/base/error_object.h"
#include "platform/db/connection.h"
#include "platform/db/transaction_end.h"
#include "platform/ui/thread_context.h"

namespace vok::ui {

namespace {

// The messages of this thread held while its transaction is open.
thread_local std::vector<MessageRequest> heldInWork;

unsigned show(const MessageRequest& r) {
  WithOperator asking;
  return ThreadContext::current().source().message(r);
}

// A transaction has ended on this thread: once its own has, what it held is shown, unless
// it was a try that its work runs again (the next try tells what it meets). A try that is
// not run again, committed or undone for whatever reason, tells its own words once.
void showHeld() {
  if (heldInWork.empty()) return;
  const db::Connection& connection = db::Connection::forThread();
  if (connection.inTransaction()) return;  // another connection's
  std::vector<MessageRequest> held;
  held.swap(heldInWork);
  if (connection.endingTryRunsAgain()) return;
  for (const MessageRequest& r : held) (void)show(r);
}

}  // namespace

unsigned message(std::string_view text, std::string_view caption, Icon icon, unsigned buttons,
                 unsigned defaultButton) {
  MessageRequest r;
  r.caption = std::string(caption);
  r.text = std::string(text);
  r.icon = icon;
  r.buttons = buttons ? buttons : Button::Ok;
  if (!defaultButton) {  // the first button offered
    for (unsigned b = 1; b <= Button::Ignore; b <<= 1)
      if (r.buttons & b) {
        defaultButton = b;
        break;
      }
  }
  r.defaultButton = defaultButton;
  // A message waits for a person. One that only tells (OK alone), shown while the thread's
  // transaction is open, would keep the work's locks, and every road waiting for them,
  // waiting until someone answers: it is held and shown when the transaction has ended.
  const db::Connection& connection = db::Connection::forThread();
  if (r.buttons == Button::Ok && connection.inTransaction() && !connection.transactionLost()) {
    db::setTransactionEndObserver(&showHeld);
    heldInWork.push_back(std::move(r));
    return Button::Ok;
  }
  return show(r);
}

int WindowMessageSink::show(std::string_view caption, std::string_view text, Icon icon, unsigned buttons,
                            unsigned defaultButton) {
  return static_cast<int>(message(text, caption, icon, buttons, defaultButton));
}

namespace {

// A lost connection on a thread that runs windows is put to the operator once, as a
// message window; a thread without windows retries on its own.
db::LostAnswer askAboutLostConnection(const db::DbError&, bool canRepeat) {
  if (!ThreadContext::current().active()) return db::LostAnswer::Unattended;
  int level = ErrorManager::current()->throwMessage(canRepeat ? Msg::ServerUnreachable : Msg::ServerLost);
  return level == Level::Retry ? db::LostAnswer::Retry : db::LostAnswer::Cancel;
}

}  // namespace

MessageSink* installMessageWindows(ErrorManager* errors) {
  static WindowMessageSink sink;
  db::Connection::setLostConnectionPrompt(&askAboutLostConnection);
  if (errors) return errors->setSink(&sink);
  ErrorManager* current = ErrorManager::current();
  MessageSink* previous = current->setSink(&sink);
  if (ErrorManager* dictionary = &currentErrors(); dictionary != current) dictionary->setSink(&sink);
  return previous;
}

}  // namespace vok::ui
