/*
 * Maps each message id to a constant record that holds its title, text, icon, buttons, default
 * button and two levels. The records are built at compile time and messageDef only selects one, so
 * a lookup changes no state and the returned reference stays valid for the whole run. Texts are
 * returned with their % placeholders and bars untouched. A new id needs both a record and a case
 * in the switch, or the lookup throws.
 */
#include "platform/base/error_messages.h"

#include <stdexcept>

namespace vok {
namespace {

// Appears twice in each one-button record, first as the set of buttons and then as the default, so
// the default is always one of the buttons shown.
constexpr unsigned kOk = Button::Ok;

// %Message has to carry the whole range, both ends included, since the sentence has no separate
// places for them.
constexpr MessageDef kRangeError{"Range Error",
                                 "The value of %Field must be in range %Message.",
                                 Icon::Exclamation,
                                 kOk,
                                 kOk,
                                 Level::Notify,
                                 Level::Notify};
// The wording excludes the limit itself: with 100 for %Message it reads "must be lower than 100".
constexpr MessageDef kUpperLimit{"Range Error",
                                 "The value of %Field must be lower than %Message.",
                                 Icon::Exclamation,
                                 kOk,
                                 kOk,
                                 Level::Notify,
                                 Level::Notify};
// Mirror of the upper limit, and just as strict: with 0 for %Message, the text rules out 0 too.
constexpr MessageDef kLowerLimit{"Range Error",
                                 "The value of %Field must be higher than %Message.",
                                 Icon::Exclamation,
                                 kOk,
                                 kOk,
                                 Level::Notify,
                                 Level::Notify};
// %Message stands for the complete list of permitted values, already joined into one piece of
// text.
constexpr MessageDef kValueError{"Value Error",
                                 "The value of %Field must be in the list : %Message.",
                                 Icon::Exclamation,
                                 kOk,
                                 kOk,
                                 Level::Notify,
                                 Level::Notify};
// The text speaks of adding a record and names only the key, so it has no place for the file or
// the field.
constexpr MessageDef kDuplicateKey{"Duplicate Key Error",
                                   "Adding this record creates a duplicate entry for the key: %Message",
                                   Icon::Exclamation,
                                   kOk,
                                   kOk,
                                   Level::Notify,
                                   Level::Notify};
// The text tells the user that the linking fields have already been reset. This record only says
// so; the code that raises the message must have restored the values for it to be true.
constexpr MessageDef kRestrictUpdate{"Referential Integrity Update Error",
                                     "This record is referenced from the file %File. Linking field(s) have "
                                     "been restricted from change and have "
                                     "been reset to original values.",
                                     Icon::Exclamation,
                                     kOk,
                                     kOk,
                                     Level::Notify,
                                     Level::Notify};
// %File is the file that holds the references, not the one the record is being deleted from.
constexpr MessageDef kRestrictDelete{"Referential Integrity Delete Error",
                                     "This record is referenced from the file %File. This record cannot be "
                                     "deleted while these references exist.",
                                     Icon::Exclamation,
                                     kOk,
                                     kOk,
                                     Level::Notify,
                                     Level::Notify};
// The text puts its own full stop after %ErrorText, so the inserted error should come without one.
constexpr MessageDef kOpenFailed{"File Access Error",
                                 "File %File could not be opened.  Error: %ErrorText.",
                                 Icon::Error,
                                 kOk,
                                 kOk,
                                 Level::Notify,
                                 Level::Notify};
// The one record that uses Level::Retry. It ends in a question, so it offers Yes and No, with Yes
// as the default, and its two levels differ to keep the answers apart. The adjacent literals join
// into one string, which is why the break after "File: " does not show.
constexpr MessageDef kAutoIncFailed{"Auto Increment Error",
                                    "Attempts to automatically number this record have failed.|File: "
                                    "%File|Key: %Key|Error: %ErrorText.|Try Again?",
                                    Icon::Question,
                                    Button::Yes | Button::No,
                                    Button::Yes,
                                    Level::Retry,
                                    Level::Notify};
// Has no placeholders, so it can be shown without any context. It states that nothing was saved,
// so it fits only where the write was really not carried out.
constexpr MessageDef kRecordChanged{
    "Record Changed",
    "This record was changed by another user after you started editing it.|Your changes have not been saved.",
    Icon::Exclamation,
    kOk,
    kOk,
    Level::Notify,
    Level::Notify};
// The insert, update and delete failures share one layout and give only the reason; none of them
// names the file.
constexpr MessageDef kInsertFailed{
    "Record Insert Error",
    "An error was experienced during the creation of a record.|Error: %ErrorText.",
    Icon::Error,
    kOk,
    kOk,
    Level::Notify,
    Level::Notify};
constexpr MessageDef kUpdateFailed{"Record Update Error",
                                   "An error was experienced while changing a record.|Error: %ErrorText.",
                                   Icon::Error,
                                   kOk,
                                   kOk,
                                   Level::Notify,
                                   Level::Notify};
constexpr MessageDef kDeleteFailed{"Record Delete Error",
                                   "An error was experienced while deleting a record.|Error: %ErrorText.",
                                   Icon::Error,
                                   kOk,
                                   kOk,
                                   Level::Notify,
                                   Level::Notify};
// Unlike the three write failures above, this one also needs %File filled in.
constexpr MessageDef kFetchFailed{"Record Retrieval Error",
                                  "A record could not be read from the file %File.|Error: %ErrorText.",
                                  Icon::Error,
                                  kOk,
                                  kOk,
                                  Level::Notify,
                                  Level::Notify};
// %ErrorText is the failure in plain words, never the server's text.
constexpr MessageDef kDriverError{"Database Error", "%ErrorText.", Icon::Error, kOk, kOk,
                                  Level::Notify,    Level::Notify};
// A lost database connection: Retry connects again and sends the statement again.
constexpr MessageDef kServerUnreachable{
    "Database Connection", "The database server cannot be reached. Please try again.",
    Icon::Exclamation,     Button::Retry | Button::Cancel,
    Button::Retry,         Level::Notify,
    Level::Cancel};
// The same, when the statement may have reached the server: it is not sent again.
constexpr MessageDef kServerLost{"Database Connection",
                                 "The database server cannot be reached. Please try again.",
                                 Icon::Exclamation,
                                 kOk,
                                 kOk,
                                 Level::Notify,
                                 Level::Notify};
// Shares its title with the list check, so only the text tells the two apart.
constexpr MessageDef kEmptyKey{"Value Error",
                               "The value of %Field cannot be blank: it is the key of the record.",
                               Icon::Exclamation,
                               kOk,
                               kOk,
                               Level::Notify,
                               Level::Notify};
// No is the default so that an accidental Enter never deletes.
constexpr MessageDef kConfirmDelete{
    "Confirm Delete", "Are you sure you want to delete the highlighted record?",
    Icon::Question,   Button::Yes | Button::No,
    Button::No,       Level::Benign,
    Level::Cancel};

}  // namespace

// Returns a reference to a constant with static lifetime, so callers may keep it and have nothing
// to free.
const MessageDef& messageDef(Msg id) {
  // There is no default label, which lets a compiler warn when an id has no case here. The order
  // of the cases does not affect the result.
  switch (id) {
    case Msg::RangeError:
      return kRangeError;
    case Msg::UpperLimit:
      return kUpperLimit;
    case Msg::LowerLimit:
      return kLowerLimit;
    case Msg::ValueError:
      return kValueError;
    case Msg::DuplicateKey:
      return kDuplicateKey;
    case Msg::RestrictUpdate:
      return kRestrictUpdate;
    case Msg::RestrictDelete:
      return kRestrictDelete;
    case Msg::OpenFailed:
      return kOpenFailed;
    case Msg::AutoIncFailed:
      return kAutoIncFailed;
    case Msg::RecordChanged:
      return kRecordChanged;
    case Msg::InsertFailed:
      return kInsertFailed;
    case Msg::UpdateFailed:
      return kUpdateFailed;
    case Msg::DeleteFailed:
      return kDeleteFailed;
    case Msg::FetchFailed:
      return kFetchFailed;
    case Msg::DriverError:
      return kDriverError;
    case Msg::ConfirmDelete:
      return kConfirmDelete;
    // Both connection messages have the same title and text, so the user sees the difference only
    // in the buttons: Retry and Cancel for this one, Ok alone for ServerLost.
    case Msg::ServerUnreachable:
      return kServerUnreachable;
    case Msg::ServerLost:
      return kServerLost;
    case Msg::EmptyKey:
      return kEmptyKey;
  }
  // Reached only when id matches none of the cases, for example a number cast to Msg. Throwing
  // avoids running off the end of a function that must return a reference.
  throw std::invalid_argument("unknown message id");
}

}  // namespace vok
