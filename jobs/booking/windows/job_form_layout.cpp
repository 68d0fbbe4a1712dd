#include "jobs/booking/windows/job_form_layout.h"

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/service.h"

namespace vok::booking {

using ui::Binding;
using ui::Control;

namespace {

// A job field's entry, after its prompt when it has one.
Control& entry(ui::Window& w, const char* field, const char* picture, const char* prompt = nullptr) {
  if (prompt) w.prompt(std::string("INV:") + field + ":Prompt", prompt);
  return w.entry(std::string("INV:") + field, Binding::field(ACCESS_INV, field), picture);
}

// A group box holding the controls `members` declares.
template <typename Members>
Control& group(ui::Window& w, const char* name, const char* text, Members members) {
  Control& g = w.group(name, text);
  const int first = w.count() + 1;
  members();
  for (int id = first; id <= w.count(); ++id)
    if (w.control(id).parent == 0) w.control(id).parent = g.id;
  return g;
}

}  // namespace

void JobFormLayout::build(ui::Window& w, Dec<7, 2>& exFuel, Dec<9, 2>& clientChg, std::string& status,
                          std::string& puCode, std::string& delCode) {
  entry(w, "JOB_NO", "@n13", "Job Number").readOnly = true;
  entry(w, "BOOKED_VIA", "@s1").readOnly = true;
  // A later subsystem owns the carrier invoices window.
  w.button("CarrierDetails", "External Carrier Details").disabled = true;
  w.button("EmailAddress", "Email Address");
  w.button("ExternalDocuments", "External Documents").tip =
      "Display documents whose name begins with the Job Number.|You can also select and attach documents to "
      "this "
      "job.";
  containers = &w.button("Containers", "Containers");
  w.button("ViewAudit", "View &Audit");
  w.prompt("CST:PHONE:Prompt", "Phone");
  w.displayString("CST:PHONE", Binding::field(ACCESS_CUSTFILE, "PHONE"), "@s20");
  clientCode = &entry(w, "CLIENT_CODE", "@s10", "Client Code");
  w.displayString("CST:NAME", Binding::field(ACCESS_CUSTFILE, "NAME"), "@s35");
  w.displayString("CST:MISC", Binding::field(ACCESS_CUSTFILE, "MISC"), "@s60");
  jobDate = &entry(w, "JOB_DATE", "@d6", "Job Date");
  entry(w, "INVOICE_BILLED", "@n13b").readOnly = true;
  entry(w, "CON_NOTE", "@s8", "Cons.Note No.");
  reference = &entry(w, "REFERENCE", "@s20", "Reference");
  w.button("References", "...").tip = "References";
  entry(w, "ORDER_NO", "@s20", "Cust/Purch Order");
  entry(w, "CONTACT", "@s20", "Contact");
  group(w, "ServiceGroup", "Service Parameters", [&] {
    entry(w, "SERVICE", "@s10", "Service Code");
    entry(w, "ITEMS", "@n7", "Items/Parcels");
    entry(w, "WEIGHT", "@n10.1", "Weight (Kgs)");
    entry(w, "AIRFREIGHT_WEIGHT", "@n10.1", "Airfreight Weight");
    entry(w, "CUBIC", "@n10.3", "Cubic Metres");
  });
  group(w, "PickupGroup", "Pickup Details", [&] {
    w.entry("PU_CODE", Binding::local(puCode), "@s10").tip = "Pickup details code.";
    entry(w, "FR_LOC", "@s30").tip = "Pickup City/Town/Suburb";
    for (const char* f : {"FR_DET1", "FR_DET2", "FR_DET3", "FR_DET4"}) entry(w, f, "@s30");
    movePickup = &w.button("MovePickup", "Move Pickup address to Delivery address");
  });
  entry(w, "FR_TIME", "@t1", "Here At");
  entry(w, "FR_DATE", "@d6", "on");
  entry(w, "WT_AT_PICKUP", "@t1", "Waiting Time");
  entry(w, "OS_DESTINATION", "@s20", "O/S Destination");
  const int deliveryFrom = group(w, "DeliveryGroup", "Delivery Details (or Pickup)", [&] {
                             w.entry("DEL_CODE", Binding::local(delCode), "@s10");
                             entry(w, "TO_LOC", "@s30").tip = "Delivery City/Town/Suburb";
                             for (const char* f : {"TO_DET1", "TO_DET2", "TO_DET3", "TO_DET4"})
                               entry(w, f, "@s30");
                             entry(w, "TO_TIME", "@t1", "Here At");
                             entry(w, "TO_DATE", "@d6", "on");
                             w.button("CreateTrigger", "Create DELIVERY trigger");
                             entry(w, "WT_AT_DELIVERY", "@t1", "Waiting Time");
                             entry(w, "POD_NAME", "@s20", "POD Name");
                             entry(w, "GOODS_COND", "@s60", "Condition of Goods");
                           }).id;
  Control& action = w.option("INV:TO_ACTION", "Action", Binding::field(ACCESS_INV, "TO_ACTION"));
  w.radio(action, "ActionD", "Delivery", "D");
  w.radio(action, "ActionP", "Pickup", "P");
  w.radio(action, "ActionB", "Both", "B");
  group(w, "LegGroup", "Follow On Job Details   (follow from the Delivery details above)", [&] {
    legList = &w.list("LegList");
    legAdd = &w.button("LegAdd", "&Add");
    legEdit = &w.button("LegEdit", "&Edit");
    legDelete = &w.button("LegDelete", "Delete");
    entry(w, "KM", "@n7", "Total Klms:").readOnly = true;
  });
  group(w, "TimesGroup", "Job Times", [&] {
    entry(w, "TIME_READY", "@t1", "Time Ready");
    entry(w, "TIME_DESPATCHED", "@t1", "Despatched");
    entry(w, "DELIVER_BY_TIME", "@t1", "E.T.D.");
    entry(w, "HIRE_TIME", "@t1", "Hire Time");
    entry(w, "WAIT_TIME", "@t1", "Waiting Time");
    entry(w, "DATE_DELIVERED", "@d6", "Final Delivery");
    entry(w, "TIME_DELIVERED", "@t1", "Time");
    w.button("PodSignatures", "View POD Signatures");
    w.button("Images", "View Images");
  });
  const int chargesFrom =
      w.check("INV:QUOTED_JOB", "Quoted Charge", Binding::field(ACCESS_INV, "QUOTED_JOB")).id;
  w.check("INV:CASH_JOB", "Cash Job ", Binding::field(ACCESS_INV, "CASH_JOB"), "1", "0");
  w.prompt("INV_CHG_EXFUEL:Prompt", "Job Charge");
  jobCharge = &w.entry("INV_CHG_EXFUEL", Binding::local(exFuel), "@n-10.2");
  entry(w, "COD_AMT", "@n-13.2b", "COD Amt");
  entry(w, "ADDITIONAL_CHGS", "@n-10.2", "Add. Charges").readOnly = true;
  entry(w, "FUEL_SURCHARGE_AMT", "@n-10.2", "Fuel Surcharge").readOnly = true;
  entry(w, "TOLL_CHG", "@n-10.2", "Toll Surcharge").readOnly = true;
  w.prompt("CLIENT_CHG:Prompt", "Client Charge");
  w.entry("CLIENT_CHG", Binding::local(clientChg), "@n-13.2").readOnly = true;
  entry(w, "GST_AMT", "@n-10.2", "GST charged").readOnly = true;
  entry(w, "FUEL_SURCHARGE_PER", "@n7.2", "Fuel Surcharge %").tip =
      "Enter 0.01 to charge ZERO fuel surcharge.";
  entry(w, "INV_COST", "@n-13.2", "Job Cost").readOnly = true;
  group(w, "CommentGroup", "Job Comment (prints on Invoice/Statement)",
        [&] { w.text("INV:COMMENT", Binding::field(ACCESS_INV, "COMMENT")); });
  quote = &w.button("QuoteButton", "Make into a Quote");
  w.button("JobNotes", "Email/Record Job Notes");
  dimensions = &w.button("Dimensions", "Dimensions");
  entry(w, "BOOKED_BY", "@s12", "Booked by:").readOnly = true;
  w.displayString("INV_STATUS", Binding::local(status), "@s20");
  w.button("AdditionalCharges", "Additional Charges");
  checkChannel = &w.button("CheckChannel", "Check Channel");
  entry(w, "CHANNEL_NUM", "@n3", "Channel Number");
  group(w, "DriverGroup", "Drivers and Driver Instructions", [&] {
    driverList = &w.list("DriverList");
    driverAdd = &w.button("DriverAdd", "Add");
    driverEdit = &w.button("DriverEdit", "Edit");
    driverDelete = &w.button("DriverDelete", "Delete");
    w.prompt("INV:DRIVER_INSTR:Prompt", "Driver instructions");
    w.text("INV:DRIVER_INSTR", Binding::field(ACCESS_INV, "DRIVER_INSTR"));
  });
  w.button("Calculate", "Calc&ulate Charge");
  w.button("PrintQuote", "Print Quote").disabled = true;  // quote printing is a later subsystem's
  ok = &w.button("OK", "&OK");
  cancel = &w.button("Cancel", "&Cancel");
  // Laid out by the renderer, the form stands in three columns: the job's header, service
  // and pickup; its delivery, follow-on legs and times; its charges, comment, drivers and
  // the form's buttons at the foot of the last.
  for (Control& c : w.controls()) c.column = c.id >= chargesFrom ? 2 : c.id >= deliveryFrom ? 1 : 0;
}

}  // namespace vok::booking
