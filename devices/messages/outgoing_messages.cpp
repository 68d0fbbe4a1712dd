/*
 * Builds the text a server sends for one queue row. buildMessage picks the branch by the row's
 * type and the layout by variant and terminal type. Job rows go through jobMessage: readJob fills
 * the shared INV and CUSTFILE buffers, then lineJob, barJob or positionalJob reads them and adds
 * the extra legs from readLegs. The buffers are global, so nothing may reload them between readJob
 * and the end of the builder. Tarn texts leave here already wrapped in their envelope, and a row
 * with nothing to send yields an empty BuiltMessage.
 */
#include "devices/messages/outgoing_messages.h"

#include <cstdio>

#include "dictionary/reads/custfile.h"
#include "dictionary/reads/inv.h"
#include "dictionary/reads/timezone.h"
#include "dictionary/tables/inv_foj.h"
#include "jobs/despatch/devices/device_queue.h"
#include "jobs/despatch/devices/time_offset.h"
#include "platform/base/text_util.h"

namespace vok::devices {

namespace {

std::string num(long long v) { return std::to_string(v); }

// The remainder keeps the result at two digits, so stop 3 gives "03" and the text always fits the
// buffer.
std::string twoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v % 100);
  return buf;
}
std::string threeDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%03d", v % 1000);
  return buf;
}

// Joins whichever parts are set: date and time with one blank between them, either one alone
// without a stray blank, or an empty text when both are missing.
std::string dateTime(Date d, Time t) {
  std::string out = ymd(d);
  if (!t.empty()) out += (out.empty() ? "" : " ") + hms(t);
  return out;
}

// Day first, for the notices a driver reads; the data pairs use ymd instead.
std::string dmy(Date d) {
  if (d.empty()) return {};
  int y = 0, m = 0, day = 0;
  d.toYmd(y, m, day);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", day, m, y);
  return buf;
}

// The branch time of msglane's System message: now moved by the branch's offset.
Time branchTime(const DriverInfo& driver) {
  // This plain time is also the fallback: it is returned when the driver has no record, when the
  // branch has no TIMEZONE row, and when the moved time is zero or less.
  const Time now = Time::now();
  if (!driver.found) return now;
  dict::TIMEZONE_Record zone;
  if (!dict::readRow(zone, clip(driver.branch)).found) return now;
  const std::int32_t moved = MyTools.OffsetCurrentTime(static_cast<std::int32_t>(zone.OFFSET));
  return moved > 0 ? Time(moved) : now;
}

// The envelope of the fleet system around a bar-form message.
std::string textEnvelope(const QueueRow& row, const std::string& message) {
  // For terminal 17 and queue row 42 this gives "20,17,2,T+42+2+" and then the message. Only the
  // terminal id is cleaned here, so the message must already be built in the socket form; a comma
  // left in it would split the envelope.
  return "20," + cleanValue(clip(row.mdtId), Form::Socket) + ",2,T+" + num(row.recId) + "+2+" + message;
}

std::string deleteNotice(Variant v, const std::string& option, Date upTo) {
  // Msglane knows other option names than the two other variants. An option that is not in the
  // variant's own list gives an empty notice, and the DeleteData message is still built with an
  // empty Msg.
  if (v == Variant::Msglane) {
    if (option == "ClearAllDatabase")
      return "All jobs will now be cleared from this terminal. Press OK. Thank you.";
    if (option == "PartialDelete")
      return "All jobs up to and incuding " + dmy(upTo) +
             " will now be cleared from this terminal. Press OK. Thank you.";
    return {};
  }
  if (option == "ActiveJobs")
    return "All active jobs will now be cleared from this terminal. Press OK. Thank you.";
  if (option == "AllJobs")
    return "ALL active and non-active jobs will now be cleared from this terminal. Press OK. Thank you.";
  if (option == "CompletedJobs")
    return "Completed jobs up to and incuding " + dmy(upTo) +
           " will now be cleared from this terminal. Press OK. Thank you.";
  return {};
}

