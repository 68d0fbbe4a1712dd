#pragma once
// The texts the notification service writes for a delivered job: the partner's status
// message (formats "WZAIR" and "DOVER"), the delivery network's one comma-separated line
// ("BRQ"), and the names of the files they and the delivery PDF ("PDF") go into.
#include <cstdint>
#include <string>

#include "dictionary/tables/inv.h"
#include "platform/base/date_time.h"

namespace vok::integration {

// The file name of a rule's output ("" for a format that writes none): action + "_" +
// yyyymmddhhmmss + "_" + job + ".csv" / ".pdf", or parameters + "_" + yyyymmddhhmmss +
// ".xml", made one name in the folder whatever the rule's parameters hold (separators
// and control characters become "_", so are leading dots). The caller makes it unique in
// its folder.
std::string notificationFileName(const std::string& format, const std::string& action,
                                 const std::string& params, std::uint32_t jobNo, Date today, Time now);

// "DOVER" reshapes the order number (ABC12345 -> ABCS123459); "WZAIR" keeps it.
std::string communicationReference(const std::string& format, const std::string& orderNo);

// The `ShipmentStatusExt` document, lines ending CR LF. It is UTF-8 as it declares, and
// every value is escaped.
std::string deliveryStatusXml(const std::string& format, const std::string& params,
                              const dict::INV_Record& job, Date today, Time now);

// The delivery line with its CR LF; a double quote inside a quoted value is doubled.
std::string deliveryLine(const std::string& params, const dict::INV_Record& job);

}  // namespace vok::integration
