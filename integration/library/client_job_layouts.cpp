/*
 * Turns a parsed client file of either layout into one working record, so that the import needs a
 * single path for checking and booking. The root element and the account choose the reader, and
 * each reader copies the elements to the same fields. Nothing is judged here: blank or wrong
 * values go into the record as they are, and the import checks them afterwards.
 */
#include "integration/library/client_job_layouts.h"

#include "integration/library/field_values.h"
#include "platform/base/text_util.h"

namespace vok::integration {

namespace {

std::string cut(const std::string& text, std::size_t width) { return std::string(utf8Cut(text, width)); }

// Renames the elements of this layout to the working record's fields. Fields without a counterpart
// here, such as the job number, the third address lines, the legs and the containers, stay empty.
ClientJobFields readXml2(pugi::xml_node shipment, const std::string& account) {
  ClientJobFields f;
  // The import goes by this mark when it picks the date format, the required fields and the tag
  // names in its error lines.
  f.layout = "XML2";
  // The layout's job type is not read from the file: each such file books a new job and cannot
  // update one.
  f.jobType = "NEW";
  f.delAction = "D";
  f.clientCode = cut(account, 10);
  f.serviceCode = childText(shipment, "type", 10);
  // Read at the wider width of this layout, then cut to the width the other layout has for the
  // same field: a plain 35-letter reference keeps its first 20 letters.
  f.reference = cut(childText(shipment, "carrier_ref", 100), 20);
  f.orderNumber = cut(childText(shipment, "client_ref", 100), 20);
  f.email = cut(childText(childNamed(shipment, "originator"), "user_email_address", 255), 60);
  const pugi::xml_node from = childNamed(shipment, "pickup_from");
  f.puCompany = cut(childText(from, "address_name", 255), 30);
  f.puAddr1 = cut(childText(from, "address_street1", 255), 30);
  f.puAddr2 = cut(childText(from, "address_street2", 255), 30);
  f.puSuburb = cut(childText(from, "address_suburb", 255), 30);
  f.jobDate = childText(from, "date_ready", 10);  // day/month/year in this layout
  f.timeReady = timeFieldText(childValue(from, "time_ready"), 6);
  f.contact = cut(childText(from, "who_booked_name", 128), 20);
  const pugi::xml_node to = childNamed(shipment, "deliver_to");
  f.delCompany = cut(childText(to, "address_name", 255), 30);
  f.delAddr1 = cut(childText(to, "address_street1", 255), 30);
  f.delAddr2 = cut(childText(to, "address_street2", 255), 30);
  f.delSuburb = cut(childText(to, "address_suburb", 255), 30);
  f.driverInstr = childText(shipment, "instruction1", 255);
  f.jobComments = childText(shipment, "instruction2", 255);
  f.items = childValue(shipment, "qty");
  f.weight = childValue(shipment, "weight");
  f.cubic = childValue(shipment, "volume");
  return f;
}

// Field names and widths match the working record directly, so each text is cut once.
ClientJobFields readXml1(pugi::xml_node job) {
  ClientJobFields f;
  f.layout = "XML1";
  f.jobType = childText(job, "job_type", 20);
  f.jobNo = childValue(job, "job_no");
  f.email = childText(job, "email_address", 60);
  f.clientCode = childText(job, "client_code", 10);
  f.jobDate = childText(job, "job_date", 10);
  f.timeReady = timeFieldText(childValue(job, "time_ready"), 8);
  f.reference = childText(job, "reference", 20);
  f.orderNumber = childText(job, "order_number", 20);
  f.contact = childText(job, "contact", 20);
  f.codAmount = childValue(job, "cod_amount");
  f.osDestination = childText(job, "os_destination", 20);
  f.jobNotes = childText(job, "job_notes", 100);
  f.jobComments = childText(job, "job_comments", 255);
  f.driverInstr = childText(job, "driver_instr", 255);
  const pugi::xml_node pu = childNamed(job, "pickup_address");
  f.puSuburb = childText(pu, "pu_suburb", 30);
  f.puCompany = childText(pu, "pu_company", 30);
  f.puAddr1 = childText(pu, "pu_addr1", 30);
  f.puAddr2 = childText(pu, "pu_addr2", 30);
  f.puAddr3 = childText(pu, "pu_addr3", 30);
  f.puDriverInstr = childText(pu, "pu_driver_instr", 100);
  const pugi::xml_node del = childNamed(job, "delivery_address");
  f.delAction = childText(del, "del_action", 1);
  f.delSuburb = childText(del, "del_suburb", 30);
  f.delCompany = childText(del, "del_company", 30);
  f.delAddr1 = childText(del, "del_addr1", 30);
  f.delAddr2 = childText(del, "del_addr2", 30);
  f.delAddr3 = childText(del, "del_addr3", 30);
  f.delDriverInstr = childText(del, "del_driver_instr", 100);
  const pugi::xml_node sd = childNamed(job, "service_details");
  f.serviceCode = childText(sd, "service_code", 10);
  f.items = childValue(sd, "items");
  f.weight = childValue(sd, "weight");
  f.cubic = childValue(sd, "cubic");
  // Legs are kept in file order, even those without a suburb; the check and the mail text leave
  // those out later.
  for (pugi::xml_node el : childrenNamed(job, "extra_leg")) {
    ExtraLegFields l;
    l.service = childText(el, "el_service", 10);
    l.items = childValue(el, "el_items");
    l.weight = childValue(el, "el_weight");
    l.cubic = childValue(el, "el_cubic");
    l.action = childText(el, "el_action", 1);
    l.suburb = childText(el, "el_suburb", 30);
    l.company = childText(el, "el_company", 30);
    l.addr1 = childText(el, "el_addr1", 30);
    l.addr2 = childText(el, "el_addr2", 30);
    l.addr3 = childText(el, "el_addr3", 30);
    l.driverInstr = childText(el, "el_driver_instr", 100);
    f.legs.push_back(std::move(l));
  }
  // Containers without a number are kept here too, and the check passes over them.
  for (pugi::xml_node c : childrenNamed(job, "container"))
    f.containers.push_back({childText(c, "number", 20), childText(c, "seal", 20), childValue(c, "weight")});
  return f;
}

bool sameNameAnyCase(std::string_view a, std::string_view b) {
  return upper(std::string(a)) == upper(std::string(b));
}

}  // namespace

// A `vestrum` root without an account matches neither reader and gets the empty record. Its client
// code is blank, so the import then refuses the file for its client code instead of booking
// anything.
ClientJobFields readClientJob(const pugi::xml_document& doc) {
  const pugi::xml_node root = doc.document_element();
  if (sameNameAnyCase(root.name(), "vestrum")) {
    const pugi::xml_node shipment = childNamed(root, "shipment");
    // Read before the layout is settled, since a non-blank account is what selects this reader; it
    // is handed on and becomes the client code.
    const std::string account = childText(shipment, "kqf_account", 50);
    if (!account.empty()) return readXml2(shipment, account);
  }
  if (sameNameAnyCase(root.name(), "job")) return readXml1(root);
  ClientJobFields none;
  none.layout = "XML1";
  return none;
}

}  // namespace vok::integration
