#pragma once
// A list, form and selection window over SERVICE, declared on the patterns the way the
// maintenance windows are, for driving the patterns in tests.
#include <string>

#include "platform/ui/patterns/record_form.h"

namespace vok::test {

// The record form of SERVICE in the given style; the list calls it with GLOBALREQUEST.
void UpdateSERVICE(ui::FormStyle style = ui::FormStyle::B);
// The list of services (SQL list with locator; rights "Add", "Change", "Delete").
void BrowseSERVICE(ui::FormStyle formStyle = ui::FormStyle::B);
// The selection window of services; `typed` narrows the codes unless "*ALL".
void SelectSERVICE_SQL(const std::string& typed);
// The plain key-order list of a client's service discounts (CUSTDISC by client).
void BrowseCUSTDISCbyClient();

}  // namespace vok::test
