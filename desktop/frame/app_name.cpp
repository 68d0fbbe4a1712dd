/*
 * Defines the global that the program's other sources declare through the header.
 */
#include "desktop/frame/app_name.h"

vok::Text<20> AppNameDesc;
