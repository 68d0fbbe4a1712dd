#pragma once
// The messages a server builds for the rows of the device out-queue (MDTXOUT): the job
// message in its line, bar and positional forms, cancel, text, System, Logon, DeleteData,
// the resend requests and CheckUpdate. A builder reads what it needs (the job, its
// client and legs, the branch's time offset, the day's log) and answers with the text
// and the status text the row is marked with; an empty text means nothing is sent and
// the row keeps waiting.
#include <cstdint>
#include <string>

#include "devices/messages/device_message.h"
#include "platform/base/date_time.h"
#include "platform/base/decimal.h"

namespace vok::devices {

// The queue row as the builders read it.
struct QueueRow {
  std::uint32_t recId = 0;
  std::string type;  // MSG_TYPE without trailing blanks
  std::int16_t driver = 0;
  std::uint32_t jobNo = 0;
  Date jobDate;
  std::string mdtId;
  std::string sentBy;
  std::string data;
  std::string status;  // MSG_STATUS
  std::uint8_t retryCount = 0;
};

// The driver's current record as far as messages need it (found false: none).
struct DriverInfo {
  bool found = false;
  std::string branch;
  std::string mdtType;
  std::string mdtId;
};

struct BuiltMessage {
  std::string text;
  std::string statusText;
  bool deleteAfter = false;  // DeleteData: the row goes once delivered
};

// Builds the message of `row` for `variant`; `pdaVersion` is the version of today's log
// (CheckUpdate only). For tarnCon the text is complete with its envelope.
BuiltMessage buildMessage(Variant variant, const QueueRow& row, const DriverInfo& driver,
                          const std::string& pdaVersion = {});

// The stop number of a job's extra leg in every form, sent and read back alike: the
// leg's own POSITION (3 and up; 1 is the pick-up, 2 the delivery).
inline int legStopNumber(int position) { return position; }

// Time formats of the messages.
std::string shortTime(Time t);       // hh:mm
std::string shortTimeBlank(Time t);  // h:mm in 5 characters, empty when not set
std::string barTime(Time t);         // h:mm:ss in 8 characters
std::string decimalText(const Decimal& d, int places);

}  // namespace vok::devices
