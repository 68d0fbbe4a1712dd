/*
 * Declares the controls of the job form in one pass and decides which of three columns each one
 * stands in. Most entries are bound straight to the global INV record, the client's details to
 * CUSTFILE, and five values to variables the caller passes in. Controls the form's logic needs
 * later are kept as pointers in the layout, which stay null until build has run. The order of
 * declaration matters: the last step places each control by comparing its id with those of two
 * controls noted on the way.
 */
#include "jobs/booking/windows/job_form_layout.h"

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/service.h"
#include "jobs/booking/windows/quote_printer.h"
#include "platform/ui/patterns/criteria_fields.h"
#include "platform/ui/patterns/form_builder.h"

namespace vok::booking {

using ui::Binding;
using ui::Control;

using R = dict::INV_Record;

namespace {

// The four lines of a pickup or delivery address under the suburb; each says which it is.
template <typename T>
void addressLines(ui::FormFields<R>& f, std::initializer_list<T R::*> lines, const std::string& which) {
  int n = 0;
  for (auto line : lines) f.entry(line, "@s30").tip = which + " address, line " + std::to_string(++n);
}

}  // namespace

// The five references are bound to controls rather than copied into locals here, so the caller's
// variables have to live as long as the window does. JobFormWindow keeps such values as its own
// members.
void JobFormLayout::build(ui::Window& w, Dec<7, 2>& exFuel, Dec<9, 2>& clientChg, std::string& status,
                          std::string& puCode, std::string& delCode) {
  ui::FormFields f(w, ACCESS_INV, INV);
  ui::FormFields client(w, ACCESS_CUSTFILE, CUSTFILE);
  f.entry(&R::JOB_NO, "@n_10", "Job Number").readOnly = true;
  Control& bookedVia = f.entry(&R::BOOKED_VIA, "@s1");
  bookedVia.readOnly = true;
  bookedVia.beside = true;
  bookedVia.tip = "How the job was booked";
  w.button("CarrierDetails", "External Carrier Details");
  w.button("EmailAddress", "Email Address");
  w.button("ExternalDocuments", "External Documents").tip =
      "Display documents whose name begins with the Job Number.|You can also select and attach documents to "
      "this "
      "job.";
  containers = &w.button("Containers", "Containers");
  w.button("ViewAudit", "View &Audit");
  client.shown(&dict::CUSTFILE_Record::PHONE, "@s20", "Phone");
  clientCode = &f.entry(&R::CLIENT_CODE, "@s10", "Client Code");
  client.shown(&dict::CUSTFILE_Record::NAME, "@s35").beside = true;
  client.shown(&dict::CUSTFILE_Record::MISC, "@s60");
  jobDate = &f.entry(&R::JOB_DATE, "@d6", "Job Date");
  Control& billed = f.entry(&R::INVOICE_BILLED, "@n13b");
  billed.readOnly = true;
  billed.beside = true;
  billed.tip = "Number of the invoice/statement that billed the job";
  f.entry(&R::CON_NOTE, "@s8", "Cons.Note No.");
  reference = &f.entry(&R::REFERENCE, "@s20", "Reference");
  Control& references = w.button("References", "...");
  references.tip = "References";
  references.beside = true;
  f.entry(&R::ORDER_NO, "@s20", "Cust/Purch Order");
  f.entry(&R::CONTACT, "@s20", "Contact");
  f.group("ServiceGroup", "Service Parameters", [&] {
    f.entry(&R::SERVICE, "@s10", "Service Code");
    f.entry(&R::ITEMS, "@n7", "Items/Parcels");
    f.entry(&R::WEIGHT, "@n10.1", "Weight (Kgs)");
    f.entry(&R::AIRFREIGHT_WEIGHT, "@n10.1", "Airfreight Weight");
    f.entry(&R::CUBIC, "@n10.3", "Cubic Metres");
  });
  f.group("PickupGroup", "Pickup Details", [&] {
    // Bound to the caller's variable and not to an INV field, so typing a code here does not by
    // itself change the job record. DEL_CODE works the same way.
    w.entry("PU_CODE", Binding::local(puCode), "@s10").tip = "Pickup details code.";
    Control& suburb = f.entry(&R::FR_LOC, "@s30");
    suburb.tip = "Pickup City/Town/Suburb";
    suburb.beside = true;
    addressLines(f, {&R::FR_DET1, &R::FR_DET2, &R::FR_DET3, &R::FR_DET4}, "Pickup");
    movePickup = &w.button("MovePickup", "Move Pickup address to Delivery address");
  });
  // Declared after the pickup group has closed, yet still in the first column, because its id
  // comes before that of the delivery group.
  f.entry(&R::FR_TIME, "@t1", "Here At");
  // The prompt "on" carries on the row of the time, so the two entries read as one phrase: here at
  // a time, on a date.
  f.beside([&] { f.entry(&R::FR_DATE, "@d6", "on"); });
  f.entry(&R::WT_AT_PICKUP, "@t1", "Waiting Time");
  f.entry(&R::OS_DESTINATION, "@s20", "O/S Destination");
  // The group's own id marks where the middle column starts. A control declared above this point
  // falls in the first column, whatever it is about.
  const int deliveryFrom =
      f.group("DeliveryGroup", "Delivery Details (or Pickup)", [&] {
         w.entry("DEL_CODE", Binding::local(delCode), "@s10").tip = "Delivery details code.";
         Control& toSuburb = f.entry(&R::TO_LOC, "@s30");
         toSuburb.tip = "Delivery City/Town/Suburb";
         toSuburb.beside = true;
         addressLines(f, {&R::TO_DET1, &R::TO_DET2, &R::TO_DET3, &R::TO_DET4}, "Delivery");
         f.entry(&R::TO_TIME, "@t1", "Here At");
         f.beside([&] { f.entry(&R::TO_DATE, "@d6", "on"); });
         w.button("CreateTrigger", "Create DELIVERY trigger");
         f.entry(&R::WT_AT_DELIVERY, "@t1", "Waiting Time");
         f.entry(&R::POD_NAME, "@s20", "POD Name");
         f.entry(&R::GOODS_COND, "@s60", "Condition of Goods");
       }).id;
  // One INV field behind three radio buttons: picking one puts D, P or B in TO_ACTION.
  Control& action = w.option(f.name(&R::TO_ACTION), "Action", f.bind(&R::TO_ACTION));
  w.radio(action, "ActionD", "Delivery", "D");
  w.radio(action, "ActionP", "Pickup", "P");
  w.radio(action, "ActionB", "Both", "B");
  f.group("LegGroup", "Follow On Job Details   (follow from the Delivery details above)", [&] {
    legList = &w.list("LegList");
    legAdd = &w.button("LegAdd", "&Add");
    legEdit = &w.button("LegEdit", "&Edit");
    legDelete = &w.button("LegDelete", "Delete");
    f.entry(&R::KM, "@n7", "Total Klms:").readOnly = true;
  });
  f.group("TimesGroup", "Job Times", [&] {
    f.entry(&R::TIME_READY, "@t1", "Time Ready");
    f.entry(&R::TIME_DESPATCHED, "@t1", "Despatched");
    f.entry(&R::DELIVER_BY_TIME, "@t1", "E.T.D.");
    f.entry(&R::HIRE_TIME, "@t1", "Hire Time");
    f.entry(&R::WAIT_TIME, "@t1", "Waiting Time");
    f.entry(&R::DATE_DELIVERED, "@d6", "Final Delivery");
    f.beside([&] { f.entry(&R::TIME_DELIVERED, "@t1", "Time"); });
    w.button("PodSignatures", "View POD Signatures");
    w.button("Images", "View Images");
  });
  // The id of this check box starts the third column. If deliveryFrom were 60 and chargesFrom 95,
  // ids up to 59 would get column 0, 60 to 94 column 1, and 95 upwards column 2. The loop at the
  // end tests chargesFrom first, since an id of 95 also passes the test against 60. A new charge
  // control therefore has to be declared from here on, or it lands among the delivery details.
  const int chargesFrom = f.check(&R::QUOTED_JOB, "Quoted Charge").id;
  f.check(&R::CASH_JOB, "Cash Job ", "1", "0");
  // Goes through CriteriaFields because the amount lives in the caller's variable and not in a
  // record field. Unlike the client charge below, it can be typed over.
  jobCharge = &ui::CriteriaFields(w).entry(
      {"INV_CHG_EXFUEL:Prompt", "Job Charge", "INV_CHG_EXFUEL", Binding::local(exFuel), "@n-10.2"});
  f.entry(&R::COD_AMT, "@n-13.2b", "COD Amt");
  f.entry(&R::ADDITIONAL_CHGS, "@n-10.2", "Add. Charges").readOnly = true;
  f.entry(&R::FUEL_SURCHARGE_AMT, "@n-10.2", "Fuel Surcharge").readOnly = true;
  f.entry(&R::TOLL_CHG, "@n-10.2", "Toll Surcharge").readOnly = true;
  ui::CriteriaFields(w)
      .entry({"CLIENT_CHG:Prompt", "Client Charge", "CLIENT_CHG", Binding::local(clientChg), "@n-13.2"})
      .readOnly = true;
  f.entry(&R::GST_AMT, "@n-10.2", "GST charged").readOnly = true;
  f.entry(&R::FUEL_SURCHARGE_PER, "@n7.2", "Fuel Surcharge %").tip =
      "Enter 0.01 to charge ZERO fuel surcharge.";
  f.entry(&R::INV_COST, "@n-13.2", "Job Cost").readOnly = true;
  f.group("CommentGroup", "Job Comment (prints on Invoice/Statement)", [&] { f.text(&R::COMMENT); });
  quote = &w.button("QuoteButton", "Make into a Quote");
  w.button("JobNotes", "Email/Record Job Notes");
  dimensions = &w.button("Dimensions", "Dimensions");
  f.entry(&R::BOOKED_BY, "@s12", "Booked by:").readOnly = true;
  // Shows a text the form's logic fills in, not the STATUS field of INV, so a change of status
  // appears only once that text is set again.
  w.displayString("INV_STATUS", Binding::local(status), "@s20").beside = true;
  w.button("AdditionalCharges", "Additional Charges");
  checkChannel = &w.button("CheckChannel", "Check Channel");
  f.entry(&R::CHANNEL_NUM, "@n3", "Channel Number");
  f.group("DriverGroup", "Drivers and Driver Instructions", [&] {
    driverList = &w.list("DriverList");
    // JobFormWindow::driverButton tells these buttons apart by name: DriverAdd inserts, DriverEdit
    // changes, and any other name it is given is taken as a delete. Renaming one here would change
    // what it does.
    driverAdd = &w.button("DriverAdd", "Add");
    driverEdit = &w.button("DriverEdit", "Edit");
    driverDelete = &w.button("DriverDelete", "Delete");
    f.text(&R::DRIVER_INSTR, "Driver instructions");
  });
  w.button("Calculate", "Calc&ulate Charge");
  // Enabled when the program installed the quote document.
  Control& printQuote = w.button("PrintQuote", "Print Quote");
  // The printer is looked up once, while the form is built; one installed later does not enable
  // the button on this window.
  if (booking::quotePrinter() == nullptr) w.disable(printQuote, booking::kNoQuotePrinterWhy);
  ok = &w.button("OK", "&OK");
  // JobFormWindow::takeAlertKey finds this button by the name "Cancel" and lets Esc cancel only
  // while it is usable. Under another name Esc would do nothing.
  cancel = &w.button("Cancel", "&Cancel");
  // Laid out by the renderer, the form stands in three columns: the job's header, service
  // and pickup; its delivery, follow-on legs and times; its charges, comment, drivers and
  // the form's buttons at the foot of the last.
  for (Control& c : w.controls()) c.column = c.id >= chargesFrom ? 2 : c.id >= deliveryFrom ? 1 : 0;
}

}  // namespace vok::booking
