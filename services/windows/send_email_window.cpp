// The "Send Email" window. The message goes out on a worker thread, so that the window
// stays responsive and can ask before it closes while a message is still on its way;
// the worker posts its outcome back to the window's thread.
#include <memory>
#include <mutex>
#include <thread>

#include "dictionary/library/glo.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/request.h"
#include "platform/ui/thread_context.h"
#include "platform/ui/window_manager.h"
#include "services/mail/attachment_list.h"
#include "services/mail/email_send.h"
#include "services/mail/smtp_sender.h"
#include "services/windows/email_windows.h"

namespace vok::windows {

namespace {

using namespace vok::ui;

constexpr int kMessageDone = 0x4d41;  // posted by the worker when its message is done

// The window's own copies of the e-mail block.
struct Fields {
  // The entries are bound to these members, so typing changes them and not GLO.
  std::string server, from, to, cc, bcc, subject, attachments, text;
  std::uint16_t port = 25;
};

// What the worker shares with the window: its outcome, and whether the window is
// still there to be told.
struct Delivery {
  // Guards the two members below. The worker stores its outcome and looks at abandoned under one
  // lock, so kill() either sets the flag first and no event is posted, or finds the event already
  // posted.
  std::mutex mutex;
  bool abandoned = false;
  mail::SendResult result;
};

// A set delivery_ means that a send is under way: until delivered() clears it, another send is
// refused, closing asks first and kMessageDone is accepted. The worker uses its own copy of the
// message and the shared Delivery, not the window's members.
class SendEmailWindow : public WindowManager {
 public:
  SendEmailWindow(Window& w, Fields& f, Control& send, Control& close, Control& attach)
      : WindowManager("Email_Send", w), fields_(f), send_(send), close_(close), attach_(attach) {}

  const mail::SendResult& last() const { return last_; }
  bool sentAny() const { return sentAny_; }

 protected:
  int takeAccepted(Control& c) override {
    if (c.id == send_.id) return send();
    // Posting the event, rather than ending the window here, leaves the question about a running
    // send to takeCloseEvent().
    if (c.id == close_.id) {
      post(EventKind::CloseWindow);
      return Level::Benign;
    }
    if (c.id == attach_.id) return attach();
    return WindowManager::takeAccepted(c);
  }

  int takeWindowEvent(const Event& e) override {
    if (e.kind == EventKind::Posted && e.code == kMessageDone && delivery_) return delivered();
    return WindowManager::takeWindowEvent(e);
  }

  // Benign lets the close go on, Notify keeps the window open.
  int takeCloseEvent() override {
    if (!delivery_) return Level::Benign;
    unsigned answer = message("The email is still being sent.|Are you sure you want to quit?",
                              "Email Sending", Icon::Question, Button::Yes | Button::No, Button::No);
    return answer == Button::Yes ? Level::Benign : Level::Notify;
  }

  int kill() override {
    if (delivery_) {
      // The lock ends with this block, before the join: the worker needs the same mutex to store
      // its result, so holding it while joining would deadlock.
      std::lock_guard lock(delivery_->mutex);
      delivery_->abandoned = true;  // nobody is left to take the outcome
    }
    // Waits until sendMessage() returns, so closing can take as long as the send. Destroying a
    // std::thread that is still joinable would end the program.
    if (worker_.joinable()) worker_.join();
    setResponse(sentAny_ ? response::Completed : response::Cancelled);
    return WindowManager::kill();
  }

 private:
  int send() {
    if (delivery_) return Level::Notify;  // one message at a time
    if (!takeEntries()) return Level::Notify;
    // Built on the window's thread, after takeEntries() has brought in what was typed, so the
    // worker never reads fields_.
    mail::MailMessage m =
        mail::windowFields(fields_.server, fields_.port, fields_.from, fields_.to, fields_.cc, fields_.bcc,
                           fields_.subject, fields_.attachments, fields_.text);
    m.heloDomain = GLO.DOMAINNAME.clip();
    // delivered() has already joined an earlier worker, so this is a guard: assigning over a
    // joinable std::thread ends the program.
    if (worker_.joinable()) worker_.join();
    delivery_ = std::make_shared<Delivery>();
    window().disable(send_, "The message is being sent.");
    // Taken outside the lambda, where the call would run on the worker's thread instead.
    int thread = currentThreadNo();
    worker_ = std::thread([d = delivery_, m = std::move(m), thread] {
      mail::SendResult r = mail::sendMessage(m);
      std::lock_guard lock(d->mutex);
      d->result = std::move(r);
      if (d->abandoned) return;
      Event e;
      e.kind = EventKind::Posted;
      e.code = kMessageDone;
      postEvent(thread, std::move(e));
    });
    return Level::Benign;
  }

