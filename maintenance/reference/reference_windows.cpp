// The eight reference tables' lists and forms, one declaration each.
#include "maintenance/reference/reference_windows.h"

#include "dictionary/tables/agent.h"
#include "dictionary/tables/container_type.h"
#include "dictionary/tables/countries.h"
#include "dictionary/tables/customsf.h"
#include "dictionary/tables/reason_codes.h"
#include "dictionary/tables/servtype.h"
#include "dictionary/tables/states.h"
#include "dictionary/tables/trucksize.h"
#include "maintenance/reference/reference_table.h"

namespace {

using vok::mnt::ReferenceTable;
namespace dict = vok::dict;

// The label must be one the dictionary registry knows, or relationOf throws before a window is
// built. The list's form callback keeps a reference to the declaration, so it has to outlive the
// window, which file scope ensures. The window width is 40 plus the column's 120, and that 160 is
// raised to the minimum of 200.
const ReferenceTable servType{
    .label = "SERVTYPE",
    .listTitle = "Service Types",
    .formTitle = "Form SERVTYPE",
    .sortKey = dict::SERVTYPE_Record::DESCRIPTION_KEY,
    .search = false,
    .columns = {{"", &dict::SERVTYPE_Record::DESCRIPTION, 120}},
    .fields = {{&dict::SERVTYPE_Record::DESCRIPTION, "Description", 30, false}},
    .refreshList = "|SERVTYPE|SERVTYPE|",
};

// The one field is both the sorted column and the form's entry, so changing a description can move
// its row. The form window is 56 high: 40 plus 16 for the single field.
const ReferenceTable customsF{
    .label = "CUSTOMSF",
    .listTitle = "Customs Formalities",
    .formTitle = "Form CUSTOMSF",
    .sortKey = dict::CUSTOMSF_Record::DESCRIPTION_KEY,
    .search = false,
    .columns = {{"", &dict::CUSTOMSF_Record::DESCRIPTION, 120}},
    .fields = {{&dict::CUSTOMSF_Record::DESCRIPTION, "Description", 30, false}},
    .refreshList = "|CUSTOMSF|CUSTOMSF|",
};

// The code comes first in the columns because the search box and the sort key work on the first
// one. The email column counts as 300 towards the window width although it is 1020 wide itself,
// giving 40 + 520 + 300 = 860. Phone, fax, email and notes keep the case typed. Notes become a
// text box, which is built without the character count of 1000.
const ReferenceTable agent{
    .label = "AGENT",
    .listTitle = "Agent File",
    .formTitle = "Form AGENT",
    .sortKey = dict::AGENT_Record::PRIMARY,
    .search = true,
    .columns = {{"Code", &dict::AGENT_Record::AGENT_CODE, 40},
                {"Name", &dict::AGENT_Record::NAME, 160},
                {"Country", &dict::AGENT_Record::COUNTRY, 80},
                {"Phone", &dict::AGENT_Record::PHONE, 80},
                {"Fax", &dict::AGENT_Record::FAX, 80},
                {"Contact", &dict::AGENT_Record::CONTACT, 80},
                {"email", &dict::AGENT_Record::EMAIL, 1020}},
    .fields = {{&dict::AGENT_Record::AGENT_CODE, "Agent Code", 10, true},
               {&dict::AGENT_Record::NAME, "Agent Name", 40, true},
               {&dict::AGENT_Record::ADDR1, "Address 1", 30, true},
               {&dict::AGENT_Record::ADDR2, nullptr, 30, true},
               {&dict::AGENT_Record::ADDR3, nullptr, 30, true},
               {&dict::AGENT_Record::COUNTRY, "Country", 20, true},
               {&dict::AGENT_Record::PHONE, "Phone", 20, false},
               {&dict::AGENT_Record::FAX, "Fax", 20, false},
               {&dict::AGENT_Record::CONTACT, "Contact Name", 20, true},
               {&dict::AGENT_Record::EMAIL, "Email address", 255, false},
               {&dict::AGENT_Record::NOTES, "General Notes", 1000, false, true}},
    .refreshList = "|AGENT|AGENT|",
};

// No capitals here: a type entered as "Reefer" is stored in that mixed case, unlike the codes and
// names of the tables that set the flag.
const ReferenceTable containerType{
    .label = "CONTAINER_TYPE",
    .listTitle = "Equipment/Container Type",
    .formTitle = "Form CONTAINER_TYPE",
    .sortKey = dict::CONTAINER_TYPE_Record::PRIMARY_KEY,
    .search = false,
    .columns = {{"", &dict::CONTAINER_TYPE_Record::TYPE, 120}},
    .fields = {{&dict::CONTAINER_TYPE_Record::TYPE, "Equipment/Container Type", 30, false}},
    .refreshList = "|CONTAINER_TYPE|CONTAINER_TYPE|",
};

// With buttonsFirst, OK and Cancel are declared before the entries and so precede them in the tab
// order, yet the form still starts on the code, which updateReference passes to setFirstField. The
// description column counts as 300 of its 320, so the list window is 40 + 85 + 300 = 425 wide.
const ReferenceTable reasonCodes{
    .label = "REASON_CODES",
    .listTitle = "Reason Codes",
    .formTitle = "Form REASON_CODES",
    .sortKey = dict::REASON_CODES_Record::PRIMARY_KEY,
    .search = true,
    .columns = {{"Code", &dict::REASON_CODES_Record::REASON_CODE, 85},
                {"Description", &dict::REASON_CODES_Record::DESCRIPTION, 320}},
    .fields = {{&dict::REASON_CODES_Record::REASON_CODE, "Code", 20, true},
               {&dict::REASON_CODES_Record::DESCRIPTION, "Description", 80, true}},
    .refreshList = "|REASON_CODES|REASON_CODES|",
    .buttonsFirst = true,
};

// The name leads, so the list is ordered and searched by country name and not by the two-character
// code. Both entries are turned into capitals: "new zealand" becomes "NEW ZEALAND".
const ReferenceTable countries{
    .label = "COUNTRIES",
    .listTitle = "Countries",
    .formTitle = "Form COUNTRIES",
    .sortKey = dict::COUNTRIES_Record::COUNTRY_KEY,
    .search = true,
    .columns = {{"Name", &dict::COUNTRIES_Record::COUNTRY, 104},
                {"Code", &dict::COUNTRIES_Record::COUNTRY_CODE, 8}},
    .fields = {{&dict::COUNTRIES_Record::COUNTRY, "Name", 25, true},
               {&dict::COUNTRIES_Record::COUNTRY_CODE, "Code", 2, true}},
    .refreshList = "|COUNTRIES|COUNTRIES|",
};

// The entry takes three characters and "nsw" becomes "NSW" when it is accepted, on leaving it or
// on OK.
const ReferenceTable states{
    .label = "STATES",
    .listTitle = "States",
    .formTitle = "Form STATES",
    .sortKey = dict::STATES_Record::STATE_KEY,
    .search = false,
    .columns = {{"", &dict::STATES_Record::STATE, 12}},
    .fields = {{&dict::STATES_Record::STATE, "State", 3, true}},
    .refreshList = "|STATES|STATES|",
};

// The truck sizes' key is named STATE_KEY although it orders the truck size.
const ReferenceTable truckSize{
    .label = "TRUCKSIZE",
    .listTitle = "Update Truck Sizes",
    .formTitle = "Form TRUCKSIZE",
    .sortKey = dict::TRUCKSIZE_Record::STATE_KEY,
    .search = false,
    .columns = {{"Truck Size", &dict::TRUCKSIZE_Record::TRUCK_SIZE, 40}},
    .fields = {{&dict::TRUCKSIZE_Record::TRUCK_SIZE, "Truck Size", 10, true}},
    .refreshList = "|TRUCKSIZE|",
    .plainButtonTexts = true,
    .formToolbar = false,
};

}  // namespace

