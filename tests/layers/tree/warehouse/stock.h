/*
 * Declares the stock count, computed from a window it only reads.
 */
#pragma once
#include "platform/ui/window.h"

int stockOnHand(const Window& window);
