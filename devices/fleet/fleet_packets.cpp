/*
 * Turns the fleet link's raw text into packets and packets into fields. PacketReader::add() keeps
 * an unfinished tail in pending_ for the next call; parsePacket() holds no state.
 */
#include "devices/fleet/fleet_packets.h"

#include "platform/base/text_util.h"

namespace vok::devices {

std::vector<std::string> PacketReader::add(std::string_view received) {
  std::vector<std::string> packets;
  pending_.append(received);
  for (;;) {
    const auto end = pending_.find("\\l");
    if (end == std::string::npos) break;
    std::string packet = pending_.substr(0, end);
    std::size_t next = end + 2;
    // The line end after a packet's end belongs to no packet.
    while (next < pending_.size() && next < end + 4 && (pending_[next] == '\r' || pending_[next] == '\n'))
      ++next;
    // A line end that arrives only with the next piece stays at the head of pending_ and is
    // stripped from the next packet below.
    pending_.erase(0, next);
    while (!packet.empty() && (packet.front() == '\r' || packet.front() == '\n')) packet.erase(0, 1);
    if (!clip(packet).empty()) packets.push_back(std::move(packet));
  }
  if (pending_.size() > kMaxPending) {
    pending_.clear();
    overflowed_ = true;
  }
  return packets;
}

FleetPacket parsePacket(std::string_view packet) {
  FleetPacket p;
  std::string_view rest = packet;
  while (p.fields.size() < 9) {
    const auto comma = rest.find(',');
    if (comma == std::string_view::npos) {
      p.fields.emplace_back(clip(rest));
      break;
    }
    p.fields.emplace_back(rest.substr(0, comma));
    rest = rest.substr(comma + 1);
  }
  p.field1 = clip(utf8Cut(p.field(1), 20));
  p.code = clip(p.field(3).substr(0, 2));
  const std::string f2 = p.field(2);
  // "19,AJ,012" gives kind J and code "01"; a field 2 shorter than two characters gives kind 0,
  // which applyPacket() only logs.
  p.kind = f2.size() >= 2 ? f2[1] : 0;
  return p;
}

}  // namespace vok::devices
