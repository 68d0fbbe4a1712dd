#pragma once
// The despatch windows about the drivers' devices (vokinv), each run on the caller's
// thread with its buffers.
#include <string>

// MDT_SERVERSTOPPEDMSG: the warning that the device message server seems to have
// stopped, showing `messageText` ("Last Run: " and the server's last cycle). OK and
// Cancel both close it; it records nothing.
void MDT_ServerStoppedMsg(const std::string& messageText);

// CHECKPDASOFTWARE: the drivers whose devices are logged on today, with the software
// version each device last reported; a button asks the selected driver's device for
// its version through the device message queue. Needs the right "Access".
void CheckPDASoftware();