// Reads the job and its client into INV and CUSTFILE; false when the job is missing.
bool readJob(std::uint32_t jobNo, std::string& clientName) {
  // The job has to be read first because the client is looked up by INV.CLIENT_CODE. The builders
  // later take the branch from CUSTFILE as well as the name.
  if (!dict::readRow(INV, jobNo).found) return false;
  // A missing client reads as a cleared CUSTFILE.
  clientName = dict::readRow(CUSTFILE, INV.CLIENT_CODE.clip()).found ? CUSTFILE.NAME.clip() : "***";
  if (INV.TO_ACTION.empty()) INV.TO_ACTION = "D";  // in the buffer only: the job is not saved
  return true;
}

// Copies each row out of the shared INV_FOJ buffer, which the next fetch fills again. The order by
// POSITION puts the stops into the message in sequence. An empty list stands both for a job
// without extra legs and for a query that did not run.
std::vector<dict::INV_FOJ_Record> readLegs(std::uint32_t jobNo) {
  std::vector<dict::INV_FOJ_Record> legs;
  if (ACCESS_INV_FOJ.sendSql("SELECT * FROM inv_foj WHERE JOB_NO = ? ORDER BY POSITION",
                             {static_cast<long long>(jobNo)}) != 0)
    return legs;
  while (ACCESS_INV_FOJ.nextRow() == 0) legs.push_back(INV_FOJ);
  return legs;
}

// A zero amount becomes an empty text, so the message carries no "0.00" to collect.
std::string codAmount() { return INV.COD_AMT.value().isZero() ? std::string() : decimalText(INV.COD_AMT, 2); }

// Writes the job as one pair per line. Pick-up and delivery have their own key prefixes, Fr and
// To, while extra legs share the Foj keys and are told apart by a two-digit suffix. INV and
// CUSTFILE must already hold this job and its client.
std::string lineJob(const QueueRow& row, const std::string& client) {
  OutgoingMessage m(Form::Line);
  const std::string job = num(row.jobNo);
  m.add("MsgType", "J").add("JobID", job).add("JobNo", job).add("UID", num(row.driver));
  m.add("Date", ymd(INV.JOB_DATE)).add("Client", client).add("Phone", "").add("Contact", INV.CONTACT.view());
  m.add("Veh", "").add("Branch", CUSTFILE.BRANCH.view());
  m.add("Ready", INV.TIME_READY.empty() ? "" : hms(INV.TIME_READY));
  m.add("DelBy", INV.DEL_REQ_TIME.empty() ? "" : hms(INV.DEL_REQ_TIME));
  // The totals belong to the whole job and are written three times: for the job, for the pick-up
  // and for the delivery.
  const std::string items = num(INV.ITEMS), weight = decimalText(INV.WEIGHT, 1),
                    cubic = decimalText(INV.CUBIC, 3);
  m.add("Serv", INV.SERVICE.view()).add("JobItm", items).add("JobWgt", weight).add("JobCub", cubic);
  m.add("FrLegID", "01")
      .add("FrAct", "P")
      .add("FrArrTime", "")
      .add("TimePU", dateTime(INV.FR_DATE, INV.FR_TIME));
  m.add("FrCoy", INV.FR_DET1.view()).add("FrAdr1", INV.FR_DET2.view()).add("FrAdr2", INV.FR_DET3.view());
  m.add("FrAdr3", INV.FR_DET4.view()).add("FrLoc", INV.FR_LOC.view()).add("FrServ", INV.SERVICE.view());
  m.add("Items", items).add("Weight", weight).add("Cub", cubic);
  m.add("ToLegID", "02").add("ToAct", INV.TO_ACTION.view()).add("ToArrTime", "");
  m.add("TimeDel", dateTime(INV.TO_DATE, INV.TO_TIME)).add("PodName", INV.POD_NAME.view());
  m.add("ToCoy", INV.TO_DET1.view()).add("ToAdr1", INV.TO_DET2.view()).add("ToAdr2", INV.TO_DET3.view());
  m.add("ToAdr3", INV.TO_DET4.view()).add("ToLoc", INV.TO_LOC.view()).add("ToPh", "").add("ToCont", "");
  m.add("ToServ", INV.SERVICE.view()).add("ToItems", items).add("ToWeight", weight).add("ToCub", cubic);
  // Extra is a key that can occur several times: for the amount to collect, the destination, the
  // driver's instructions and the instructions of each leg. Each is left out when there is nothing
  // to say.
  if (!INV.COD_AMT.value().isZero()) m.add("Extra", "Collect $" + decimalText(INV.COD_AMT, 2));
  if (!INV.OS_DESTINATION.empty()) m.add("Extra", "Destination is " + INV.OS_DESTINATION.clip());
  // Cleaned before the cut because a carriage return grows into the four characters of "<BR>";
  // cutting first could let the value exceed 254. The second cleaning inside add changes nothing,
  // as no line break is left by then.
  if (const std::string instr = clip(INV.DRIVER_INSTR.view()); !instr.empty())
    m.add("Extra", utf8Cut(cleanValue(instr, Form::Line), 254));
  for (const auto& leg : readLegs(row.jobNo)) {
    // The leg at position 3 writes FojID03=03, FojAct03 and so on, so each key names its stop.
    const std::string nn = twoDigits(legStopNumber(leg.POSITION));
    m.add("FojID" + nn, nn).add("FojAct" + nn, leg.TO_ACTION.view()).add("FojArrTime" + nn, "");
    m.add("FojTimeDel" + nn, dateTime(leg.TO_DATE, leg.TO_TIME)).add("FojPod" + nn, leg.POD_NAME.view());
    m.add("FojCoy" + nn, leg.TO_DET1.view());
    // The three address parts share one value. "|" can divide them because the line form separates
    // pairs with line feeds and its cleaning leaves "|" alone.
    m.add("FojAdr" + nn, leg.TO_DET2.clip() + "|" + leg.TO_DET3.clip() + "|" + leg.TO_DET4.clip());
    m.add("FojPh" + nn, "").add("FojCont" + nn, "").add("FojLoc" + nn, leg.TO_LOC.view());
    m.add("FojSrv" + nn, leg.SERVICE.view()).add("FojItm" + nn, num(leg.ITEMS));
    m.add("FojWgt" + nn, decimalText(leg.WEIGHT, 1)).add("FojCub" + nn, decimalText(leg.CUBIC, 3));
    if (const std::string instr = clip(leg.DRIVER_INSTR.view()); !instr.empty())
      m.add("Extra", "At " + leg.TO_LOC.clip() + " do: " + instr);
  }
  return m.text();
}

