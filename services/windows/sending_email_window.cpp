// The unattended "Sending Email" window: it presses its own Send button when it opens,
// sends the message as `EMAIL_SEND_AUTO` does (failures go to the mail log, and are shown
// only once after `GLO.FIRSTTIME` was set to 1) and closes itself.
#include <string>

#include "platform/ui/request.h"
#include "platform/ui/window_manager.h"
#include "services/mail/email_send.h"
#include "services/windows/email_windows.h"

namespace vok::windows {

namespace {

using namespace vok::ui;

class SendingEmailWindow : public WindowManager {
 public:
  SendingEmailWindow(Window& w, Control& send, std::function<mail::SendResult()> sendNow)
      : WindowManager("Email_Send_Auto", w), send_(send), sendNow_(std::move(sendNow)) {}
  const mail::SendResult& result() const { return result_; }

 protected:
  int open() override {
    int level = WindowManager::open();
    Event press;
    press.kind = EventKind::Accepted;
    press.control = send_.id;
    post(std::move(press));
    return level;
  }
  int takeAccepted(Control& c) override {
    if (c.id != send_.id) return WindowManager::takeAccepted(c);
    result_ = sendNow_();
    closeWindow(result_.sent ? response::Completed : response::Cancelled);
    return Level::Benign;
  }

 private:
  Control& send_;
  std::function<mail::SendResult()> sendNow_;
  mail::SendResult result_;
};

}  // namespace

mail::SendResult Email_Send_Auto(std::string_view server, std::string_view port, std::string_view from,
                                 std::string_view to, std::string_view subject, std::string_view cc,
                                 std::string_view bcc, std::string_view attachments,
                                 std::string_view messageText) {
  Window w("Sending Email", {0, 0, 120, 40});
  Control& send = w.button("Send", "&Send");
  send.tip = "Send Email Now";
  SendingEmailWindow window(w, send, [&] {
    return EMAIL_SEND_AUTO(server, port, from, to, subject, cc, bcc, attachments, messageText);
  });
  window.run();
  return window.result();
}

}  // namespace vok::windows
