// AUDIT_CHANGES and WRITE_AUDIT_REC of the client form, and ViewClientAudit: the list of
// one client's audit rows.
#include "maintenance/clientaudit/client_audit.h"

#include "dictionary/library/glo.h"
#include "dictionary/reads/custfile_audit.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/table/field_value.h"
#include "platform/ui/patterns/list_window.h"
#include "platform/ui/patterns/sql_list.h"

using namespace vok;
using namespace vok::ui;

namespace {

// One audited field. `field` is looked up by name in the table's metadata, so it must be spelt as
// it is there; a name that is not found is passed over without a message. `label` is stored in
// each audit row, so after a rewording the rows already written keep the old text.
struct Watched {
  const char* field;  // CUSTFILE field without prefix
  const char* label;  // CSTA:FIELD_CHANGED
};

// The watched fields in the order they are compared. Every other field of the client
// (branch, state, site postcode, notes, folders, ...) is not audited.
constexpr Watched kWatched[] = {
    {"STATUS", "Status"},
    {"CLASS", "Classification 1"},
    {"CLASS_2", "Classification 2"},
    {"NAME", "Client Name"},
    {"ADDR1", "Address Line 1"},
    {"ADDR2", "Address Line 2"},
    {"ADDR3", "Address Line 3"},
    {"PCODE", "Postcode"},
    {"OP_ADDR1", "Site Address Line 1"},
    {"OP_ADDR2", "Site Address Line 2"},
    {"OP_ADDR3", "Site Address Line 3"},
    {"DEFAULT_SERVICE", "Default Service"},
    {"DEFAULT_CHANNEL_NUM", "Default Channel"},
    {"PHONE", "Phone Number"},
    {"FAX", "Fax Number"},
    {"SALES_REP", "Sales Rep."},
    {"CONTACT1", "Contact 1"},
    {"CONTACT2", "Contact 2"},
    {"CONTACT3", "Contact 3"},
    {"ABN", "ABN"},
    {"BILLING_PER", "Billing Period"},
    {"TERMS", "Terms"},
    {"CREDIT_LIMIT", "Credit Limit"},
    {"RATE_CODE", "Rate Code 1"},
    {"RATE_CODE2", "Rate Code 2"},
    {"RATE_CODE3", "Rate Code 3"},
    {"JOB_DISC", "Discount 1"},
    {"JOB_DISC2", "Discount 2"},
    {"JOB_DISC3", "Discount 3"},
    {"RATE_DATE1", "Rate Date 1"},
    {"RATE_DATE2", "Rate Date 2"},
    {"RATE_DATE_CHANGE", "Rate Change Date"},
    {"SETTL_DISC", "Settlement Discount Percentage"},
    {"DEDUCT_SETTL_DISC_ON_INV", "Deduct Settlement Disc. On Inv"},  // the field holds 30 characters
    {"DO_REF_SUMMARY", "Print Reference Summary"},
    {"REF_LEN", "# significant chars in Ref."},
    {"CHARGE_ADMIN", "Charge Admin Fee"},
    {"FUEL_SURCHARGE_FLAG", "Fuel Surcharge Flag"},
    {"FUEL_PERCENT_BEFORE_SWITCH", "Custom Fuel % 1"},
    {"FUEL_PERCENT_AFTER_SWITCH", "Custom Fuel % 2"},
    {"FUEL_PERCENT_SWITCH_DATE", "Custom Fuel Change Date"},
    {"EMAIL_INVOICE", "Email Invoice Option"},
    {"EMAIL_INVOICE_TO_ADDRESS", "Email Invoice To Address"},
    {"EMAIL_INVOICE_TO_NAME", "Email Invoice To Name"},
    {"EMAIL_ACTIVITY", "Email Activity Option"},
    {"EMAIL_ACTIVITY_TO_ADDRESS", "Email Activity To Address"},
    {"EMAIL_ACTIVITY_TO_NAME", "Email Activity To Name"},
    {"EMAIL_KPI", "Email KPI Option"},
    {"EMAIL_KPI_TO_ADDRESS", "Email KPI To Address"},
    {"EMAIL_KPI_TO_NAME", "Email KPI To Name"},
    {"MISC", "Display Msg. when booking job"},
    {"MSG_ON_INVOICE", "Print on client invoice"},
};

// A value as the audit writes it: texts as they stand, numbers and decimals as digits,
// dates as their day number (days from 28 December 1800).
std::string auditText(const void* record, const table::FieldMeta& f) {
  // Dates are taken apart from the other types so that they are written as a number: 1 January
  // 1801 becomes "4". The list shows the stored text as it stands, so a date appears there as its
  // day number too.
  if (f.type == table::FieldType::Date) return std::to_string(table::fieldInteger(record, f));
  return table::fieldText(record, f);
}

// WRITE_AUDIT_REC: completes the row filled in the thread's CUSTFILE_AUDIT buffer and
// adds it by SQL; the database numbers it.
bool writeAuditRecord(const Text<10>& clientCode) {
  // The caller must have set the changed field and both values beforehand; only when, who and
  // which client are filled in here. Date and time are taken anew for each row, so rows from one
  // save can differ in time.
  CUSTFILE_AUDIT.AUD_DATE = Date::today();
  CUSTFILE_AUDIT.AUD_TIME = Time::now();
  CUSTFILE_AUDIT.CLIENT_CODE = clientCode;
  CUSTFILE_AUDIT.CHANGED_BY = GLO.LOGIN_ID;
  db::Statement st;
  // The values are bound by position, so their order must stay that of the column list.
  return st.run(
      "INSERT INTO custfile_audit (AUD_DATE, AUD_TIME, CLIENT_CODE, CHANGED_BY, FIELD_CHANGED, "
      "VALUE_BEFORE_CHANGE, VALUE_AFTER_CHANGE) VALUES (?, ?, ?, ?, ?, ?, ?)",
      {CUSTFILE_AUDIT.AUD_DATE.toSql(), CUSTFILE_AUDIT.AUD_TIME.toSql(), CUSTFILE_AUDIT.CLIENT_CODE.clip(),
       CUSTFILE_AUDIT.CHANGED_BY.clip(), CUSTFILE_AUDIT.FIELD_CHANGED.clip(),
       CUSTFILE_AUDIT.VALUE_BEFORE_CHANGE.clip(), CUSTFILE_AUDIT.VALUE_AFTER_CHANGE.clip()});
}

}  // namespace