// Serves the bar form and the socket form with the same pairs; only the cleaning, the cut of the
// instructions and the envelope differ. Keys such as Coy, Loc and Items repeat for each stop
// without a number, so the order of the adds alone ties a value to the AtPos before it. Moving a
// pair across an AtPos would give it to another stop.
std::string barJob(Form form, const QueueRow& row, const std::string& client) {
  OutgoingMessage m(form);
  const std::string job = num(row.jobNo);
  const std::string items = num(INV.ITEMS), weight = decimalText(INV.WEIGHT, 1),
                    cubic = decimalText(INV.CUBIC, 3);
  // Only the socket form limits instructions, to 255. Cutting before add cleans them is enough,
  // since socket cleaning never lengthens a text.
  auto instructions = [&](std::string_view text) {
    return form == Form::Socket ? std::string(utf8Cut(text, 255)) : std::string(text);
  };
  m.add("MsgType", "J").add("JobID", job).add("JobNo", job).add("Client", client);
  m.add("Branch", CUSTFILE.BRANCH.view()).add("Cont", INV.CONTACT.view()).add("UID", num(row.driver));
  m.add("Date", ymd(INV.JOB_DATE))
      .add("Ready", shortTime(INV.TIME_READY))
      .add("DelBy", shortTime(INV.DEL_REQ_TIME));
  m.add("COD", codAmount()).add("FinalDest", INV.OS_DESTINATION.view());
  // The pick-up is stop 001 and the delivery below is stop 002; extra legs follow with their own
  // position, such as 003.
  m.add("AtPos", "001")
      .add("Act", "P")
      .add("Act_Date", ymd(INV.FR_DATE))
      .add("Act_Time", shortTimeBlank(INV.FR_TIME));
  m.add("Coy", INV.FR_DET1.view()).add("Adr1", INV.FR_DET2.view()).add("Adr2", INV.FR_DET3.view());
  m.add("Loc", INV.FR_LOC.view()).add("Serv", INV.SERVICE.view()).add("Items", items).add("Weight", weight);
  m.add("Cub", cubic);
  m.add("AtPos", "002").add("Act", INV.TO_ACTION.view()).add("Act_Date", ymd(INV.TO_DATE));
  m.add("Act_Time", shortTimeBlank(INV.TO_TIME)).add("Act_POD", INV.POD_NAME.view());
  m.add("Coy", INV.TO_DET1.view()).add("Adr1", INV.TO_DET2.view()).add("Adr2", INV.TO_DET3.view());
  m.add("Loc", INV.TO_LOC.view()).add("Serv", INV.SERVICE.view()).add("Items", items).add("Weight", weight);
  m.add("Cub", cubic).add("DrivInstr", instructions(clip(INV.DRIVER_INSTR.view())));
  m.add("Act_Note", INV.GOODS_COND.view());
  for (const auto& leg : readLegs(row.jobNo)) {
    m.add("AtPos", threeDigits(legStopNumber(leg.POSITION))).add("Act", leg.TO_ACTION.view());
    m.add("Act_Date", ymd(leg.TO_DATE)).add("Act_Time", shortTimeBlank(leg.TO_TIME));
    m.add("Act_POD", leg.POD_NAME.view()).add("Act_Note", leg.GOODS_COND.view());
    m.add("Coy", leg.TO_DET1.view()).add("Adr1", leg.TO_DET2.view()).add("Adr2", leg.TO_DET3.view());
    m.add("Adr3", leg.TO_DET4.view()).add("Loc", leg.TO_LOC.view()).add("Serv", leg.SERVICE.view());
    m.add("Items", num(leg.ITEMS))
        .add("Weight", decimalText(leg.WEIGHT, 1))
        .add("Cub", decimalText(leg.CUBIC, 3));
    m.add("DrivInstr", instructions(clip(leg.DRIVER_INSTR.view())));
  }
  // The envelope goes on last, around the finished pairs, and is used for the socket form only.
  if (form == Form::Socket) return textEnvelope(row, m.text());
  return m.text();
}

