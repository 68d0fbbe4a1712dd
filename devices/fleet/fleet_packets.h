#pragma once
// The fleet system's text: packets, each ended by the two characters "\l" (a backslash
// and the letter l), possibly followed by a line end. Text arrives in pieces; a packet
// is taken as soon as its end has arrived, so one packet split over several receives is
// handled once. A packet is split at "," into at most nine fields; the second character
// of field 2 is its kind: J job status, T delivery report, M a device message (field 2
// from its second character), S device log-on or log-off.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vok::devices {

class PacketReader {
 public:
  // Longest text kept while waiting for a packet's end; beyond it the text is dropped
  // (a peer that never ends its packets cannot fill the server's memory).
  static constexpr std::size_t kMaxPending = 131072;

  // The packets completed by `received`, in order.
  std::vector<std::string> add(std::string_view received);
  std::size_t pendingSize() const { return pending_.size(); }
  bool overflowed() const { return overflowed_; }

 private:
  std::string pending_;
  bool overflowed_ = false;
};

struct FleetPacket {
  std::vector<std::string> fields;  // at most nine
  char kind = 0;
  std::string field1;  // cut to 20 characters, trailing blanks removed
  std::string code;    // field 3, its first two characters
  std::string field(std::size_t n) const {
    return n >= 1 && n <= fields.size() ? fields[n - 1] : std::string();
  }
};

FleetPacket parsePacket(std::string_view packet);

}  // namespace vok::devices
