#pragma once
// The two layouts clients send jobs in. XML1: root `job` with the job fields, the
// groups `pickup_address`, `delivery_address`, `service_details` and the lists
// `extra_leg` and `container`. XML2: root `vestrum`, one `shipment`, told apart by a
// non-blank `kqf_account`; it is turned into the XML1 working record. Element names
// match in any case; texts are cut to their widths. The values read as numbers, dates,
// times and the job number come whole: the import's check refuses one longer than its
// field (`ValueWidths`), so it is never read from its first characters.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "integration/library/xml_file.h"

namespace vok::integration {

// The widths (characters) of the fields the import reads as values, as each layout
// gives them; XML2 has no job number, amount, legs or containers.
struct ValueWidths {
  std::size_t jobNo, jobDate, timeReady, codAmount, items, weight, cubic, legItems, legWeight, legCubic,
      containerWeight;
};
inline constexpr ValueWidths kXml1Widths{20, 10, 8, 20, 5, 10, 10, 5, 10, 10, 20};
// qty, weight and volume are taken by their first 5, 10 and 10 characters.
inline constexpr ValueWidths kXml2Widths{0, 10, 6, 0, 5, 10, 10, 0, 0, 0, 0};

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
