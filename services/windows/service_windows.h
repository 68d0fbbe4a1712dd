#pragma once
// Plugs the windows of the shared services into the procedures that open them: the
// connection window into `CONNECTTOMYSQL` and the "Send Email" window into `EMAIL_SEND`.
// A program with windows calls it once at start; headless programs leave it out.
namespace vok::windows {

void installServiceWindows();

}  // namespace vok::windows
