/*
 * Builds the file names and texts of a delivered job's notifications from the job record and the
 * rule's parameters. Nothing here touches the disk or the database: the functions return strings,
 * and the caller chooses the format and writes the result. The small helpers fix the date and time
 * shapes, cut values by characters and make names fit for one folder entry. Values are cut before
 * they are escaped or quoted, so a cut never splits an escape.
 */
#include "integration/trigger/delivery_outputs.h"

#include <cstdio>

#include "integration/library/milestone_files.h"
#include "platform/base/text_util.h"

namespace vok::integration {

namespace {

// Pads with zeros to `width` but never shortens: 5 at width 2 gives "05", 123 at width 2 stays
// "123".
std::string digits(int value, int width) {
  char b[16];
  std::snprintf(b, sizeof b, "%0*d", width, value);
  return b;
}

// Fourteen digits that sort by time as text: 6 February 2012, 8:05:00 gives 20120206080500.
std::string stamp(Date d, Time t) {
  int h = 0, m = 0, s = 0, cs = 0;
  t.toHms(h, m, s, cs);
  return digits(d.year(), 4) + digits(d.month(), 2) + digits(d.day(), 2) + digits(h, 2) + digits(m, 2) +
         digits(s, 2);
}

std::string dashedDate(Date d) {
  // An empty date gives an empty string, so the XML element is written without content.
  if (d.empty()) return {};
  return digits(d.year(), 4) + "-" + digits(d.month(), 2) + "-" + digits(d.day(), 2);
}

// Hours without a leading zero: 9:05:03.
std::string statusTime(Time t) {
  if (t.empty()) return {};
  int h = 0, m = 0, s = 0, cs = 0;
  t.toHms(h, m, s, cs);
  return std::to_string(h) + ":" + digits(m, 2) + ":" + digits(s, 2);
}

// Cuts at a character boundary, never inside a UTF-8 sequence.
std::string firstCharacters(const std::string& text, std::size_t count) {
  std::size_t at = 0, seen = 0;
  while (at < text.size() && seen < count) {
    // Steps over one lead byte, then over its continuation bytes (10xxxxxx), so a two-byte letter
    // counts as one character.
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    ++seen;
  }
  return text.substr(0, at);
}

// A file name from rule data is one name in the output folder: no separator, no control
// character, and not hidden or "." / ".." (leading dots become "_").
std::string onePathPart(std::string name) {
  // Bytes from 0x80 up are left alone, so UTF-8 letters survive in the name.
  for (char& c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
  // Runs after the separators are replaced and stops at the first character that is not a dot:
  // "../a" becomes ".._a" and then "___a".
  for (char& c : name) {
    if (c != '.') break;
    c = '_';
  }
  return name;
}

// The limit of 35 characters covers the locality, the colon and blank, and the detail together.
std::string place(const std::string& locality, const std::string& detail) {
  return clip(firstCharacters(locality + ": " + detail, 35));
}

}  // namespace

std::string notificationFileName(const std::string& format, const std::string& action,
                                 const std::string& params, std::uint32_t jobNo, Date today, Time now) {
  const std::string when = stamp(today, now);
  if (format == "BRQ") return onePathPart(action + "_" + when + "_" + std::to_string(jobNo) + ".csv");
  if (format == "PDF") return onePathPart(action + "_" + when + "_" + std::to_string(jobNo) + ".pdf");
  if (format == "WZAIR" || format == "DOVER") return onePathPart(params + "_" + when + ".xml");
  // An empty name tells the caller that this format writes no file; the formats are compared
  // exactly, including case.
  return {};
}

std::string communicationReference(const std::string& format, const std::string& orderNo) {
  const std::string order = clip(orderNo);
  // With fewer than four characters there is nothing after the three-character prefix to reshape,
  // so the order number is returned as it is; "ABC1" is the shortest that changes, to "ABCS19".
  if (format == "WZAIR" || order.size() < 4) return order;
  return order.substr(0, 3) + "S" + order.substr(3) + "9";
}

std::string deliveryStatusXml(const std::string& format, const std::string& params,
                              const dict::INV_Record& job, Date today, Time now) {
  // Used for both the envelope's sender and the carrier code, so the two cannot differ.
  const std::string sender = xmlEscaped(firstCharacters(clip(params), 32));
  std::string x;
  auto line = [&x](const std::string& text) { x += clip(text) + "\r\n"; };
  line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  line("<ShipmentStatusExt xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">");
  line("  <Envelope>");
  line("    <SenderIdentification>" + sender + "</SenderIdentification>");
  line("    <ReceiverIdentification>WZPROD</ReceiverIdentification>");
  line("    <MessageType>SHPSTE</MessageType>");
  line("    <MessageVersion>01.50</MessageVersion>");
  line("    <EnvelopeIdentification>00001</EnvelopeIdentification>");
  line("    <TransmissionDateTime>");
  line("      <Date>" + dashedDate(today) + "</Date>");
  line("      <Time>" + statusTime(now) + "</Time>");
  line("    </TransmissionDateTime>");
  line("  </Envelope>");
  line("  <Message>");
  if (format == "WZAIR")
    line("    <WZFileReference />");
  else
    line("    <WZFileReference>" + xmlEscaped(job.REFERENCE.clip()) + "</WZFileReference>");
  line("    <CommunicationReference>" + xmlEscaped(communicationReference(format, job.ORDER_NO.clip())) +
       "</CommunicationReference>");
  line("    <CarrierSCAC>" + sender + "</CarrierSCAC>");
  line("    <StatusCode>3000</StatusCode>");
  // "AU" counts towards the 32 characters, which leaves 30 for the branch; the location name below
  // is cut the same way.
  line("    <StatusLocationCode>" + xmlEscaped(firstCharacters("AU" + job.BRANCH.clip(), 32)) +
       "</StatusLocationCode>");
  line("    <StatusLocationName>" + xmlEscaped(firstCharacters("AU" + job.TO_LOC.clip(), 32)) +
       "</StatusLocationName>");
  line("    <Remark>" + xmlEscaped(job.POD_NAME.clip()) + "</Remark>");
  line("    <StatusDateTime>");
  // The delivery's own date and time, while the envelope above carries the moment of sending.
  line("      <Date>" + dashedDate(job.DATE_DELIVERED) + "</Date>");
  line("      <Time>" + statusTime(job.TIME_DELIVERED) + "</Time>");
  line("    </StatusDateTime>");
  line("  </Message>");
  line("</ShipmentStatusExt>");
  return x;
}

std::string deliveryLine(const std::string& params, const dict::INV_Record& job) {
  // A double quote inside a value is doubled, so the receiver reads the value whole.
  auto quoted = [](const std::string& s) { return quoteCsv(s); };
  std::string date, time;
  // The date is ddmmyyyy and the time hhmm, both unquoted: 6 February 2012 at 8:05 gives 06022012
  // and 0805. A missing one leaves its field empty, and the commas still hold its place.
  if (!job.DATE_DELIVERED.empty())
    date = digits(job.DATE_DELIVERED.day(), 2) + digits(job.DATE_DELIVERED.month(), 2) +
           digits(job.DATE_DELIVERED.year(), 4);
  if (!job.TIME_DELIVERED.empty()) {
    int h = 0, m = 0, s = 0, cs = 0;
    job.TIME_DELIVERED.toHms(h, m, s, cs);
    time = digits(h, 2) + digits(m, 2);
  }
  // Twelve fields in a fixed order. The last four are constant: two empty ones, an empty quoted
  // one and 02, so a change here shifts what the receiver reads by position.
  std::string l =
      quoted(clip(params)) + "," + quoted(std::to_string(job.JOB_NO)) + "," + quoted(job.REFERENCE.clip()) +
      "," + date + "," + time + "," + quoted(place(job.FR_LOC.clip(), job.FR_DET1.clip())) + "," +
      quoted(place(job.TO_LOC.clip(), job.TO_DET1.clip())) + "," + quoted(job.POD_NAME.clip()) + ",,,\"\",02";
  return l + "\r\n";
}

}  // namespace vok::integration
