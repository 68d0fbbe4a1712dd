#pragma once
// The warehouse reports are laid out in thousandths of an inch, as their forms were drawn.

namespace vok::wh {

// Points (1/72 inch) of `thousandths` of an inch.
constexpr double in(double thousandths) { return thousandths * 0.072; }

}  // namespace vok::wh
