#pragma once
// The catalogue of messages the record-handling classes raise, with their
// standard wording. Texts use the error manager's %-macros (%Field,
// %Message, %File, %Key, %ErrorText, ...) and '|' for line breaks.

#include <string_view>

#include "platform/base/level.h"
#include "platform/base/message_sink.h"

namespace vok {

enum class Msg {
  RangeError,      // value outside a range; %Message holds the range
  UpperLimit,      // value above a limit; %Message holds the limit
  LowerLimit,      // value below a limit; %Message holds the limit
  ValueError,      // value not in a list; %Message holds the list
  DuplicateKey,    // insert or update would duplicate a unique key
  RestrictUpdate,  // linked records forbid changing the key fields
  RestrictDelete,  // linked records forbid deleting
  OpenFailed,      // a table could not be opened
  AutoIncFailed,   // numbering a new record failed; asks Try Again?
  RecordChanged,   // another user changed the record being edited
  InsertFailed,
  UpdateFailed,
  DeleteFailed,
  FetchFailed,
  DriverError,        // the database refused an operation; %ErrorText says why
  ConfirmDelete,      // asks before deleting a record (Yes / No)
  ServerUnreachable,  // the connection was lost; Retry / Cancel (Retry answers Level::Retry)
  ServerLost,         // the connection was lost with a statement that is not sent again
  EmptyKey,           // a record's key fields are all blank; %Field names the first
};

struct MessageDef {
  std::string_view title;
  std::string_view text;
  Icon icon;
  unsigned buttons;
  unsigned defaultButton;
  int onYes;    // level when the answer is Button::Yes
  int onOther;  // level for any other answer (Ok, No, ...)
};

const MessageDef& messageDef(Msg id);

}  // namespace vok
