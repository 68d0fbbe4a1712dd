#include "integration/library/job_file_layout.h"

#include "integration/library/xml_file.h"
#include "platform/base/text_util.h"
#include "services/mail/address_list.h"

namespace vok::integration {

namespace {

bool isNamed(pugi::xml_node node, const char* name) {
  return node.type() == pugi::node_element && upper(node.name()) == upper(name);
}

// The client layout's marks on its `job` root.
bool hasClientJobMarks(pugi::xml_node job) {
  for (const char* mark : {"job_type", "job_no", "pickup_address", "delivery_address", "service_details",
                           "extra_leg", "container"})
    if (childNamed(job, mark)) return true;
  return false;
}

// The first `job` element at or below `node` in document order, no deeper than a job
// file goes (the part of a broken file read before the break has had no depth check).
pugi::xml_node firstJobElement(pugi::xml_node node, int depth = 0) {
  if (depth > kMaxJobFileDepth) return {};
  for (pugi::xml_node c = node; c; c = c.next_sibling()) {
    if (isNamed(c, "job")) return c;
    if (pugi::xml_node inner = firstJobElement(c.first_child(), depth + 1)) return inner;
  }
  return {};
}

}  // namespace

JobFileLayout jobFileLayout(const pugi::xml_document& doc) {
  const pugi::xml_node root = doc.document_element();
  if (!root) return JobFileLayout::Unknown;
  if (isNamed(root, "vestrum")) return JobFileLayout::ClientXml;
  if (isNamed(root, "job"))
    return hasClientJobMarks(root) ? JobFileLayout::ClientXml : JobFileLayout::OlderJobs;
  if (pugi::xml_node job = firstJobElement(root.first_child()); job && !hasClientJobMarks(job))
    return JobFileLayout::OlderJobs;
  return JobFileLayout::Unknown;
}

std::string fileMailAddress(const pugi::xml_document& doc) {
  const pugi::xml_node root = doc.document_element();
  if (isNamed(root, "vestrum"))
    return childText(childNamed(childNamed(root, "shipment"), "originator"), "user_email_address", 255);
  return childText(firstJobElement(doc.first_child()), "email_address", 255);
}

std::string oneMailAddress(const std::string& value) {
  const mail::AddressList list = mail::parseAddressList(value);
  if (!list.ok() || list.entries.empty()) return {};
  const std::string& address = list.entries.front().envelope;
  return address.size() <= 60 ? address : std::string();
}

}  // namespace vok::integration
