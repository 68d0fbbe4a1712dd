#pragma once
// The two layouts clients send jobs in. XML1: root `job` with the job fields, the
// groups `pickup_address`, `delivery_address`, `service_details` and the lists
// `extra_leg` and `container`. XML2: root `vestrum`, one `shipment`, told apart by a
// non-blank `kqf_account`; it is turned into the XML1 working record. Element names
// match in any case; texts, dates and times are cut to their widths. The numbers and the
// job number come whole, never cut to their first characters ("100000" items is no
// 10000): the import reads each whole and refuses one its column cannot hold.
#include <string>
#include <string_view>
#include <vector>

#include "integration/library/xml_file.h"

namespace vok::integration {

struct ExtraLegFields {
  std::string service, items, weight, cubic, action, suburb, company, addr1, addr2, addr3, driverInstr;
};

struct ContainerFields {
  std::string number, seal, weight;
};

struct ClientJobFields {
  std::string layout;  // "XML1" or "XML2"
  std::string jobType, jobNo, email, clientCode, jobDate, timeReady, reference, orderNumber, contact,
      codAmount, osDestination, jobNotes, jobComments, driverInstr;
  std::string puSuburb, puCompany, puAddr1, puAddr2, puAddr3, puDriverInstr;
  std::string delAction, delSuburb, delCompany, delAddr1, delAddr2, delAddr3, delDriverInstr;
  std::string serviceCode, items, weight, cubic;
  std::vector<ExtraLegFields> legs;
  std::vector<ContainerFields> containers;
};

// Reads a parsed file into the working record (XML2 first, then XML1).
ClientJobFields readClientJob(const pugi::xml_document& doc);

}  // namespace vok::integration
