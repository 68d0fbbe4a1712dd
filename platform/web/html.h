#pragma once
// Escaping for what the web kit writes: every value from data goes through one of these
// before it reaches a page, so no value can open a tag, end an attribute or a script.
#include <string>
#include <string_view>

namespace vok::web {

// Text for an HTML element's content or a double- or single-quoted attribute value.
std::string escapeHtml(std::string_view text);

// A URL component: letters, digits and "-._~" stay, everything else is %XX.
std::string urlEncode(std::string_view text);

// Lower case of ASCII letters (page names, tag names, request value names).
std::string lowerAscii(std::string_view text);

// A name as it stands in element ids and part names: every ":" written "__"
// ("INV:POD_NAME" gives "INV__POD_NAME").
std::string noColon(std::string_view name);

// The id of a division the kit opens with the name `name`: the name in lower case,
// without colons, with "_div" appended ("Agent_BrowseINV_INV:JOB_NO_7" gives
// "agent_browseinv_inv__job_no_7_div"). The page script finds divisions by these ids.
std::string divisionId(std::string_view name);

// The text without trailing blanks.
std::string_view clipRight(std::string_view text);

// Compares two secrets in time that does not depend on where they differ.
bool sameSecret(std::string_view a, std::string_view b);

}  // namespace vok::web
