#pragma once
// The accounting period dates of one billing cycle, published in `GLO.CURR_PERIOD` and
// `GLO.DATE1` .. `GLO.DATE13` from the control record.
#include <string_view>

// Cycle "W" or "D" (weekly dates), "F" (fortnightly) or "M" (monthly), trailing blanks
// ignored and letter case significant; any other cycle leaves the dates as they were.
void SETPERIODDATES(std::string_view cycle);
