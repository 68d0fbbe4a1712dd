#pragma once
// Which import a job file in a client's folder belongs to. vokxml and xjobgate watch the
// same folders; each takes only the files of the layouts it knows and gives the others
// back, so an update file of the client import is never booked as an older-layout job.
//
// The client import (vokxml): root `vestrum` (XML2), or root `job` carrying any of the
// elements only its layout has (`job_type`, `job_no`, the groups `pickup_address`,
// `delivery_address`, `service_details`, the lists `extra_leg`, `container`).
// The older import (xjobgate): `job` records with none of those, their fields flat
// (`PU_SUBURB`, `DEL_SUBURB`, `SERVICE_CODE`, ...), as the root or under another element.
// Anything else is no one's layout; the client import refuses it.
#include <pugixml.hpp>
#include <string>

namespace vok::integration {

enum class JobFileLayout { ClientXml, OlderJobs, Unknown };

JobFileLayout jobFileLayout(const pugi::xml_document& doc);

// The e-mail address a file gives for its job (`email_address` of either `job` layout,
// XML2's `originator/user_email_address`), read also from the part of a file that
// parsed before it broke off, so a refused file can be reported to its sender. As
// written; `oneMailAddress` checks it.
std::string fileMailAddress(const pugi::xml_document& doc);

// One recipient from a value of a job file: the first entry of a list (a file never
// makes the system mail several addresses), checked as an address; "" when there is
// no usable address.
std::string oneMailAddress(const std::string& value);

}  // namespace vok::integration
