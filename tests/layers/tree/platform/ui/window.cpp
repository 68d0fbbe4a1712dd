/*
 * Builds a window whose title is the given text passed through trimmed().
 */
#include "platform/ui/window.h"

Window titled(const std::string& title) { return {trimmed(title)}; }
