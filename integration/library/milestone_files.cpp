/*
 * Turns one job event into a milestone file for the client's partner format. `WriteMilestone`
 * reads the client's format from the settings, `milestoneEventOf` picks the event code and its
 * time, and one of two builders makes the text: tab-separated lines for TARVEN, XML for JX and QB.
 * The job is taken from the shared `INV` buffer, which must hold the right job before any of this
 * is called and must not change until it returns. Partner data, towns, trucks and packages are
 * read from the database while the text is built.
 */
#include "integration/library/milestone_files.h"

#include <cstdio>

#include "dictionary/reads/countries.h"
#include "dictionary/reads/inv_driv.h"
#include "dictionary/reads/inv_packid.h"
#include "dictionary/reads/locfile.h"
#include "dictionary/tables/inv.h"
#include "integration/library/field_values.h"
#include "integration/library/file_intake.h"
#include "platform/base/text_util.h"
#include "platform/db/named_columns.h"
#include "platform/db/statement.h"
#include "platform/table/row_query.h"
#include "services/settings/settings_access.h"

namespace vok::integration {

namespace fs = std::filesystem;

namespace {

// An empty date gives an empty text whatever the time is, so the element it goes into is still
// written, but blank.
std::string dashedDateTime(Date d, Time t) {
  if (d.empty()) return {};
  return d.toSql() + " " + hhmmss(t);
}

// Drops the separators: yyyy-mm-dd and hh:mm:ss become the 14 digits yyyymmddhhmmss.
std::string compactDateTime(Date d, Time t) {
  if (d.empty()) return {};
  std::string s = d.toSql() + hhmmss(t);
  std::string out;
  for (char c : s)
    if (c != '-' && c != ':') out += c;
  return out;
}

// The first partner-data row of the job of a type ("" for the first of any type).
std::vector<std::string> miscItems(std::uint32_t jobNo, const std::string& type, bool* found = nullptr) {
  db::Statement st;
  std::string sql =
      "SELECT DATA1, DATA2, DATA3, DATA4, DATA5, DATA6, DATA7, DATA8, DATA9, DATA10, DATA11, DATA12, "
      "DATA13, DATA14, DATA15, DATA16, DATA17, DATA18, DATA19, DATA20 FROM inv_misc WHERE JOB_NO = ?";
  std::vector<db::Param> params{static_cast<long long>(jobNo)};
  // Without a type the lowest `ID` of the job wins, whatever kind of row it is.
  if (!type.empty()) {
    sql += " AND RECORD_TYPE = ?";
    params.emplace_back(type);
  }
  std::vector<std::string> items;
  if (st.run(sql + " ORDER BY ID LIMIT 1", params) && st.fetch())
    for (int i = 1; i <= 20; ++i)
      items.push_back(clip(db::textOf(st, "DATA" + std::to_string(i)).value_or("")));
  // A row that was read gives twenty items, blank ones included, so an empty list means that no
  // row was read, not that its fields were blank.
  if (found) *found = !items.empty();
  st.closeCursor();
  return items;
}

// The name of a country by its two-letter code; blank when none.
std::string countryName(const std::string& code) {
  dict::COUNTRIES_Record row;
  table::Rows<dict::COUNTRIES_Record> rows;
  return rows.where(table::eq(&dict::COUNTRIES_Record::COUNTRY_CODE, code)).first(row).found
             ? row.COUNTRY.clip()
             : std::string();
}

// The codes of a town of the localities; blank when it is none.
struct TownCodes {
  // Tells an unknown town from a known one whose codes are blank; `shipper` leaves elements out on
  // the strength of it.
  bool found = false;
  // `country` is the country's name as the locality holds it, not its two-letter code;
  // `countryCode` translates it.
  std::string iata, postcode, country;
};

TownCodes townCodes(const std::string& town) {
  TownCodes out;
  dict::LOCFILE_Record row;
  table::Rows<dict::LOCFILE_Record> rows;
  if (rows.where(table::eq(&dict::LOCFILE_Record::LOC, town)).first(row).found)
    out = {true, row.IATA_CODE.clip(), row.PCODE.clip(), row.COUNTRY.clip()};
  return out;
}

// The two-letter code of a country by its name; blank when none.
std::string countryCode(const std::string& country) {
  dict::COUNTRIES_Record row;
  // A blank name is answered without a query, which is what an unknown town leads to in `station`.
  return !country.empty() && dict::readRow(row, country).found ? row.COUNTRY_CODE.clip() : std::string();
}

// The EDI numbers of the job's packages, in their order.
std::vector<std::string> packageEdis(std::uint32_t jobNo) {
  using Package = dict::INV_PACKID_Record;
  std::vector<std::string> edis;
  table::Rows<Package> rows;
  rows.where(table::eq(&Package::JOB_NO, jobNo)).orderBy(&Package::ID);
  for (Package row; rows.next(row);) edis.push_back(row.EDI.clip());
  return edis;
}

// Collects the output text line by line. Each line loses its trailing blanks and ends in CR LF, so
// callers pass lines without a break of their own.
class Lines {
 public:
  void add(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text_ += line + "\r\n";
  }
  // An element with an escaped value: indent + <tag>value</tag>.
  void element(const std::string& indent, const std::string& tag, const std::string& value) {
    // Only the value is escaped. Indent and tag go out as given, so they must be fixed texts and
    // never data.
    add(indent + "<" + tag + ">" + xmlEscaped(value) + "</" + tag + ">");
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The cut comes before `element` escapes the value, so an escape such as &amp; is never cut in
// half and counts as one character of the 35.
std::string cut35(const std::string& s) { return std::string(utf8Cut(s, 35)); }

// An unknown town still gets its whole block, with its name filled and code and country blank. The
// country takes two steps: town to country name, then name to two-letter code.
void station(Lines& out, const char* tag, const std::string& town) {
  const TownCodes codes = townCodes(town);
  const std::string code = countryCode(codes.country);
  out.add(std::string("  <") + tag + ">");
  out.element("    ", "Code", codes.iata);
  out.element("    ", "Name", town);
  out.element("    ", "Country", code);
  out.add(std::string("  </") + tag + ">");
}

// Takes the address from the job's QDEX-ST row and falls back to the QDEX row when there is none.
// The choice is for the row as a whole: a value missing from QDEX-ST is not looked for in QDEX.
void consignee(Lines& out, std::uint32_t jobNo) {
  bool found = false;
  std::vector<std::string> items = miscItems(jobNo, "QDEX-ST", &found);
  if (!found) items = miscItems(jobNo, "QDEX");
  auto v = [&](const char* key) { return GetMiscValue(items, key); };
  out.add("<Address>");
  out.add("<IdSource>KALT</IdSource>");
  out.element("", "Id", v("AddressId"));
  out.add("<Party>CONSIGNEE</Party>");
  out.element("", "Name", cut35(v("AddressName1")));
  // The second name and the second address line repeat the same tag and are left out when blank,
  // while the first of each is written even when blank.
  if (!v("AddressName2").empty()) out.element("", "Name", cut35(v("AddressName2")));
  out.element("", "Line", cut35(v("AddressLine1")));
  if (!v("AddressLine2").empty()) out.element("", "Line", cut35(v("AddressLine2")));
  out.element("", "City", v("AddressCity"));
  out.element("", "Zip", v("AddressZip"));
  out.element("", "Country", v("AddressCountry"));
  const std::string country = v("AddressCountry");
  out.element("", "CountryName", country.empty() ? "" : countryName(country));
  out.add("</Address>");
}

// Uses the job's QDEX-SH row, or else the pick-up details of the job in `INV`.
void shipper(Lines& out, std::uint32_t jobNo) {
  bool found = false;
  std::vector<std::string> items = miscItems(jobNo, "QDEX-SH", &found);
  // The job's own fields are put into the same key=value form as a partner row, so the code below
  // reads both sources through `GetMiscValue`.
  if (!found)
    items = {"AddressId=" + INV.CLIENT_CODE.clip(), "AddressName1=" + INV.FR_DET1.clip(),
             "AddressLine1=" + INV.FR_DET2.clip(), "AddressLine2=" + INV.FR_DET3.clip(),
             "AddressCity=" + INV.FR_LOC.clip()};
  auto v = [&](const char* key) { return GetMiscValue(items, key); };
  out.add("<Address>");
  out.add("<IdSource>KALT</IdSource>");
  out.element("", "Id", v("AddressId"));
  out.add("<Party>SHIPPER</Party>");
  out.element("", "Name", cut35(v("AddressName1")));
  if (!v("AddressName2").empty()) out.element("", "Name", cut35(v("AddressName2")));
  out.element("", "Line", cut35(v("AddressLine1")));
  if (!v("AddressLine2").empty()) out.element("", "Line", cut35(v("AddressLine2")));
  out.element("", "City", v("AddressCity"));
  // Postcode and country are those of the job's pick-up town in the localities, even when the name
  // and city above came from the partner row. For an unknown town these three elements are left
  // out.
  const std::string town = INV.FR_LOC.clip();
  if (const TownCodes codes = townCodes(town); codes.found) {
    out.element("  ", "Zip", codes.postcode);
    out.element("  ", "Country", countryCode(codes.country));
    out.element("  ", "CountryName", codes.country);
  }
  out.add("</Address>");
}

}  // namespace

// Works byte by byte. Bytes of multi-byte UTF-8 characters are above 0x1f once cast to unsigned,
// so they pass through unchanged.
std::string xmlEscaped(const std::string& value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // Control characters other than tab cannot stand in XML 1.0 text.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
          out += ' ';
        else
          out += c;
    }
  }
  return out;
}

// Returns the first value that is not blank for a key among key=value items, or "" when there is
// none. A blank value does not end the search, so a later item with the same key can still supply
// it.
std::string GetMiscValue(const std::vector<std::string>& items, const std::string& key) {
  for (const std::string& item : items) {
    // The length check keeps the index of the '=' test inside the item. That test makes the key
    // match in full: for "IncoTerm" the item "IncoTermPlace=X" has 'P' at position 8, not '=', and
    // is passed over.
    if (item.size() <= key.size() || item.compare(0, key.size(), key) != 0 || item[key.size()] != '=')
      continue;
    const std::string value = clip(item.substr(key.size() + 1));
    if (!value.empty()) return value;
  }
  return {};
}

// Maps an action and a format to the partner's event code with the date and time that belong to
// it. A blank code means that there is nothing to write, either because the format has no such
// milestone or because the job has no date for it yet. Actions are compared exactly, letter case
// included.
MilestoneEvent milestoneEventOf(const std::string& action, const std::string& format) {
  // JX and QB share one set of codes; they differ only in two extra elements of the XML.
  const bool nrv = format == "JX" || format == "QB";
  const bool tarven = format == "TARVEN";
  MilestoneEvent e;
  if (action == "Booking") {
    if (tarven) e = {"BF", INV.DATE_CREATED, INV.TIME_CREATED};
  } else if (action == "ETD") {
    if (nrv) e = {"EPD", INV.DEL_REQ_DATE, INV.DEL_REQ_TIME};
  } else if (action == "PickUp") {
    if (!INV.DATE_PICKED_UP.empty())
      e = {nrv ? "ERDL" : tarven ? "AF" : "", INV.DATE_PICKED_UP, INV.TIME_PICKED_UP};
  } else if (action == "CustomsIn") {
    // The code depends on who clears the goods: TBN when the job names AGENT, otherwise DOV.
    // TARVEN has no customs arrival milestone, so there the code stays blank.
    if (nrv && !INV.CUSTOM_ARRIVAL_DATE.empty())
      e = {INV.CUSTOM_CLEARED_BY.clip() == "AGENT" ? "TBN" : "DOV", INV.CUSTOM_ARRIVAL_DATE,
           INV.CUSTOM_ARRIVAL_TIME};
  } else if (action == "CustomsOut") {
    if (!INV.CUSTOM_CLEARED_DATE.empty())
      e = {nrv ? "CLC" : tarven ? "CT" : "", INV.CUSTOM_CLEARED_DATE, INV.CUSTOM_CLEARED_TIME};
  } else if (action == "Delivery") {
    if (!INV.DATE_DELIVERED.empty())
      e = {nrv ? "POD" : tarven ? "X1" : "", INV.DATE_DELIVERED, INV.TIME_DELIVERED};
  }
  return e;
}

// Builds the message in the fixed order of its elements. The event's code and time appear twice,
// in the message header and in the event block, and both come from `event` so that they agree.
std::string milestoneXmlText(const std::string& format, const MilestoneEvent& event) {
  const std::uint32_t jobNo = INV.JOB_NO;
  // The job's first partner row of any type; only the two IncoTerm elements further down are read
  // from it.
  const std::vector<std::string> partner = miscItems(jobNo, "");
  const std::string when = dashedDateTime(event.date, event.time);
  Lines out;
  out.add("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
  out.add(
      "<NrvShipmentMessage xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:noNamespaceSchemaLocation=\"NRV_Shipment_Message-1.3.0.xsd\">");
  for (const char* l :
       {"<InterchangeHeader>", "<SourceSystem>KALT</SourceSystem>", "<TargetSystem>NRV</TargetSystem>",
        "<NoOfMessages>1</NoOfMessages>", "</InterchangeHeader>", "<Message>", "<MessageHeader>"})
    out.add(l);
  out.element("", "MessageTrigger", event.code);
  out.element("", "DateTime", when);
  out.add("<DateTimeOffset>+400</DateTimeOffset>");
  out.add("</MessageHeader>");
  out.add("<Shipment>");
  out.element("  ", "TrackingNo", INV.REFERENCE.clip());
  if (format == "QB") {
    out.element("  ", "CustomerRefNo", INV.REFERENCE.clip());
    out.element("  ", "ClientCode", INV.CLIENT_CODE.clip());
  }
  out.add("  <ModeOfTransport>ROAD</ModeOfTransport>");
  if (event.code != "EPD") out.element("  ", "ShipmentType", INV.JOB_TYPE.clip());
  const std::pair<const char*, std::string> stamps[] = {
      {"WaybillCreation", dashedDateTime(INV.DATE_CREATED, INV.TIME_CREATED)},
      {"Etd", dashedDateTime(INV.PUP_REQ_DATE, INV.PUP_REQ_TIME)},
      {"Eta", dashedDateTime(INV.DEL_REQ_DATE, INV.DEL_REQ_TIME)}};
  for (const auto& [tag, value] : stamps) {
    out.add(std::string("  <") + tag + ">");
    out.element("    ", "DateTime", value);
    out.add("    <DateTimeOffset>+400</DateTimeOffset>");
    out.add(std::string("  </") + tag + ">");
  }
  station(out, "OriginStation", INV.FR_LOC.clip());
  station(out, "DestinationStation", INV.TO_LOC.clip());
  out.element("", "NumberOfPieces", std::to_string(INV.ITEMS));
  out.element("", "Weight", fixed(INV.WEIGHT.value(), 2));
  out.add("<WeightUOM>KGM</WeightUOM>");
  out.element("", "ChargeableWeight", fixed(INV.WEIGHT.value(), 2));
  out.element("", "Volume", fixed(INV.CUBIC.value(), 3));
  out.add("<VolumeUOM>MTQ</VolumeUOM>");
  {
    using Line = dict::INV_DRIV_Record;
    // The trucks are gathered before anything is written, because the enclosing element must be
    // left out when the job has none.
    std::vector<std::pair<std::string, std::string>> trucks;
    table::Rows<Line> lines;
    lines.where(table::eq(&Line::JOB_NO, jobNo)).orderBy(&Line::DRIVER_CODE);
    for (Line line; lines.next(line);)
      trucks.emplace_back(line.TRUCK_REG.clip(), std::to_string(line.DRIVER_CODE));
    if (!trucks.empty()) {
      out.add("<TruckInformation>");
      for (const auto& [reg, driver] : trucks) {
        out.add("  <Truck>");
        out.element("    ", "LicencePlate", reg);
        // The value here is the driver's code number as text, taken from the job's driver line.
        out.element("    ", "DriverName", driver);
        out.add("  </Truck>");
      }
      out.add("</TruckInformation>");
    }
  }
  out.element("    ", "ShipmentIncoTerms", GetMiscValue(partner, "IncoTerm"));
  out.element("    ", "IncoTermLocation", GetMiscValue(partner, "IncoTermPlace"));
  out.add("<BoughtPaper>NO</BoughtPaper>");
  out.add("<DangerousGoods>NO</DangerousGoods>");
  out.add("</Shipment>");
  out.add("<Addresses>");
  consignee(out, jobNo);
  shipper(out, jobNo);
  out.add("</Addresses>");
  out.add("<Events>");
  out.add(" <Event>");
  out.element("  ", "EventCode", event.code);
  out.element("  ", "DateTime", when);
  out.add("  <DateTimeOffset>+400</DateTimeOffset>");
  // ERDL reports a fixed location; the other codes report the IATA code of the delivery town,
  // blank when the town is unknown.
  if (event.code == "ERDL")
    out.add("  <LocationCode>ZJF</LocationCode>");
  else
    out.element("  ", "LocationCode", townCodes(INV.TO_LOC.clip()).iata);
  // Only the proof of delivery carries a remark, with the name from `POD_NAME`.
  if (event.code == "POD") {
    out.add("  <Remark>");
    out.element("   ", "Text", INV.POD_NAME.clip());
    out.add("  </Remark>");
  }
  out.add(" </Event>");
  out.add("</Events>");
  out.add("<References>");
  {
    for (const std::string& edi : packageEdis(jobNo)) {
      out.add(" <Reference>");
      out.add("  <Qualifier>EDI</Qualifier>");
      out.element("  ", "Value", edi);
      out.add(" </Reference>");
    }
  }
  out.add("</References>");
  out.add("</Message>");
  out.add("</NrvShipmentMessage>");
  return out.text();
}

// Writes one line per package with five tab-separated fields: job number, EDI number, IncoTerm,
// event code and compact time. Three packages give three lines that differ only in the EDI number,
// and a job without packages gives an empty text.
std::string milestoneTextFile(const MilestoneEvent& event) {
  const std::uint32_t jobNo = INV.JOB_NO;
  const std::string incoterm = GetMiscValue(miscItems(jobNo, "QDEX"), "IncoTerm");
  const std::string when = compactDateTime(event.date, event.time);
  Lines out;
  for (const std::string& edi : packageEdis(jobNo))
    out.add(std::to_string(jobNo) + "\t" + edi + "\t" + incoterm + "\t" + event.code + "\t" + when);
  return out.text();
}

// Handles one event for the job in `INV`. The result tells three endings apart: no format for the
// client (`noFormat`), the event used up with or without a file (`consumed`, with `written` set
// only when there is one), and a failed write (`consumed` false and `problem` filled).
MilestoneResult WriteMilestone(const std::string& action, const fs::path& defaultExportDir) {
  MilestoneResult r;
  const std::string client = INV.CLIENT_CODE.clip();
  // The setting is trimmed and put in upper case, so "tarven" works as well as "TARVEN".
  const std::string format = upper(clip(GET_SYSTABLE_VALUE("QDEX_Milestone_Format_For_Client_" + client)));
  if (format != "JX" && format != "QB" && format != "TARVEN") {
    r.noFormat = true;
    return r;
  }
  // Set before the code is looked up, so an event for which the format has no milestone counts as
  // dealt with and does not come round again.
  r.consumed = true;
  std::string exportDir = clip(GET_SYSTABLE_VALUE("QDEX-XML Default EXPORT Directory for " + client));
  if (exportDir.empty()) exportDir = defaultExportDir.string();
  const MilestoneEvent event = milestoneEventOf(action, format);
  if (event.code.empty()) return r;
  // The file name carries the time of writing, not the time of the event, which stands inside the
  // file.
  const Date today = Date::today();
  const Time now = Time::now();
  std::string stamp = compactDateTime(today, now.empty() ? Time::fromHms(0, 0, 0) : now);
  char name[128];
  // Job 4711 delivered under JX gives KALT_Shipment_4711_POD_ followed by the 14-digit stamp and
  // .xml. With a ten-digit job number and a four-letter code the name has 48 characters, well
  // inside the buffer.
  std::snprintf(name, sizeof name, "KALT_Shipment_%u_%s_%s%s", static_cast<unsigned>(INV.JOB_NO),
                event.code.c_str(), stamp.c_str(), format == "TARVEN" ? ".txt" : ".xml");
  const std::string text = format == "TARVEN" ? milestoneTextFile(event) : milestoneXmlText(format, event);
  const fs::path path = fs::path(exportDir) / name;
  if (!writeFileComplete(path, text)) {
    // Kept queued: the next cycle writes it once the folder is there again.
    r.consumed = false;
    r.problem = "The milestone file " + path.string() + " could not be written; the event stays queued";
    return r;
  }
  r.written = path;
  return r;
}

}  // namespace vok::integration
