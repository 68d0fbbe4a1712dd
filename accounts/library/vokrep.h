#pragma once
// Start and stop of the vokrep library (once each; see library_chain.h).
namespace vok {
class ErrorManager;
class IniFile;
}  // namespace vok

void VOKREP_INIT(vok::ErrorManager* CURGLOBALERRORS, vok::IniFile* CURINIMGR);
void VOKREP_KILL();