// A field of the positional job: no "+" (it joins the fields) and no comma (the envelope).
std::string pos(std::string_view value) {
  // "A+B, C" becomes "A B; C": the socket cleaning takes care of the comma, and the loop replaces
  // the "+" that this layout uses between fields.
  std::string out = clip(cleanValue(value, Form::Socket));
  for (char& c : out)
    if (c == '+') c = ' ';
  return out;
}

// Writes the job as bare values joined by "+", with no keys. A value is known only by its place,
// so each entry must stay present even when it is empty.
std::string positionalJob(const QueueRow& row, const std::string& client) {
  const std::string instr = pos(utf8Cut(clip(INV.DRIVER_INSTR.view()), 255));
  // The list holds 28 fields: ten for the job, seven for the pick-up from "01" on, and eleven for
  // the delivery from "02" on. The empty strings hold places. Adding or dropping an entry shifts
  // all that follow.
  std::vector<std::string> f = {num(row.jobNo),
                                ymd(INV.JOB_DATE),
                                shortTime(INV.TIME_READY),
                                "",
                                pos(INV.CON_NOTE.view()),
                                pos(client),
                                pos(INV.REFERENCE.view()),
                                codAmount(),
                                "",
                                pos(INV.OS_DESTINATION.view()),
                                "01",
                                pos(INV.FR_DET1.view()),
                                pos(INV.FR_DET2.view()),
                                pos(INV.FR_DET3.view()),
                                pos(INV.FR_LOC.view()),
                                pos(INV.CONTACT.view()),
                                instr,
                                "02",
                                pos(INV.SERVICE.view()),
                                num(INV.ITEMS),
                                decimalText(INV.WEIGHT, 1),
                                decimalText(INV.CUBIC, 3),
                                pos(INV.TO_DET1.view()),
                                pos(INV.TO_DET2.view()),
                                pos(INV.TO_DET3.view()),
                                pos(INV.TO_LOC.view()),
                                "",
                                instr};
  for (const auto& leg : readLegs(row.jobNo)) {
    // Eleven fields in the same order as the delivery block, so a job with one extra leg has 28 +
    // 11 = 39 fields.
    const std::vector<std::string> more = {twoDigits(legStopNumber(leg.POSITION)),
                                           pos(leg.SERVICE.view()),
                                           num(leg.ITEMS),
                                           decimalText(leg.WEIGHT, 1),
                                           decimalText(leg.CUBIC, 3),
                                           pos(leg.TO_DET1.view()),
                                           pos(leg.TO_DET2.view()),
                                           pos(leg.TO_DET3.view()),
                                           pos(leg.TO_LOC.view()),
                                           "",
                                           pos(utf8Cut(clip(leg.DRIVER_INSTR.view()), 255))};
    f.insert(f.end(), more.begin(), more.end());
  }
  std::string text = "23," + cleanValue(clip(row.mdtId), Form::Socket) + ",2,J+";
  // The text so far ends in "J+", so the first field gets no "+" of its own; the others are joined
  // by one each.
  for (std::size_t i = 0; i < f.size(); ++i) text += (i ? "+" : "") + f[i];
  return text;
}

