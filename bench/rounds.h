#pragma once
// Paired rounds of a comparison: our code and the fastest honest form of the same work,
// timed side by side in each round so that a change in the machine's load falls on both.
// Each round's ratio is printed as it comes; at the end the spread and, where the bench
// has one, whether its bound held in every round.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace vok::bench {

class Rounds {
 public:
  // `bound` 0: the bench states no bound, only the spread is printed.
  explicit Rounds(std::string what, double bound = 0, std::string ours = "ours", std::string bare = "bare")
      : what_(std::move(what)), ours_(std::move(ours)), bare_(std::move(bare)), bound_(bound) {}

  // One round: our figure and the bare figure in the same unit, smaller is faster
  // (times), or larger is faster when `higherIsFaster` (rates).
  void add(double ours, double bare, const char* unit, bool higherIsFaster = false) {
    const double ratio = higherIsFaster ? bare / ours : ours / bare;
    ratios_.push_back(ratio);
    std::printf("  %s round %zu: %s %.1f %s, %s %.1f %s, ratio %.2f\n", what_.c_str(), ratios_.size(),
                ours_.c_str(), ours, unit, bare_.c_str(), bare, unit, ratio);
    std::fflush(stdout);
  }

  // A round whose line the bench prints itself.
  void record(double ratio) { ratios_.push_back(ratio); }

  // Prints the spread and the bound; true when there is no bound or it held every round.
  bool report() const {
    if (ratios_.empty()) return false;
    std::vector<double> sorted = ratios_;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%s: ratio min %.2f, median %.2f, max %.2f over %zu rounds", what_.c_str(), sorted.front(),
                sorted[sorted.size() / 2], sorted.back(), sorted.size());
    const bool held = bound_ <= 0 || sorted.back() <= bound_;
    if (bound_ > 0) std::printf("; bound <= %.2f %s", bound_, held ? "held in every round" : "NOT held");
    std::printf("\n");
    return held;
  }

 private:
  std::string what_, ours_, bare_;
  double bound_;
  std::vector<double> ratios_;
};

}  // namespace vok::bench
