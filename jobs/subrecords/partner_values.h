#pragma once
// The text the partner document view shows: the items that the partner XML import kept
// in the job's `INV_MISC` rows whose record type begins with "QDEX" ("QDEX" the job's
// items, "QDEX-SH" the shipper's, "QDEX-ST" the ship-to address), one item a line, the
// two address sections under their headings, cut at 3999 characters.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vok::jobs {

inline constexpr std::size_t kPartnerTextMost = 3999;

struct PartnerRow {
  std::string recordType;
  std::array<std::string, 20> items;  // `IMSC.DATA1` ... `IMSC.DATA20`
};

// The text of the rows in the order given.
std::string partnerValuesText(const std::vector<PartnerRow>& rows);

// The job's "QDEX" rows in record-type order; nullopt when the statement failed.
std::optional<std::vector<PartnerRow>> readPartnerRows(std::uint32_t jobNo);

}  // namespace vok::jobs
