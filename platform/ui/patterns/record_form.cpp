#include "platform/ui/patterns/record_form.h"

#include "platform/base/error_object.h"
#include "platform/table/field_value.h"
#include "platform/ui/message_window.h"
#include "platform/ui/patterns/field_history.h"
#include "platform/ui/refresh_notifier.h"
#include "platform/ui/request.h"
#include "platform/ui/rights.h"
#include "platform/ui/unsaved_windows.h"

namespace vok::ui {

RecordForm::RecordForm(std::string procedure, Window& window, table::RelationAccess& relation,
                       FormStyle style, std::string refreshList)
    : WindowManager(std::move(procedure), window),
      relation_(relation),
      style_(style),
      refreshList_(std::move(refreshList)) {}

std::string RecordForm::actionMessage() const {
  switch (request()) {
    case request::View:
      return "View Record";
    case request::Insert:
      return insertWords_;
    case request::Change:
      return changeWords_;
    default:
      return window().title;
  }
}

int RecordForm::init() {
  setRequest(GLOBALREQUEST);
  GLOBALREQUEST = 0;
  GLOBALRESPONSE = 0;
  if (isProtected() && request() == request::Delete && !mayWrite()) {
    showAccessRestricted(procedure());
    setResponse(response::Cancelled);
    return Level::Notify;
  }
  window().alerts.insert(historyKey());
  if (relation_.open() != Level::Benign) {
    setResponse(response::Cancelled);
    return Level::Notify;
  }
  relationOpened_ = true;
  if (request() == request::Delete) keepOpenedRow();
  if (request() == request::View) {
    setOkControl(nullptr);
  } else {
    int level = primeUpdate();
    if (level != Level::Benign) {
      kill();
      return level;
    }
  }
  if (request() != request::Insert) keepOpenedRow();
  primed_ = table::RecordCopy(access().buffer(), access().meta().recordSize);
  const std::string declaredTitle = window().title;
  window().title = actionMessage();
  window().subject = subjectOf(declaredTitle);
  useDesignAsMinimum();
  addFormToolbar();
  int level = open();
  if (request() == request::View) window().readOnlyAll();
  return level;
}

// A generic title ("View Record", "Record Will Be Changed") says nothing of the window:
// the subject names it by its declared title and the record by its first unique key
// that is not a plain number the database gives ("Client Record ACME"), a new one as new.
std::string RecordForm::subjectOf(const std::string& declaredTitle) {
  const std::string& title = window().title;
  if (title != "View Record" && title.rfind("Record Will Be", 0) != 0) return {};
  std::string subject = declaredTitle;
  while (!subject.empty() && subject.back() == ' ') subject.pop_back();
  if (request() == request::Insert) return subject;  // "Record Will Be Added" says it is new
  auto& a = access();
  const auto& meta = a.meta();
  for (const auto& key : meta.keys) {
    if (!key.unique() || key.autoNumber != 0) continue;
    std::string which;
    for (const auto& c : key.components) {
      std::string text = table::fieldText(a.buffer(), meta.fields[c.field]);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      if (text.empty()) continue;
      which += (which.empty() ? "" : " ") + text;
    }
    if (!which.empty()) return subject.empty() ? which : subject + " " + which;
    break;
  }
  return subject;
}

// The access object's position is the row as stored when it is the buffer's row (the
// caller read it through the access object); a buffer filled another way is taken as
// it stands. Either way the position becomes the form's own.
void RecordForm::keepOpenedRow() {
  auto& a = access();
  const auto& meta = a.meta();
  const int id = meta.identityKey();
  bool stored = a.hasPosition() && id >= 0;
  if (stored)
    for (const auto& c : meta.keys[id].components)
      stored = stored && table::fieldsEqual(a.savedRecord().get(), a.buffer(), meta.fields[c.field]);
  opened_ = table::RecordCopy(stored ? a.savedRecord().get() : a.buffer(), meta.recordSize);
  a.setPosition(opened_.get());
}

int RecordForm::primeUpdate() {
  switch (request()) {
    case request::Insert:
      primeFields();
      return Level::Benign;
    case request::Change:
      return Level::Benign;
    case request::Delete: {
      // Asked before the delete's work, so no row stays locked while the operator answers.
      if (relation_.file().hasPosition() &&
          access().errors()->throwMessage(Msg::ConfirmDelete) != Level::Benign) {
        setResponse(response::Cancelled);
        sendRefresh();
        return Level::Notify;
      }
      int level = guarded([&]() -> int { return relation_.deleteRecord(false); });
      setResponse(level == Level::Benign ? response::Completed : response::Cancelled);
      sendRefresh();
      return Level::Notify;  // a delete never opens the window
    }
    default:
      return Level::Benign;
  }
}

int RecordForm::kill() {
  if (relationOpened_) {
    relation_.close();
    relationOpened_ = false;
  }
  if (request() == request::View) setResponse(response::Cancelled);
  WindowManager::kill();
  GLOBALRESPONSE = static_cast<std::uint8_t>(response());
  return Level::Benign;
}

int RecordForm::takeLookUp(Control& c) {
  if (request() == request::View) return Level::Benign;
  return lookUps_.take(*this, c);
}

int RecordForm::takeAccepted(Control& c) {
  if (takeLookUp(c) != Level::Benign) return Level::Notify;
  Control* ok = okControl();
  bool isOk = (ok && c.id == ok->id) || (!ok && c.name == "OK");
  if (isOk && !acceptingAll()) {
    window().updateAll();
    fieldHistory(procedure(), access().meta()).assign(access().buffer());
    if (request() == request::View) {
      closeWindow(response::Cancelled);
      return Level::Notify;
    }
  }
  return WindowManager::takeAccepted(c);
}

bool RecordForm::changed() const {
  const auto& meta = relation_.meta();
  for (const auto& f : meta.fields)
    if (!table::fieldsEqual(primed_.get(), const_cast<RecordForm*>(this)->access().buffer(), f)) return true;
  return false;
}

int RecordForm::takeCompleted() {
  if (isProtected() && !mayWrite()) {  // no write right: nothing is written
    setResponse(response::Completed);
    closeWindow();
    return Level::Benign;
  }
  int level = save();
  sendRefresh();
  return level;
}

int RecordForm::save() {
  if (request() == request::Insert) {
    if (guarded([&]() -> int { return access().insert(); }, true) == Level::Benign) {
      closeWindow(response::Completed);
      return Level::Benign;
    }
    selectFirstField();
    return Level::Notify;
  }
  if (request() != request::Change) return Level::Notify;
  if (!changed()) {
    closeWindow(response::Cancelled);
    return Level::Benign;
  }
  for (;;) {
    switch (writeChanges()) {
      case Write::Done:
        closeWindow(response::Completed);
        return Level::Benign;
      case Write::Changed:  // shown again as it is now: the operator decides afresh
        return Level::Notify;
      case Write::Gone:
        closeWindow(response::Cancelled);
        return Level::Benign;
      case Write::Refused:
        break;
    }
    if (refused_) {  // told already: trying again would meet the same answer
      selectFirstField();
      return Level::Notify;
    }
    int code = access().errorCode();
    if (code == table::errcode::DuplicateKey || code == table::errcode::FieldRule ||
        code == table::errcode::Restricted) {
      selectFirstField();
      return Level::Notify;
    }
    unsigned answer = message(
        "An error was experienced changing this record. Do you want to try to save again?",
        "Record Update Error", Icon::Question, Button::Yes | Button::No | Button::Cancel, Button::Yes);
    if (answer == Button::Yes) continue;
    if (answer == Button::No) {
      discard();
      closeWindow(response::Cancelled);
      return Level::Benign;
    }
    selectFirstField();
    return Level::Notify;
  }
}

int RecordForm::guarded(const std::function<int()>& write, bool rowWritten) {
  refused_ = false;
  const bool after = rowWritten && afterWrite_;
  // Guarded or not, every write is a unit of work: a deadlock's victim runs again.
  int level = Level::Notify;
  bool written = false;
  const db::Outcome done = db::runWork([&](db::Work& work) {
    level = Level::Notify;
    written = false;
    if (writeGuard_ && !writeGuard_(work)) return;
    level = write();
    written = true;
    if (work.step(level == Level::Benign) && after && !afterWrite_(work)) work.step(false);
  });
  if (done) return level;
  // The write's own refusal was told by the access layer (the last try's words: those of
  // a try run again are forgotten with it). A database failure so told, whatever row it
  // met, is not asked about again: the form stays as the operator left it.
  if (written && level != Level::Benign) {
    refused_ = access().errorCode() == table::errcode::Driver;
    return level;
  }
  refused_ = true;
  // A record another user held past the lock wait is told as such, whatever step waited.
  message(db::lockWaitTimedOut(done.error) ? db::plainReason(done.error) : done.message,
          done.caption.empty() ? "Error" : done.caption, Icon::Exclamation);
  return Level::Notify;
}

void RecordForm::discard() { primed_.copyTo(access().buffer()); }

RecordForm::Write RecordForm::writeChanges() {
  if (!opened_.valid()) keepOpenedRow();
  if (guarded([&]() -> int { return relation_.updateUnchanged(opened_.get()); }, true) == Level::Benign) {
    opened_.assign(access().buffer());  // the row as stored now
    return Write::Done;
  }
  if (refused_) return Write::Refused;
  const int code = access().errorCode();
  if (code == table::errcode::Changed) {
    message(
        "This record was changed by another user. Your changes were not saved; the record will be shown "
        "again as it is now.",
        "Record Changed", Icon::Exclamation);
    if (reload()) return Write::Changed;
    if (access().errorCode() != table::errcode::NoRecord) return Write::Refused;
  } else if (code != table::errcode::NoRecord) {
    return Write::Refused;
  }
  message("This record was deleted by another user. Your changes were not saved.", "Record Deleted",
          Icon::Exclamation);
  return Write::Gone;
}

// Loads the opened row as it is stored now into the form, which starts afresh from it.
bool RecordForm::reload() {
  auto& a = access();
  table::RecordCopy now(a.meta().recordSize);
  if (a.readStored(opened_.get(), now.get()) != Level::Benign) return false;
  now.copyTo(a.buffer());
  opened_ = now;
  primed_ = now;
  a.setPosition(opened_.get());
  recordReloaded();
  reset(true);
  selectFirstField();
  return true;
}

bool RecordForm::holdsChanges() const {
  return opened() && request() != request::View && request() != request::Delete &&
         response() != response::Completed && changed();
}

int RecordForm::takeCloseEvent() {
  if (response() == response::Completed || request() == request::View) return Level::Benign;
  if (closingOverChanges()) {  // the program is shut down over them
    discard();
    setResponse(response::Cancelled);
    return Level::Benign;
  }
  window().updateAll();
  // Text the form refused is still the operator's change, though the record is not.
  if (!changed() && !refusedEntry()) {
    setResponse(response::Cancelled);
    return Level::Benign;
  }
  if (style_ == FormStyle::A) {
    if (message("Are you sure you want to cancel?", "Changes will be lost!", Icon::Question,
                Button::Yes | Button::No, Button::No) == Button::Yes) {
      discard();
      setResponse(response::Cancelled);
      return Level::Benign;
    }
    selectFirstField();
    return Level::Notify;
  }
  unsigned answer = message("Do you want to save the changes to this record?", "Save Record", Icon::Question,
                            Button::Yes | Button::No | Button::Cancel, Button::Yes);
  if (answer == Button::Yes) {
    post(EventKind::Completed);
    return Level::Notify;
  }
  if (answer == Button::No) {
    discard();
    setResponse(response::Cancelled);
    return Level::Benign;
  }
  selectFirstField();
  return Level::Notify;
}

int RecordForm::takeAlertKey(Key key, Control* focus) {
  if (key == historyKey() && focus && focus->binding.record() == access().buffer() && !focus->readOnly) {
    const auto& history = fieldHistory(procedure(), access().meta());
    const table::FieldMeta* f = focus->binding.fieldMeta();
    table::copyField(access().buffer(), *f, history.get(), *f);
    window().display(*focus);
    return Level::Notify;
  }
  return WindowManager::takeAlertKey(key, focus);
}

void RecordForm::sendRefresh() {
  if (!refreshList_.empty()) ThisNetRefresh.send(refreshList_);
}

}  // namespace vok::ui
