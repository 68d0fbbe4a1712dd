#pragma once
// The parts of the job mails that every import writes alike, from the job in the
// thread's `INV` buffer. Each line is a label, the value and a line break; the labels
// are padded to one width so the values stand in a column.
#include <string>

namespace vok::integration {

// label + value + "\r\n".
std::string mailLine(const std::string& label, const std::string& value);

// "Pickup Suburb..: ", "Company Name ..: " and the address lines of the pick-up place:
// `addressLines` (2 or 3) of `FR_DET2` onward.
std::string jobMailPickup(int addressLines);
// "Service Code ..: " to "Cubic Metres...: ", with weight and volume as the caller
// writes them.
std::string jobMailGoods(const std::string& weight, const std::string& volume);
// "Delivery Suburb: ", "Company Name ..: " and `addressLines` of `TO_DET2` onward.
std::string jobMailDelivery(int addressLines);

}  // namespace vok::integration
