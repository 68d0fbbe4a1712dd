#pragma once
// The desktop program starts every library it links in a fixed order and stops them in
// the same order (not reversed), each once.
namespace vok {
class ErrorManager;
class IniFile;
}  // namespace vok

namespace vok::desktop {

void startLibraries(ErrorManager* errors, IniFile* ini);
void stopLibraries();

}  // namespace vok::desktop
