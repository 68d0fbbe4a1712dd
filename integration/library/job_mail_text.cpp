#include "integration/library/job_mail_text.h"

#include "dictionary/tables/inv.h"
#include "integration/library/field_values.h"
#include "integration/library/log_writer.h"

namespace vok::integration {

namespace {

std::string place(const char* suburbLabel, std::string suburb, const vok::Text<30>* lines[4],
                  int addressLines) {
  static const char* const labels[] = {
      "Company Name ..: ", "Address 1 .....: ", "        2 .....: ", "        3 .....: "};
  std::string t = mailLine(suburbLabel, suburb);
  for (int i = 0; i <= addressLines && i < 4; ++i) t += mailLine(labels[i], lines[i]->clip());
  return t;
}

}  // namespace

// A value is one line of the mail: a line break or other control character in it is
// written as an escape, so it never starts a line (of the mail or the log) of its own.
std::string mailLine(const std::string& label, const std::string& value) {
  return label + escapeControls(value) + "\r\n";
}

std::string jobMailPickup(int addressLines) {
  const vok::Text<30>* lines[] = {&INV.FR_DET1, &INV.FR_DET2, &INV.FR_DET3, &INV.FR_DET4};
  return place("Pickup Suburb..: ", INV.FR_LOC.clip(), lines, addressLines);
}

std::string jobMailGoods(const std::string& weight, const std::string& volume) {
  return mailLine("Service Code ..: ", INV.SERVICE.clip()) +
         mailLine("Number of Items: ", std::to_string(INV.ITEMS)) + mailLine("Weight (Kgs)...: ", weight) +
         mailLine("Cubic Metres...: ", volume);
}

std::string jobMailDelivery(int addressLines) {
  const vok::Text<30>* lines[] = {&INV.TO_DET1, &INV.TO_DET2, &INV.TO_DET3, &INV.TO_DET4};
  return place("Delivery Suburb: ", INV.TO_LOC.clip(), lines, addressLines);
}

}  // namespace vok::integration
