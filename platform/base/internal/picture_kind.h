#pragma once
// Shared by the picture implementation files; not part of the public API.

#include <string>
#include <string_view>

#include "platform/base/decimal.h"

namespace vok::internal {

enum class PictureKind { Number, Date, Time, String };

// The kind from the letter after '@'; throws std::invalid_argument otherwise.
PictureKind pictureKind(std::string_view picture);

// The characters after "@x".
inline std::string_view pictureBody(std::string_view picture) { return picture.substr(2); }

[[noreturn]] void badPicture(std::string_view picture);

// Number pictures (picture_number.cpp).
int numberPicturePlaces(std::string_view picture);
int numberPictureWidth(std::string_view picture);
// Too wide for the picture: '#'s, or (`shownWhole`) the number longer than the picture.
std::string formatNumber(const Decimal& value, std::string_view picture, bool shownWhole = false);

// Maps a separator modifier of a date or time picture to the character
// shown; 0 when `c` is not a separator modifier.
char separatorFor(char c);

}  // namespace vok::internal
