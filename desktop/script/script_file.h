#pragma once
// Headless runs of the desktop program: a script file of steps for the frame's thread,
// one step a line ('#' starts a comment):
//   type <control> <text>        press <control>          menu <item text or name>
//   answer <button> <text>       always <button> <text>   close
//   idle <milliseconds>
// where <button> is ok, yes, no, cancel, retry, abort or ignore.
#include <istream>
#include <string>

#include "platform/ui/scripted_event_source.h"

namespace vok::desktop {

// Adds the steps read from `in` to `script`; false with `problem` set on the first line
// that cannot be read (steps before it stay added).
bool readScript(std::istream& in, ui::ScriptedEventSource& script, std::string& problem);

}  // namespace vok::desktop
