/*
 * Keeps the error details of each thread and turns a catalogue message into an answer for the
 * caller. The throw methods store any macro value they are given and pass on to show, which fills
 * the text through substitute, hands it to the sink and maps the pressed button to a level. The
 * details live in thread-local storage and need no lock, while the current manager and each
 * manager's sink are pointers shared between threads and therefore atomic. Details must be set
 * before the throw call, on the same thread, because the text is built from them at that moment.
 */
#include "platform/base/error_object.h"

#include <array>
#include <atomic>
#include <utility>

#include "platform/base/internal/digits.h"

namespace vok {
namespace {

struct ThreadErrors {
  std::string field, message, file, key, errorText, fileError, fileErrorCode;
  int errorCode = 0;
};

thread_local ThreadErrors errors;
thread_local std::string procedureRunning;  // outlives clear(): it is not an error

// Null stands for the built-in manager, so current() can fall back without anything having been
// registered.
std::atomic<ErrorManager*> currentManager{nullptr};

// Built on first use, so code that runs during static initialisation can already ask for it.
ErrorManager& defaultManager() {
  static ErrorManager manager;
  return manager;
}

StderrMessageSink& defaultSink() {
  static StderrMessageSink sink;
  return sink;
}

}  // namespace

ErrorManager* ErrorManager::current() {
  ErrorManager* manager = currentManager.load(std::memory_order_acquire);
  return manager ? manager : &defaultManager();
}

ErrorManager* ErrorManager::setCurrent(ErrorManager* manager) {
  return currentManager.exchange(manager, std::memory_order_acq_rel);
}

void ErrorManager::setField(std::string_view text) { errors.field = text; }
std::string ErrorManager::field() const { return errors.field; }
void ErrorManager::setMessage(std::string_view text) { errors.message = text; }
std::string ErrorManager::message() const { return errors.message; }
void ErrorManager::setFile(std::string_view text) { errors.file = text; }
std::string ErrorManager::file() const { return errors.file; }
void ErrorManager::setKey(std::string_view text) { errors.key = text; }
std::string ErrorManager::key() const { return errors.key; }
void ErrorManager::setErrorText(std::string_view text) { errors.errorText = text; }
std::string ErrorManager::errorText() const { return errors.errorText; }
void ErrorManager::setErrorCode(int code) { errors.errorCode = code; }
int ErrorManager::errorCode() const { return errors.errorCode; }
void ErrorManager::setFileError(std::string_view text) { errors.fileError = text; }
std::string ErrorManager::fileError() const { return errors.fileError; }
void ErrorManager::setFileErrorCode(std::string_view code) { errors.fileErrorCode = code; }
std::string ErrorManager::fileErrorCode() const { return errors.fileErrorCode; }
void ErrorManager::clear() { errors = ThreadErrors(); }

std::string ErrorManager::setProcedureName(std::string_view name) {
  return std::exchange(procedureRunning, std::string(name));
}
std::string ErrorManager::procedureName() const { return procedureRunning; }

// Makes a single pass over the template and never rescans what it inserts: a field value that
// itself contains "%File" comes out literally.
std::string ErrorManager::substitute(std::string_view tmpl) const {
  // Longer names first where one is the start of another (%FileErrorCode,
  // %FileError, %File).
  const std::array<std::pair<std::string_view, std::string>, 8> macros = {{
      {"%FileErrorCode", errors.fileErrorCode},
      {"%FileError", errors.fileError},
      {"%File", errors.file},
      {"%ErrorCode", std::to_string(errors.errorCode)},
      {"%ErrorText", errors.errorText},
      {"%Field", errors.field},
      {"%Message", errors.message},
      {"%Key", errors.key},
  }};
  std::string out;
  std::size_t i = 0;
  while (i < tmpl.size()) {
    bool replaced = false;
    if (tmpl[i] == '%') {
      for (const auto& [name, value] : macros) {
        // Near the end substr yields fewer characters than the name has, so a macro cut short
        // there does not match and is copied as plain text.
        if (internal::equalsNoCase(tmpl.substr(i, name.size()), name)) {
          out += value;
          i += name.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += tmpl[i++];
  }
  return out;
}

std::string ErrorManager::title(Msg id) const { return std::string(messageDef(id).title); }

std::string ErrorManager::text(Msg id) const { return substitute(messageDef(id).text); }

MessageSink* ErrorManager::setSink(MessageSink* sink) {
  return sink_.exchange(sink, std::memory_order_acq_rel);
}

MessageSink& ErrorManager::sink() const {
  MessageSink* sink = sink_.load(std::memory_order_acquire);
  return sink ? *sink : defaultSink();
}

int ErrorManager::throwMessage(Msg id) { return show(id); }

// The text stays in the thread's state after the message is shown, so a later message using
// %Message sees it until it is overwritten or cleared.
int ErrorManager::throwMessage(Msg id, std::string_view message) {
  setMessage(message);
  return show(id);
}

int ErrorManager::throwFile(Msg id, std::string_view file) {
  setFile(file);
  return show(id);
}

// All the throw methods end here, so one override catches every message they raise.
int ErrorManager::show(Msg id) {
  const MessageDef& def = messageDef(id);
  const int answer = sink().show(def.title, text(id), def.icon, def.buttons, def.defaultButton);
  // An answer counts only if the message offered that button. ConfirmDelete offers Yes and No, so
  // a sink that returns Retry for it falls through to onOther, which is Cancel (4).
  if (answer == static_cast<int>(Button::Retry) && (def.buttons & Button::Retry) != 0) return Level::Retry;
  return answer == static_cast<int>(Button::Yes) && (def.buttons & Button::Yes) != 0 ? def.onYes
                                                                                     : def.onOther;
}

}  // namespace vok
