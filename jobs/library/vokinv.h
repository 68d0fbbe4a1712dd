#pragma once
// Start and stop of the vokinv library (once each; see library_chain.h).
namespace vok {
class ErrorManager;
class IniFile;
}  // namespace vok

void VOKINV_INIT(vok::ErrorManager* CURGLOBALERRORS, vok::IniFile* CURINIMGR);
void VOKINV_KILL();