  int delivered() {
    // The worker posts while it still holds the lock, so it may not have ended yet. After the join
    // nothing else writes the result, and it can be read without the mutex.
    worker_.join();
    last_ = delivery_->result;
    // Cleared before the message boxes below, so that the send counts as over while they are open.
    delivery_.reset();
    window().enable(send_);
    if (last_.sent) {
      // Stays true when a later message fails: after one success and one failure the window
      // responds Completed, while last() holds the failure.
      sentAny_ = true;
      message("Email(s) Sent Successfully", "Email Sending", Icon::Information);
    } else {
      message("Email(s) Failed to Send||" + mail::describeFailure(last_), "Email Sending", Icon::Exclamation);
    }
    return Level::Benign;
  }

  int attach() {
    FileDialogRequest r;
    r.title = "Choose File to Attach";
    r.filter =
        "All Files|*.*|Images (*.jpg; *.gif; *.png)|*.jpg;*.gif;*.png|Text (*.txt)|*.txt|Zip (*.zip)|*.zip";
    if (auto chosen = askFile(r)) {
      // Replaces whatever the entry held; a cancelled dialog leaves it as it was.
      fields_.attachments = mail::attachmentField(*chosen);
      window().display();
    }
    return Level::Benign;
  }

  // The fields and controls belong to Email_Send(), which declares them before the window so that
  // they outlive it.
  Fields& fields_;
  Control& send_;
  Control& close_;
  Control& attach_;
  std::shared_ptr<Delivery> delivery_;
  std::thread worker_;
  mail::SendResult last_;
  bool sentAny_ = false;
};

Control& labelled(Window& w, const std::string& name, const std::string& prompt, Binding binding,
                  const std::string& picture) {
  return ui::CriteriaFields(w).entry({name + "Prompt", prompt, name, std::move(binding), picture});
}

}  // namespace

// Returns the outcome of the last message delivered, or a default SendResult if there was none.
mail::SendResult Email_Send() {
  Fields f;
  f.server = GLO.EMAILSERVER.clip();
  f.port = GLO.EMAILPORT;
  f.from = GLO.EMAILFROM.clip();
  f.to = GLO.EMAILTO.clip();
  f.cc = GLO.EMAILCC.clip();
  f.bcc = GLO.EMAILBCC.clip();
  f.subject = GLO.EMAILSUBJECT.clip();
  f.attachments = GLO.EMAILFILELIST.clip();
  f.text = GLO.EMAILMESSAGETEXT.clip();

  Window w("Send Email", {0, 0, 360, 260});
  Control& server = labelled(w, "Server", "Server:", Binding::local(f.server), "@s80");
  labelled(w, "Port", "Port (25):", Binding::local(f.port), "");
  labelled(w, "From", "From:", Binding::local(f.from), "@s252");
  labelled(w, "To", "To:", Binding::local(f.to), "@s1024");
  labelled(w, "Subject", "Subject:", Binding::local(f.subject), "@s252");
  labelled(w, "CC", "CC:", Binding::local(f.cc), "@s1024");
  labelled(w, "BCC", "BCC:", Binding::local(f.bcc), "@s1024");
  labelled(w, "Attach", "Attach:", Binding::local(f.attachments), "@s8192");
  Control& attach = w.button("ChooseAttachments", "...");
  w.text("MessageText", Binding::local(f.text));
  w.string("AddressHint", "Addresses: Name <name@domain>, entries separated by commas");
  Control& send = w.button("Send", "&Send");
  send.tip = "Send Email Now";
  Control& close = w.button("Close", "Close");
  close.tip = "Close this window";

  SendEmailWindow window(w, f, send, close, attach);
  window.setFirstField(&server);
  window.run();
  return window.last();
}

}  // namespace vok::windows