// Both procedures of a table must pass the same declaration. The list does not call the Update
// procedure below it: its callback runs updateReference with the list's own declaration, so a step
// added to that procedure alone would not happen for forms opened from the list.
void BrowseSERVTYPE() { vok::mnt::browseReference(servType); }
void UpdateSERVTYPE() { vok::mnt::updateReference(servType); }
void BrowseCUSTOMSF() { vok::mnt::browseReference(customsF); }
void UpdateCUSTOMSF() { vok::mnt::updateReference(customsF); }
void BrowseAGENT() { vok::mnt::browseReference(agent); }
void UpdateAGENT() { vok::mnt::updateReference(agent); }
void BrowseCONTAINER_TYPE() { vok::mnt::browseReference(containerType); }
void UpdateCONTAINER_TYPE() { vok::mnt::updateReference(containerType); }
void BrowseREASON_CODES() { vok::mnt::browseReference(reasonCodes); }
void UpdateREASON_CODES() { vok::mnt::updateReference(reasonCodes); }
void BrowseCOUNTRIES() { vok::mnt::browseReference(countries); }
void UpdateCOUNTRIES() { vok::mnt::updateReference(countries); }
void BrowseSTATES() { vok::mnt::browseReference(states); }
void UpdateSTATES() { vok::mnt::updateReference(states); }
void BrowseTRUCKSIZE() { vok::mnt::browseReference(truckSize); }
// As formToolbar is false here, ReferenceForm::open hides the toolbar controls before the base
// form opens.
void UpdateTRUCKSIZE() { vok::mnt::updateReference(truckSize); }
