#pragma once
// Reading the job files clients and partners send. A file is refused before it is
// parsed when it is larger than the importer takes or declares a document type (the
// only way to define entities, so no entity expansion can blow up); a file that is not
// well-formed XML, or nests its elements deeper than any job file, is refused with the
// reason. Element names are matched
// without regard to case; values come back as text cut to a width in characters, or
// whole for the values read as numbers.
#include <cstddef>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vok::integration {

inline constexpr std::size_t kMaxJobFileBytes = 20u * 1024u * 1024u;
inline constexpr int kMaxJobFileDepth = 32;

struct XmlFile {
  pugi::xml_document doc;      // after a parse error: the part read before it
  std::string problem;         // empty when the file was read
  bool notWellFormed = false;  // empty or broken off: perhaps an upload not finished yet
  bool ok() const { return problem.empty(); }
};

// Reads and parses `bytes` (the whole file).
void parseJobXml(std::string_view bytes, XmlFile& into);

// The first child element of `parent` named `name` (any case); empty when none.
pugi::xml_node childNamed(pugi::xml_node parent, std::string_view name);
// Every child element of `parent` named `name`, in file order.
std::vector<pugi::xml_node> childrenNamed(pugi::xml_node parent, std::string_view name);
// The text of the child `name`, surrounding blanks removed, cut to `width` characters.
std::string childText(pugi::xml_node parent, std::string_view name, std::size_t width);
// The text of the child `name`, surrounding blanks removed, whole: for a value read as a
// number, which is never read from its first characters ("100000" is no 10000).
std::string childValue(pugi::xml_node parent, std::string_view name);

}  // namespace vok::integration
