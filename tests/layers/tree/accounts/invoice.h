/*
 * Declares the invoice total, computed from a window it only reads.
 */
#pragma once
#include "platform/ui/window.h"

int invoiceTotal(const Window& window);