BuiltMessage jobMessage(Variant variant, const QueueRow& row, const DriverInfo& driver) {
  std::string client;
  // A missing job gives an empty message, so nothing is built from what the buffers hold.
  if (!readJob(row.jobNo, client)) return {};
  std::string text;
  // Msglane takes the line form and Quillo the bar form. Tarn depends on the terminal: type "GPP"
  // gets the bar layout in its envelope, and any other type, an empty one included, gets the
  // positional layout.
  if (variant == Variant::Msglane)
    text = lineJob(row, client);
  else if (variant == Variant::Quillo)
    text = barJob(Form::Bar, row, client);
  else if (clip(driver.mdtType) == "GPP")
    text = barJob(Form::Socket, row, client);
  else
    text = positionalJob(row, client);
  return {text, "Job sent to MDT"};
}

}  // namespace

std::string shortTime(Time t) {
  if (t.empty()) return {};
  // The first five characters of hh:mm:ss: "09:05:30" gives "09:05".
  return hms(t).substr(0, 5);
}

std::string shortTimeBlank(Time t) {
  if (t.empty()) return {};
  std::string s = hms(t).substr(0, 5);
  // "09:05" becomes " 9:05", which keeps the width at five. The leading blank survives in the
  // message because add trims only the end of a value.
  if (s[0] == '0') s[0] = ' ';
  return s;
}

// Unlike shortTimeBlank, this does not turn an unset time into an empty text. "09:05:30" gives "
// 9:05:30".
std::string barTime(Time t) {
  std::string s = hms(t);
  if (s[0] == '0') s[0] = ' ';
  return s;
}

std::string decimalText(const Decimal& d, int places) { return d.rescaled(places).toString(); }

