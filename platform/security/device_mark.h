#pragma once
// The mark a browser or a desktop gets when its user logs in: a random number signed for
// that user's login name. A client that carries a good mark has logged in as that user
// before, so its checks are counted on their own (login_throttle.h) and no stranger's
// guesses elsewhere hold it back.
//
// The signing key is a file of the account the checking program runs as (in its own
// configuration folder, readable by that account alone), made at random the first time:
// not the database, whose rows every program's account reads and writes, so no one with
// the database's password or a settings window can read the key, forge marks or change
// it. A lost key only makes the marks given before it unknown: their users count as new
// clients until they log in again.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vok::security {

// The folder of the key and of the desktop's own marks: $XDG_CONFIG_HOME/vok, else
// ~/.config/vok, unless set (tests).
std::filesystem::path markFolder();
void setMarkFolder(std::filesystem::path folder);

// A new mark for `login` (folded as the hold counts it); empty when the key cannot be
// had.
std::string newMark(std::string_view login);
// The mark's own number when `mark` is a good mark of `login`.
std::optional<std::string> markNumber(std::string_view mark, std::string_view login);

// The desktop's marks, one per login it logged in as (its file in the mark folder).
std::vector<std::string> desktopMarks();
// Keeps `mark` for `login` in place of that login's earlier one.
void keepDesktopMark(std::string_view login, const std::string& mark);

}  // namespace vok::security
