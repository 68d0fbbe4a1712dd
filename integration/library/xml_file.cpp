#include "integration/library/xml_file.h"

#include <cctype>

#include "platform/base/same_text.h"
#include "platform/base/text_util.h"

namespace vok::integration {

namespace {

bool sameName(std::string_view a, std::string_view b) { return sameTextIgnoringCase(a, b); }

// A document type declaration anywhere before the root (or at all) is refused.
bool declaresDocumentType(std::string_view bytes) {
  for (std::size_t at = bytes.find("<!"); at != std::string_view::npos; at = bytes.find("<!", at + 2)) {
    std::string word(bytes.substr(at + 2, 7));
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (word == "DOCTYPE" || word.rfind("ENTITY", 0) == 0) return true;
  }
  return false;
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

void parseJobXml(std::string_view bytes, XmlFile& into) {
  into.problem.clear();
  into.notWellFormed = false;
  into.doc.reset();
  if (bytes.size() > kMaxJobFileBytes) {
    into.problem = "the file is larger than " + std::to_string(kMaxJobFileBytes / (1024 * 1024)) + " MB";
    return;
  }
  if (declaresDocumentType(bytes)) {
    into.problem = "the file declares a document type or entities, which job files never do";
    return;
  }
  if (!validUtf8(bytes)) {
    // Files declaring another encoding are converted by the parser; plain bytes that are
    // not UTF-8 and declare nothing are refused here rather than stored garbled.
    if (bytes.find("encoding=") == std::string_view::npos) {
      into.problem = "the file is not UTF-8 text and declares no other encoding";
      return;
    }
  }
  const unsigned options = pugi::parse_default & ~pugi::parse_doctype;
  const pugi::xml_parse_result r =
      into.doc.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto);
  if (!r) {
    // The tree read so far stays: it may name whom to tell.
    into.problem = std::string("the file is not well-formed XML (") + r.description() + " at byte " +
                   std::to_string(r.offset) + ")";
    into.notWellFormed = true;
    return;
  }
  if (!into.doc.document_element()) {
    into.problem = "the file holds no element";
    into.notWellFormed = true;
    return;
  }
  // Job files are a few levels deep; a deeper one is refused, so nothing that walks
  // the tree can run out of stack.
  struct DepthCheck : pugi::xml_tree_walker {
    bool tooDeep = false;
    bool for_each(pugi::xml_node&) override {
      if (depth() > kMaxJobFileDepth) tooDeep = true;
      return !tooDeep;
    }
  } walker;
  into.doc.traverse(walker);
  if (walker.tooDeep) {
    into.problem = "the file's elements are nested more than " + std::to_string(kMaxJobFileDepth) + " deep";
    into.doc.reset();
  }
}

pugi::xml_node childNamed(pugi::xml_node parent, std::string_view name) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && sameName(c.name(), name)) return c;
  return {};
}

std::vector<pugi::xml_node> childrenNamed(pugi::xml_node parent, std::string_view name) {
  std::vector<pugi::xml_node> out;
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && sameName(c.name(), name)) out.push_back(c);
  return out;
}

std::string childValue(pugi::xml_node parent, std::string_view name) {
  const pugi::xml_node c = childNamed(parent, name);
  if (!c) return {};
  return trimmed(c.child_value());
}

std::string childText(pugi::xml_node parent, std::string_view name, std::size_t width) {
  return std::string(utf8Cut(childValue(parent, name), width));
}

}  // namespace vok::integration
