#pragma once
// The scheduled tasks: the list "Scheduled Tasks" and the form of one SCHEDULE row
// (which report the report scheduler sends, to whom, how often and when next).
#include <string>

void BROWSESCHEDULE();
void UpdateSCHEDULE();

namespace vok::addons {

// Why the task in the SCHEDULE buffer cannot be run by the scheduler as it stands ("" when
// it can): the scheduler runs daily, weekly and monthly tasks, mails every report and
// needs a client for the KPI workbook. `field` names the form field to go back to.
std::string scheduleProblem(std::string& field);

}  // namespace vok::addons
