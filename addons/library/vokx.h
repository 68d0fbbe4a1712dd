#pragma once
// Start and stop of the vokx library (once each; see library_chain.h).
namespace vok {
class ErrorManager;
class IniFile;
}  // namespace vok

void VOKX_INIT(vok::ErrorManager* CURGLOBALERRORS, vok::IniFile* CURINIMGR);
void VOKX_KILL();
