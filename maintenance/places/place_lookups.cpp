/*
 * Wraps the shared location, client and branch look-ups as yes-or-no calls that may replace the
 * typed value, and puts entries in capitals.
 */
#include "maintenance/places/place_lookups.h"

#include "platform/base/text_util.h"
#include "services/windows/look_up_tables.h"

namespace vok::places {

namespace {

bool lookUp(const ui::LookUpTable& table, std::string& value) {
  // Every result except Cancelled counts as accepted.
  return ui::lookUpCode(table, value) != ui::LookUpResult::Cancelled;
}

}  // namespace

bool lookUpLocation(std::string& name) { return lookUp(svc::locationLookUp(), name); }
bool lookUpClient(std::string& code) { return lookUp(svc::clientLookUp(), code); }
bool lookUpBranch(std::string& code) { return lookUp(svc::branchLookUp(), code); }

bool toCapitals(ui::WindowManager& form, ui::Control& c) {
  const std::string shown = upper(c.value);
  // Text already in capitals succeeds without being retyped; "syd" is retyped as "SYD".
  return shown == c.value || form.retype(c, shown);
}

}  // namespace vok::places
