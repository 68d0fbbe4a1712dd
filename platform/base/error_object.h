#pragma once
// The error manager: what went wrong on this thread, and telling the user.
//
// Error state (%Field, %Message, %File, %Key, %ErrorText, %ErrorCode,
// %FileError, %FileErrorCode) belongs to the calling thread: a request
// served on one thread never sees another's. It is shared by every manager
// object, the way the runtime's error code belongs to the thread.
//
// Messages come from the catalogue in error_messages.h. throwMessage fills
// the %-macros into the standard text and shows it through the MessageSink
// (stderr by default; the window runtime plugs in a message box), then
// answers with a Level for the caller (error_messages.h):
//   messages with only Ok            -> Level::Notify (5): told, refused
//   AutoIncFailed ("Try Again?")     -> Level::Retry (1) on Yes, else Notify
//   ConfirmDelete                    -> Level::Benign (0) on Yes, else
//                                       Level::Cancel (4); No is the default
//
// ErrorManager::current() is the process-wide manager the access layer
// uses, never null; setCurrent() replaces it (e.g. with a subclass) and
// nullptr restores the library's default.

#include <atomic>
#include <string>
#include <string_view>

#include "platform/base/error_messages.h"
#include "platform/base/message_sink.h"

namespace vok {

class ErrorManager {
 public:
  ErrorManager() = default;
  virtual ~ErrorManager() = default;
  ErrorManager(const ErrorManager&) = delete;
  ErrorManager& operator=(const ErrorManager&) = delete;

  static ErrorManager* current();
  // Not owned. Returns the previous setting (nullptr when it was the
  // default), so a caller can put it back.
  static ErrorManager* setCurrent(ErrorManager* manager);

  // The calling thread's error state.
  void setField(std::string_view text);
  std::string field() const;
  void setMessage(std::string_view text);
  std::string message() const;
  void setFile(std::string_view text);
  std::string file() const;
  void setKey(std::string_view text);
  std::string key() const;
  void setErrorText(std::string_view text);
  std::string errorText() const;
  void setErrorCode(int code);
  int errorCode() const;
  void setFileError(std::string_view text);  // the driver's or server's own message
  std::string fileError() const;
  void setFileErrorCode(std::string_view code);  // e.g. an SQLSTATE
  std::string fileErrorCode() const;
  void clear();  // resets all of the calling thread's state

  // The procedure running on this thread (a window's procedure while it runs). Returns
  // the name it replaces, for the caller to put back when it ends.
  std::string setProcedureName(std::string_view name);
  std::string procedureName() const;

  // Replaces the %-macros (names ignore case); other '%' text is kept.
  std::string substitute(std::string_view tmpl) const;
  std::string title(Msg id) const;
  std::string text(Msg id) const;  // substituted

  // Not owned: the sink must outlive its use. nullptr = stderr. Returns
  // the previous setting (nullptr when it was the default).
  MessageSink* setSink(MessageSink* sink);
  MessageSink& sink() const;

  int throwMessage(Msg id);
  int throwMessage(Msg id, std::string_view message);  // sets %Message first
  int throwFile(Msg id, std::string_view file);        // sets %File first

 protected:
  // Shows a message and maps the answer to a Level; override to log,
  // translate or answer differently.
  virtual int show(Msg id);

 private:
  std::atomic<MessageSink*> sink_{nullptr};
};

}  // namespace vok
