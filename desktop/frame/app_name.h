#pragma once
// The program's name as the login kit shows and records it ("VOKSQL"), set once while
// the program starts, before any thread of its own runs.
#include "platform/base/fixed_text.h"

extern vok::Text<20> AppNameDesc;