BuiltMessage buildMessage(Variant variant, const QueueRow& row, const DriverInfo& driver,
                          const std::string& pdaVersion) {
  const Form form = formOf(variant);
  const bool tarn = variant == Variant::Tarn;
  // Terminals of type "GPP" understand key=value pairs inside the envelope; for the rest, jobs and
  // cancels use short "+" layouts.
  const bool gpp = clip(driver.mdtType) == "GPP";
  const std::string& type = row.type;
  const std::string uid = num(row.driver);

  if (type == jobs::kDeviceJob) return jobMessage(variant, row, driver);

  if (type == jobs::kDeviceUnallocate) {
    // For terminal 17 and job 5012 this sends "20,17,2,S+D+5012", with no pairs at all.
    if (tarn && !gpp)
      return {"20," + cleanValue(clip(row.mdtId), Form::Socket) + ",2,S+D+" + num(row.jobNo),
              "Job Cancel sent"};
    OutgoingMessage m(form);
    m.add("MsgType", "C").add("UID", uid).add("JobID", num(row.jobNo)).add("JobNo", num(row.jobNo));
    return {tarn ? textEnvelope(row, m.text()) : m.text(), "Job Cancel sent"};
  }

  if (type == jobs::kDeviceMessage || type == "FYIMSG") {
    // An empty result means there is nothing to send for this type on Quillo; the other two
    // variants treat it as an ordinary text message.
    if (type == "FYIMSG" && variant == Variant::Quillo) return {};
    OutgoingMessage m(form);
    // The queue row's own number serves as the message id.
    m.add("MsgType", "M").add("UID", uid).add("MsgID", num(row.recId)).add("JobID", num(row.jobNo));
    m.add("Date", ymd(Date::today()));
    if (variant == Variant::Msglane) {
      m.add("Time", hms(Time::now())).add("MsgOwner", row.sentBy).add("MsgCat", "");
      // As with job instructions, the text is cleaned first and cut afterwards, so that each
      // "<BR>" counts towards the 254.
      m.add("Msg", utf8Cut(cleanValue(row.data, Form::Line), 254));
      return {m.text(), "Msg sent to MDT"};
    }
    m.add("Time", barTime(Time::now())).add("MsgOwner", row.sentBy);
    // Tarn cuts the text to 255 before cleaning, which is enough because socket cleaning keeps the
    // length. Quillo sends the text whole.
    m.add("Content", tarn ? std::string(utf8Cut(row.data, 255)) : row.data);
    return {tarn ? textEnvelope(row, m.text()) : m.text(), tarn ? "Msg sent to MDT" : "Job sent to MDT"};
  }

  if (type == jobs::kDeviceTimeSync) {
    OutgoingMessage m(form);
    m.add("MsgType", "System").add("UID", uid).add("SysDate", ymd(Date::today()));
    // Only msglane gets the time moved to the driver's branch; the other variants get the server's
    // own clock.
    m.add("SysTime", variant == Variant::Msglane ? hms(branchTime(driver)) : barTime(Time::now()));
    return {tarn ? textEnvelope(row, m.text()) : m.text(), "Job sent to MDT"};
  }

  if (type == "LOGON") {
    OutgoingMessage m(form);
    // The answer to a logon carries no UID; the row's data goes out as the status.
    m.add("MsgType", "Logon").add("Status", row.data);
    return {tarn ? textEnvelope(row, m.text()) : m.text(), "Job sent to MDT"};
  }

  if (type == jobs::kDeviceClear) {
    const std::string option = clip(row.data);
    // A Tarn terminal without a type gets the short clear command, which has no room for an option
    // or a date. The `true` at the end of each result in this branch sets deleteAfter.
    if (tarn && clip(driver.mdtType).empty())
      return {"20," + cleanValue(clip(row.mdtId), Form::Socket) + ",2,S+D+X", "Job sent to MDT", true};
    OutgoingMessage m(form);
    m.add("MsgType", "DeleteData").add("UID", uid).add("Option", option).add("ToDate", ymd(row.jobDate));
    m.add("Msg", deleteNotice(variant, option, row.jobDate));
    // Takes another envelope than textEnvelope: "M+2+" stands before the pairs and the queue row's
    // number is not included.
    if (tarn)
      return {"20," + cleanValue(clip(row.mdtId), Form::Socket) + ",2,M+2+" + m.text(), "Job sent to MDT",
              true};
    return {m.text(), "Job sent to MDT", true};
  }

  if (type == jobs::kDeviceResend || type == jobs::kDeviceResendImages) {
    const bool images = type == jobs::kDeviceResendImages;
    OutgoingMessage m(form);
    // Msglane has one Resend message for both row types, and it names no stop.
    if (variant == Variant::Msglane) {
      m.add("MsgType", "Resend").add("UID", uid).add("JobID", num(row.jobNo));
      return {m.text(), "Job sent to MDT"};
    }
    // Quillo has no request for images, so such a row yields an empty message.
    if (images && variant == Variant::Quillo) return {};
    m.add("MsgType", images ? "RequestJobImages" : "RequestJobInfo")
        .add("UID", uid)
        .add("JobID", num(row.jobNo));
    // The row's data names the stop that is asked for.
    m.add("AtPos", clip(row.data));
    return {tarn ? textEnvelope(row, m.text()) : m.text(), "Job sent to MDT"};
  }

  // Other variants fall through to the empty result below, as does every type not handled above.
  if (type == jobs::kDeviceVersionRequest && variant == Variant::Msglane) {
    OutgoingMessage m(form);
    m.add("MsgType", "CheckUpdate").add("UID", uid).add("Version", pdaVersion).add("TrackerId", driver.mdtId);
    return {m.text(), "Sent to MDT"};
  }
  return {};
}

}  // namespace vok::devices
