#pragma once
// The partner's shipment file with one value written otherwise, for both roads of its
// import (the service and the desktop's window of refused files): numbers read whole,
// with group marks (a comma or a blank between groups of three digits), places of 0 and
// more places than the column keeps; date-times with seconds, read by their field's 12
// characters. Those the job's columns can hold are booked as the file means them; the
// others are refused with the reason. The times written on the 12-hour clock are read
// by the three imports alike.
#include <string>
#include <vector>

#include "tests/integration/integration_fixture.h"

namespace vok::test {

struct ShipmentValueCase {
  std::string name;  // the file's name and its waybill
  std::string bytes;
  std::string query;  // booked: one value of the job, its number bound; refused: empty
  std::string expected;
};

// The sample with `from` written as `to`, under a waybill of its own.
inline ShipmentValueCase shipmentValueCase(const std::string& name, const std::string& from,
                                           const std::string& to, const std::string& query,
                                           const std::string& expected) {
  const std::string good = sample("qdex_shipment.xml");
  std::string bytes = replaced(good, from, to);
  EXPECT_NE(bytes, good) << name << ": the sample holds " << from;
  bytes = replaced(bytes, "HW-55501", name);
  return {name + ".xml", bytes, query, expected};
}

inline std::vector<ShipmentValueCase> bookedShipmentValues() {
  const std::string secondPack = "FROM inv_packid WHERE JOB_NO = ? AND PACK_ID = 'P2'";
  return {
      shipmentValueCase("HW-COMMA", "<TotalPieces>2</TotalPieces>", "<TotalPieces>10,000</TotalPieces>",
                        "SELECT ITEMS " + secondPack, "10000"),
      shipmentValueCase("HW-PLACES", "<TotalPieces>2</TotalPieces>", "<TotalPieces>12345.0</TotalPieces>",
                        "SELECT ITEMS " + secondPack, "12345"),
      shipmentValueCase("HW-VOLUME", "<TotalVolume>0.75</TotalVolume>",
                        "<TotalVolume>0.456700000</TotalVolume>", "SELECT CUBIC " + secondPack, "0.457"),
      shipmentValueCase("HW-BLANK", "<TotalGrossWeight>20</TotalGrossWeight>",
                        "<TotalGrossWeight>1 500</TotalGrossWeight>", "SELECT WEIGHT " + secondPack,
                        "1500.0"),
      shipmentValueCase("HW-PICKUP", "<PickupDateTime>202401311730</PickupDateTime>",
                        "<PickupDateTime>20240131173000</PickupDateTime>",
                        "SELECT CONCAT(PUP_REQ_DATE, ' ', PUP_REQ_TIME) FROM inv WHERE JOB_NO = ?",
                        "2024-01-31 17:30:00.00"),
      shipmentValueCase("HW-DELIVERY", "<DeliveryDateTime>202402010900</DeliveryDateTime>",
                        "<DeliveryDateTime>20240201090000</DeliveryDateTime>",
                        "SELECT CONCAT(DEL_REQ_DATE, ' ', DEL_REQ_TIME, ' ', DATA3) FROM inv JOIN inv_misc "
                        "USING (JOB_NO) WHERE JOB_NO = ? AND RECORD_TYPE = 'QDEX'",
                        "2024-02-01 09:00:00.00 DeliveryDateTime=202402010900"),
  };
}

inline std::vector<ShipmentValueCase> refusedShipmentValues() {
  return {
      shipmentValueCase("HW-LONG", "<TotalPieces>2</TotalPieces>", "<TotalPieces>100000</TotalPieces>", "",
                        "Value \"100000\" in TAG \"TotalPieces\" is invalid."),
      shipmentValueCase("HW-SHORT", "<TotalPieces>2</TotalPieces>", "<TotalPieces>1 5</TotalPieces>", "",
                        "Value \"1 5\" in TAG \"TotalPieces\" is invalid."),
      shipmentValueCase("HW-FRACTION", "<TotalPieces>2</TotalPieces>", "<TotalPieces>1.5</TotalPieces>", "",
                        "Value \"1.5\" in TAG \"TotalPieces\" is invalid."),
      shipmentValueCase("HW-GROUP", "<TotalGrossWeight>20</TotalGrossWeight>",
                        "<TotalGrossWeight>2 0</TotalGrossWeight>", "",
                        "Value \"2 0\" in TAG \"TotalGrossWeight\" is invalid."),
  };
}

// A ready or pick-up time written on the 12-hour clock, for the three imports: `clock`
// as the client files write a time ("hh:mm:ss", whose field is 8 characters wide), `stamp`
// as the partner's date-time ("yyyymmddhhmm", 12 wide) on 31 January 2024. The mark may
// lie beyond the width, and a zone after it is dropped; other text beyond the time makes
// no time, so a mark that cannot be read whole refuses the value, never books it 12 hours
// early. `expected` is the stored time; empty when the value is refused.
struct TwelveHourCase {
  std::string name;
  std::string clock;
  std::string stamp;
  std::string expected;
};

inline std::vector<TwelveHourCase> twelveHourTimes() {
  return {
      {"pm-beyond", "9:15:00 PM", "202401310915 PM", "21:15:00.00"},
      {"pm-joined", "9:15:00PM", "202401310915PM", "21:15:00.00"},
      {"pm-lower", "09:15:00 pm", "202401310915 pm", "21:15:00.00"},
      {"pm-dots", "9:15:00 P.M.", "202401310915 P.M.", "21:15:00.00"},
      {"am", "9:15:00 a.m.", "202401310915AM", "09:15:00.00"},
      {"noon", "12:30:00 PM", "202401311230 PM", "12:30:00.00"},
      {"midnight", "12:30:00 AM", "202401311230 AM", "00:30:00.00"},
      {"short", "9:15 PM", "202401310915 PM", "21:15:00.00"},
      {"more-beyond", "09:15:00.000 PM", "20240131091500 PM", "21:15:00.00"},
      {"dropped", "21:15:00.000", "20240131211500", "21:15:00.00"},
      {"hour-13", "13:15:00 PM", "202401311315 PM", ""},
      {"hour-0", "0:15:00 AM", "202401310015 AM", ""},
      {"no-break-space", "09:15:00\u00A0PM", "202401310915\u00A0PM", "21:15:00.00"},
      {"narrow-no-break-space", "9:15\u202FPM", "202401310915\u202FPM", "21:15:00.00"},
      {"zone", "9:15:00 PM +10:00", "202401310915 PM +10", "21:15:00.00"},
      {"zone-named", "9:15:00 pm UTC+10", "202401310915PM UTC", "21:15:00.00"},
      {"two-marks", "9:15 AM PM", "202401310915 PM PM", ""},
      {"split-mark", "9:15:00 P M", "202401310915 P M", ""},
      {"mark-and-more", "9:15:00 PMX", "202401310915 PMX", ""},
      {"zone-then-mark", "9:15:00 +10:00 PM", "202401310915 +10 PM", ""},
      {"words-after", "9:15:00 tonight", "202401310915 tonight", ""},
  };
}

}  // namespace vok::test
