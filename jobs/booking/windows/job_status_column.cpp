/*
 * Gives list columns a heading tip and a table that turns one-letter codes into words. The
 * functions change nothing but the column passed in. Each assigns the tip and the whole table, so
 * a second call on the same column replaces the first.
 */
#include "jobs/booking/windows/job_status_column.h"

namespace vok::booking {

void explainJobStatus(ui::ListColumn& column, const char* tip) {
  column.tip = tip;
  // B and P share one meaning, so the two codes look the same to the operator.
  column.meanings = {{"Q", "Quote"}, {"A", "Moved to accounts"}, {"B", "Billed"}, {"P", "Billed"}};
}

void explainDriverLineStatus(ui::ListColumn& column) {
  column.tip = "Pay status of the driver's line (blank: not yet on a pay statement)";
  column.meanings = {{"A", "Added by hand to the job"},
                     {"X", "On a driver pay statement"},
                     {"P", "Paid by the driver period end"}};
}

void explainBookedVia(ui::ListColumn& column) {
  column.tip = "Booked via (W: on the web)";
  column.meanings = {{"W", "Booked on the web"}};
}

void explainExternalDocuments(ui::ListColumn& column) {
  column.tip = "External documents";
  column.meanings = {{"Y", "The client's documents folder holds a file of the job"}};
}

void explainStopAction(ui::ListColumn& column) {
  column.tip = "Pickup or Delivery or Both";
  column.meanings = {{"D", "Delivery"}, {"P", "Pickup"}, {"B", "Delivery & Pickup"}};
}

}  // namespace vok::booking
