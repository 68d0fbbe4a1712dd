/*
 * Picks a channel number by trying sources in turn: the client's default, the weight bands of the
 * service, then the pickup location; 0 means none was found. The lookups work through the shared
 * record buffers, so readService must load SERVICE before chargeable and band use its conversion
 * factor and limits. Callers must have the job in INV first.
 */
#include "jobs/booking/job_channel.h"

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/service.h"
#include "jobs/booking/booking_sql.h"
#include "platform/table/record_member.h"

namespace vok::booking {

namespace {

bool readService(std::string code) {
  if (ACCESS_SERVICE.sendSql("SELECT * FROM service WHERE SERVICE = ?", {std::move(code)}) != 0) return false;
  return ACCESS_SERVICE.nextRow() == 0;
}

// The greater of actual and cubic weight: with CUB_CONV 250, cubic 2 and weight 300 give 500.
Decimal chargeable(const Decimal& cubic, const Decimal& weight) {
  const Decimal cubicWeight = cubic * Decimal(static_cast<long long>(SERVICE.CUB_CONV));
  return weight > cubicWeight ? weight : cubicWeight;
}

// Both limits are inclusive: with limits 100 and 500, a weight of 100 takes the first channel, 500
// the second and 501 the third.
std::uint8_t band(const Decimal& weight) {
  if (Decimal(static_cast<long long>(SERVICE.CHANNEL_WEIGHT1)) >= weight) return SERVICE.CHANNEL_NUM1;
  if (weight <= Decimal(static_cast<long long>(SERVICE.CHANNEL_WEIGHT2))) return SERVICE.CHANNEL_NUM2;
  return SERVICE.CHANNEL_NUM3;
}

}  // namespace

std::uint8_t chooseJobChannel() {
  std::uint8_t channel = 0;
  if (!INV.CLIENT_CODE.empty() &&
      ACCESS_CUSTFILE.sendSql("SELECT * FROM custfile WHERE CLIENT_CODE = ?", {INV.CLIENT_CODE.clip()}) ==
          0 &&
      ACCESS_CUSTFILE.nextRow() == 0 && CUSTFILE.DEFAULT_CHANNEL_NUM != 0) {
    return CUSTFILE.DEFAULT_CHANNEL_NUM;
  }
  if (!INV.SERVICE.empty()) {
    Decimal jobWeight;
    if (readService(INV.SERVICE.clip())) {
      jobWeight = chargeable(INV.CUBIC, INV.WEIGHT);
      channel = band(jobWeight);
    }
    for (const auto& leg : readLegs(INV.JOB_NO)) {
      // Reading the leg's service replaces the row in SERVICE, so the leg is weighed and banded by
      // its own service, not the job's.
      if (!readService(leg.SERVICE.clip())) continue;
      const Decimal legWeight = chargeable(leg.CUBIC, leg.WEIGHT);
      if (legWeight > jobWeight) channel = band(legWeight);
    }
  }
  if (channel == 0 && !INV.FR_LOC.empty() &&
      ACCESS_LOCFILE.sendSql("SELECT * FROM locfile WHERE LOC = ?", {INV.FR_LOC.clip()}) == 0 &&
      ACCESS_LOCFILE.nextRow() == 0) {
    channel = LOCFILE.CHANNEL_NUM;
  }
  return channel;
}

std::uint8_t jobChannelOr(std::uint8_t given) {
  if (given == 0) return chooseJobChannel();
  // The job's own rule decides what it takes, so a job is never stored with a channel
  // its form refuses to save or the despatch board does not show.
  const std::uint8_t kept = INV.CHANNEL_NUM;
  // The field check reads the INV buffer, so the candidate is put there for the check and the old
  // value restored before either return.
  INV.CHANNEL_NUM = given;
  const int field =
      table::fieldIndexOf(ACCESS_INV.meta(), ACCESS_INV.buffer(), &dict::INV_Record::CHANNEL_NUM);
  const bool taken = ACCESS_INV.tryValidateField(field + 1) == 0;
  INV.CHANNEL_NUM = kept;
  return taken ? given : chooseJobChannel();
}

}  // namespace vok::booking
