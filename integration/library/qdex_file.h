#pragma once
// The partner's shipment file (QDEX layout): within the element `Message`, one
// `Header`, repeated `Address`, `Pack` and `Measurements`, one `DeliveryTerms`. Element
// names match the fields in any case; texts and date-times are cut to their widths, while
// the numbers come whole (the import refuses one its column cannot hold); missing
// elements leave fields blank. The n-th `Pack` goes with the n-th `Measurements`.
#include <string>
#include <vector>

#include "integration/library/xml_file.h"

namespace vok::integration {

struct QdexHeader {
  std::string HAWB, CLIENT, SERVICECODE, CUSTOMERREFNO, PICKUPDATETIME, DELIVERYDATETIME, REQNUMBERTRUCKS,
      SPECIALINSTRUCTIONS;
};

struct QdexAddress {
  std::string ADDRESSTYPE, ADDRESSID, ADDRESSNAME1, ADDRESSNAME2, ADDRESSNAME3, ADDRESSLINE1, ADDRESSLINE2,
      ADDRESSCITY, ADDRESSZIP, ADDRESSCOUNTRY, ADDRESSPHONE, ADDRESSCONTACT, ADDRESSFAX, ADDRESSEMAIL;
};

struct QdexPack {
  std::string SO, PACK_ID, EDI;
};

struct QdexMeasurements {
  std::string TOTALGROSSWEIGHT, TOTALPIECES, TOTALVOLUME, LENGTH, LENGTHUOM, WIDTH, WIDTHUOM, HEIGHT,
      HEIGHTUOM;
};

struct QdexTerms {
  std::string INCOTERM, INCOTERMPLACE;
};

struct QdexShipment {
  QdexHeader header;
  std::vector<QdexAddress> addresses;
  std::vector<QdexPack> packs;
  std::vector<QdexMeasurements> measurements;
  QdexTerms terms;
};

QdexShipment readQdexShipment(const pugi::xml_document& doc);

}  // namespace vok::integration
