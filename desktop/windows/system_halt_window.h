#pragma once
// SystemHaltScreen, the window "Set System Halt Flag": sets or clears the halt flag
// (GLO.SYSTEMHALT) and writes it to "SystemHalt" in section "Global" of GLO.INI_FILE,
// which stops every later start of the programs. Running copies go on.
// Needs "Access" on "SystemHaltScreen"; started by the frame on a thread of its own.
void SystemHaltScreen();
