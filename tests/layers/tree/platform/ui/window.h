/*
 * Defines the title-holding aggregate that the invoice and stock counts read.
 */
#pragma once
#include "platform/base/text.h"

struct Window {
  std::string title;
};
