/*
 * Gives as invoice total the byte length of the window's title.
 */
#include "accounts/invoice.h"

int invoiceTotal(const Window& window) { return static_cast<int>(window.title.size()); }
