#pragma once
// Device messages: key=value pairs, joined by line feeds (the line form of msglane) or by
// "|" (the bar form of QuilloCon and tarnCon). Outgoing values are cleaned so that no
// value, however it was typed, can add a pair of its own: the form's separator never
// survives inside a value. Incoming messages are read into one fixed set of values.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/date_time.h"

namespace vok::devices {

enum class Variant { Msglane, Quillo, Tarn };

// How a value travels: in the line form, in the bar form, or in the bar form inside the
// fleet system's comma-separated envelope (where a comma would split the envelope).
enum class Form { Line, Bar, Socket };

Form formOf(Variant v);

// A value as it may stand in a message of `form`. Line form: a carriage return (or CR
// LF) becomes "<BR>", a bare line feed is dropped. Bar form: "|" becomes "/", line
// breaks a blank. Socket: as the bar form, and "," becomes ";", a line feed "~", a
// carriage return a blank.
std::string cleanValue(std::string_view value, Form form);

class OutgoingMessage {
 public:
  explicit OutgoingMessage(Form form) : form_(form) {}
  // Appends key=value; trailing blanks are removed from the value.
  OutgoingMessage& add(std::string_view key, std::string_view value);
  const std::string& text() const { return text_; }
  Form form() const { return form_; }

 private:
  Form form_;
  std::string text_;
};

// The values read from one incoming message.
struct DeviceValues {
  std::string msgType, uid, jobId, msgId, date, time, pod, recvInfo, version, fileType, fileExt, status, msg;
  int atPos = 0;
  bool hasMsg = false;
  std::string content;  // after the first "Content=" (or the MSG value when there is one)
};

// Reads `text` as `variant` reads it: the content first, then at most nine pairs, keys
// matched without regard to case, values cut to their widths and upper-cased where the
// variant keeps them so.
DeviceValues parseDeviceMessage(std::string_view text, Variant variant);

// The longest message a variant takes in (the content width): longer ones are refused.
std::size_t contentWidth(Variant v);

// A number sent by a device, taken only when it is plain digits that fit: job numbers,
// message ids, driver codes. Anything else (blanks, signs, "1 OR 1=1") is refused.
bool digitsValue(std::string_view text, std::uint64_t max, std::uint64_t& out);

// The time as hh:mm:ss and the date as yyyy-mm-dd, as messages and statements write them.
std::string hms(Time t);
std::string ymd(Date d);
Time wholeSeconds(Time t);

}  // namespace vok::devices
