/*
 * Turns a parsed partner file into a QdexShipment of plain texts. readQdexShipment finds the
 * Message element through findMessage and reads blocks that are its direct children, each through
 * readFields with a table of target, element name and width. Nothing is checked or converted to a
 * number here. A missing block or element gives blank text instead of an error, so the caller has
 * to judge whether the shipment is usable.
 */
#include "integration/library/qdex_file.h"

#include "integration/library/field_values.h"
#include "platform/base/text_util.h"

namespace vok::integration {

namespace {

// Walks the tree in document order: a node itself, then what lies inside it, then its next
// sibling. Message may therefore sit under wrapper elements at any level, and the first one met
// wins. The recursion goes as deep as the tree, which parseJobXml limits for the files it accepts.
pugi::xml_node findMessage(pugi::xml_node node) {
  for (pugi::xml_node c = node; c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (upper(c.name()) == "MESSAGE") return c;
    if (pugi::xml_node inner = findMessage(c.first_child())) return inner;
  }
  return {};
}

using Field = std::pair<std::string*, std::pair<const char*, std::size_t>>;

// Width 0: a number, taken whole, never cut to its first characters (the import refuses
// one its column cannot hold); the texts and the date-times are cut to their widths.
void readFields(pugi::xml_node from, std::initializer_list<Field> fields) {
  for (const auto& [target, element] : fields)
    *target =
        element.second > 0 ? childText(from, element.first, element.second) : childValue(from, element.first);
}

}  // namespace

QdexShipment readQdexShipment(const pugi::xml_document& doc) {
  QdexShipment s;
  const pugi::xml_node message = findMessage(doc.first_child());
  // Without a Message element the shipment comes back wholly blank, with empty lists and no error.
  if (!message) return s;
  QdexHeader& h = s.header;
  // The two date-times read in this table are overwritten further down, so changing their widths
  // here has no effect.
  readFields(childNamed(message, "Header"), {{&h.HAWB, {"HAWB", 20}},
                                             {&h.CLIENT, {"CLIENT", 20}},
                                             {&h.SERVICECODE, {"SERVICECODE", 10}},
                                             {&h.CUSTOMERREFNO, {"CUSTOMERREFNO", 20}},
                                             {&h.PICKUPDATETIME, {"PICKUPDATETIME", 12}},
                                             {&h.DELIVERYDATETIME, {"DELIVERYDATETIME", 12}},
                                             {&h.REQNUMBERTRUCKS, {"REQNUMBERTRUCKS", 3}},
                                             {&h.SPECIALINSTRUCTIONS, {"SPECIALINSTRUCTIONS", 254}}});
  // A date-time keeps the 12-hour mark that ends it beyond its 12 characters.
  h.PICKUPDATETIME = timeFieldText(childValue(childNamed(message, "Header"), "PICKUPDATETIME"), 12);
  h.DELIVERYDATETIME = timeFieldText(childValue(childNamed(message, "Header"), "DELIVERYDATETIME"), 12);
  for (pugi::xml_node n : childrenNamed(message, "Address")) {
    QdexAddress a;
    readFields(n, {{&a.ADDRESSTYPE, {"ADDRESSTYPE", 10}},
                   {&a.ADDRESSID, {"ADDRESSID", 100}},
                   {&a.ADDRESSNAME1, {"ADDRESSNAME1", 120}},
                   {&a.ADDRESSNAME2, {"ADDRESSNAME2", 120}},
                   {&a.ADDRESSNAME3, {"ADDRESSNAME3", 120}},
                   {&a.ADDRESSLINE1, {"ADDRESSLINE1", 120}},
                   {&a.ADDRESSLINE2, {"ADDRESSLINE2", 120}},
                   {&a.ADDRESSCITY, {"ADDRESSCITY", 50}},
                   {&a.ADDRESSZIP, {"ADDRESSZIP", 30}},
                   {&a.ADDRESSCOUNTRY, {"ADDRESSCOUNTRY", 50}},
                   {&a.ADDRESSPHONE, {"ADDRESSPHONE", 50}},
                   {&a.ADDRESSCONTACT, {"ADDRESSCONTACT", 50}},
                   {&a.ADDRESSFAX, {"ADDRESSFAX", 30}},
                   {&a.ADDRESSEMAIL, {"ADDRESSEMAIL", 80}}});
    s.addresses.push_back(std::move(a));
  }
  // An empty Pack still gets its entry. Packs and measurements are matched by position, so
  // skipping a blank second Pack would pair the third with the second Measurements.
  for (pugi::xml_node n : childrenNamed(message, "Pack")) {
    QdexPack p;
    readFields(n, {{&p.SO, {"SO", 20}}, {&p.PACK_ID, {"PACK_ID", 20}}, {&p.EDI, {"EDI", 40}}});
    s.packs.push_back(std::move(p));
  }
  for (pugi::xml_node n : childrenNamed(message, "Measurements")) {
    QdexMeasurements m;
    // The unit texts are cut, unlike the numbers beside them: "INCH" is kept as "INC".
    readFields(n, {{&m.TOTALGROSSWEIGHT, {"TOTALGROSSWEIGHT", 0}},
                   {&m.TOTALPIECES, {"TOTALPIECES", 0}},
                   {&m.TOTALVOLUME, {"TOTALVOLUME", 0}},
                   {&m.LENGTH, {"LENGTH", 0}},
                   {&m.LENGTHUOM, {"LENGTHUOM", 3}},
                   {&m.WIDTH, {"WIDTH", 0}},
                   {&m.WIDTHUOM, {"WIDTHUOM", 3}},
                   {&m.HEIGHT, {"HEIGHT", 0}},
                   {&m.HEIGHTUOM, {"HEIGHTUOM", 3}}});
    s.measurements.push_back(std::move(m));
  }
  // childNamed returns the first match, so a second DeliveryTerms is ignored.
  readFields(childNamed(message, "DeliveryTerms"),
             {{&s.terms.INCOTERM, {"INCOTERM", 30}}, {&s.terms.INCOTERMPLACE, {"INCOTERMPLACE", 20}}});
  return s;
}

}  // namespace vok::integration
