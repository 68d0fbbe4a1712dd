#pragma once
// The common selection windows: each lets the operator pick one row of its table. The
// caller sets GLOBALREQUEST to 4 and calls; GLOBALRESPONSE is then 1 when a row was
// chosen, and the table's record buffer of the calling thread holds that row, read
// again from the database; otherwise it is 2 and the buffer means nothing. The text
// typed so far narrows the list to the rows beginning with it, matched literally.
#include <string_view>

// Active clients (`CST:STATUS` 'A') whose code begins with `typed`.
void SELECTCUSTFILE_SQL(std::string_view typed);
// Locations whose name begins with `typed`; "*ALL" lists them all.
void SELECTLOCFILE_SQL(std::string_view typed);
// The common pick-up and delivery addresses (blank client code) and those of
// `clientCode`, with codes beginning with `typed`; "." or "*ALL" lists them all.
void SELECTPUDELADDR_SQL(std::string_view clientCode, std::string_view typed);
// Current drivers (no termination date).
void SELECTDRIVFILE();
// Agents whose code begins with `typed`; "*ALL" lists them all.
void SELECTAGENT(std::string_view typed);
// Services whose code begins with `typed`; "*ALL" lists them all.
void SELECTSERVICE_SQL(std::string_view typed);
// Rate-increase dates.
void SELECTRATEDATES();
// Branches whose code begins with `typed`.
void SELECTBRANCH(std::string_view typed);
// Every truck size; the argument is not used.
void SELECTTRUCKSIZE(std::string_view notUsed);
// Truck sizes beginning with `typed`.
void SELECTTRUCK_SIZE_SQL(std::string_view typed);
