#pragma once
// Record navigation between a form and the list that called it. The list offers itself
// for the length of one form call; the form takes the offer when it starts (so that
// windows the form calls in turn never see it) and shows its toolbar row of record
// buttons. A record button ends the form the way OK does (a view just closes) and
// leaves the direction in VCRREQUEST; the list then moves its selection that way and
// calls the form again for the row it moved to.
namespace vok::ui {

namespace vcr {
inline constexpr int None = 0;
inline constexpr int First = 1;
inline constexpr int Prior = 2;
inline constexpr int Next = 3;
inline constexpr int Last = 4;
}  // namespace vcr

class RecordNavigator {
 public:
  virtual ~RecordNavigator() = default;
  // True when the list has a row in that direction from its selected one.
  virtual bool canMove(int direction) const = 0;
};

// Offers `navigator` to the next form started on this thread, until destroyed.
class OfferNavigator {
 public:
  explicit OfferNavigator(RecordNavigator& navigator);
  ~OfferNavigator();
  OfferNavigator(const OfferNavigator&) = delete;
  OfferNavigator& operator=(const OfferNavigator&) = delete;

 private:
  RecordNavigator* previous_;
};

// The offer standing on this thread, withdrawn (null when there is none).
RecordNavigator* takeNavigator();

}  // namespace vok::ui
