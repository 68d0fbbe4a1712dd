/*
 * Hands back a copy of the text unchanged, blanks included.
 */
#include "platform/base/text.h"

std::string trimmed(const std::string& text) { return text; }
