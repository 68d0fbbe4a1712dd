#pragma once
// Start and stop of the vokmnt library (once each; see library_chain.h).
namespace vok {
class ErrorManager;
class IniFile;
}  // namespace vok

void VOKMNT_INIT(vok::ErrorManager* CURGLOBALERRORS, vok::IniFile* CURINIMGR);
void VOKMNT_KILL();