// The name is compared whole and with case: "NAME" gives "Client Name", while "name" gives "".
std::string clientAuditLabel(std::string_view field) {
  for (const auto& w : kWatched)
    if (field == w.field) return w.label;
  return {};
}

// Walks the watched fields in table order and reads both records through the field metadata,
// changing neither. The thread's CUSTFILE_AUDIT buffer is overwritten and keeps the values of the
// last field that differed. If name and phone differ, two rows are tried and 2 is returned, or 1
// if one of them cannot be added.
int auditClientChanges(const dict::CUSTFILE_Record& saved, const dict::CUSTFILE_Record& current) {
  const table::TableMeta& meta = ACCESS_CUSTFILE.meta();
  int written = 0;
  for (const auto& w : kWatched) {
    const int index = meta.fieldIndex(w.field);
    // A negative index means the table has no such field. It must be caught before the cast below,
    // which would turn it into a huge position.
    if (index < 0) continue;
    const table::FieldMeta& f = meta.fields[static_cast<std::size_t>(index)];
    if (table::fieldsEqual(&saved, &current, f)) continue;
    CUSTFILE_AUDIT.FIELD_CHANGED = std::string_view(w.label);
    CUSTFILE_AUDIT.VALUE_BEFORE_CHANGE = std::string_view(auditText(&saved, f));
    CUSTFILE_AUDIT.VALUE_AFTER_CHANGE = std::string_view(auditText(&current, f));
    if (writeAuditRecord(current.CLIENT_CODE))
      ++written;  // a row that cannot be added is lost, as the form goes on
  }
  return written;
}

void ViewClientAudit(std::string_view clientCode) {
  Window w("Client Master record changes", {0, 0, 560, 240});
  w.designedHeight = 240;
  Control& list = w.list("List");
  auto [locator, clear] = declareLocator(w, "@s40");
  Control& close = w.button("Close", "&Close");
  SqlList rows(w, list, ACCESS_CUSTFILE_AUDIT, "CSTA");
  rows.addColumn("Date", rows.addSelectField(&dict::CUSTFILE_AUDIT_Record::AUD_DATE), "@d6", 44);
  rows.addColumn("Time", rows.addSelectField(&dict::CUSTFILE_AUDIT_Record::AUD_TIME), "@t1", 24);
  rows.addColumn("Changed By", rows.addSelectField(&dict::CUSTFILE_AUDIT_Record::CHANGED_BY), "@s12", 50);
  rows.addColumn("Field Changed", rows.addSelectField(&dict::CUSTFILE_AUDIT_Record::FIELD_CHANGED), "@s30",
                 120);
  // Both values are shown as plain text because the audit stores them so, whatever the type of the
  // field that changed.
  rows.addColumn("Value Before Change",
                 rows.addSelectField(&dict::CUSTFILE_AUDIT_Record::VALUE_BEFORE_CHANGE), "@s100", 160);
  rows.addColumn("Value After Change", rows.addSelectField(&dict::CUSTFILE_AUDIT_Record::VALUE_AFTER_CHANGE),
                 "@s100", 160);
  rows.addColumn(
      "Aud ID",
      rows.addSelectField(&dict::CUSTFILE_AUDIT_Record::AUD_ID, dict::CUSTFILE_AUDIT_Record::PRIMARY_KEY),
      "@n10", 44, 'R');
  rows.addColumn("Client Code",
                 rows.addSelectField(&dict::CUSTFILE_AUDIT_Record::CLIENT_CODE,
                                     dict::CUSTFILE_AUDIT_Record::CLIENT_CODE_KEY),
                 "@s10", 44);
  // The code is clipped because the audit rows were written with the clipped code.
  rows.setWhere(table::eq(&dict::CUSTFILE_AUDIT_Record::CLIENT_CODE, clip(clientCode)));
  // Counted from zero, 6 is "Aud ID", the number the database gives each row, so the rows stand in
  // the order they were written. A column added or moved ahead of it changes the number needed
  // here.
  rows.setSort(6);
  rows.setLocator(locator, &clear);
  ListWindow browse("ViewClientAudit", w, RELATE_CUSTFILE_AUDIT, rows, list);
  // Close is the one button handed over, so the window offers no button to add, change or delete
  // audit rows.
  browse.setButtons({.close = &close});
  browse.run();
}
