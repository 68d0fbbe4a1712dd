#include "warehouse/stock.h"

// Reaches the base through the window library it links.
#include "platform/base/text.h"

int stockOnHand(const Window& window) { return static_cast<int>(trimmed(window.title).size()); }
