#pragma once
// The schema check the desktop makes after login: the database is brought up to the
// dictionary (missing tables, columns and indexes are added); false when that fails, and
// the program then ends.
namespace vok {
class ErrorManager;
class IniFile;
}  // namespace vok

void VOKDBSUPDATE_INIT(vok::ErrorManager* errors, vok::IniFile* ini);
void VOKDBSUPDATE_KILL();
bool CHECKDATABASESCHEMAUPDATE();
