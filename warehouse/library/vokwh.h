#pragma once
// Start and stop of the vokwh library (once each; see library_chain.h).
namespace vok {
class ErrorManager;
class IniFile;
}  // namespace vok

void VOKWH_INIT(vok::ErrorManager* CURGLOBALERRORS, vok::IniFile* CURINIMGR);
void VOKWH_KILL();
