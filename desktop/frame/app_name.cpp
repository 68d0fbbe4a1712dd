#include "desktop/startup/app_name.h"

vok::Text<20> AppNameDesc;
