// Device messages without the database: values cleaned so that no text can add a pair
// of its own, incoming messages read as the servers read them, device numbers taken only
// as plain digits, base64 and file extensions, and the fleet system's packet framing.
#include "devices/messages/device_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/fleet/fleet_packets.h"
#include "devices/server/job_files.h"

using namespace vok::devices;

// Each form gives up only the marks it uses itself. The bar in "keeps | bars" stays in the Line
// form, while the Bar form turns it into a slash and the Socket form also turns commas into
// semicolons.
TEST(DeviceMessageForms, ValuesCannotForgeSeparators) {
  struct Case {
    Form form;
    std::string value;
    std::string cleaned;
  };
  const std::vector<Case> cases = {
      {Form::Line, "Line one\r\nLine two", "Line one<BR>Line two"},
      {Form::Line, "a\nMsgType=D\nJobID=5", "aMsgType=DJobID=5"},
      {Form::Line, "keeps | bars", "keeps | bars"},
      {Form::Bar, "a|MsgType=D", "a/MsgType=D"},
      {Form::Bar, "two\r\nlines", "two  lines"},
      {Form::Socket, "Hello, driver\r\nCall back", "Hello; driver ~Call back"},
      {Form::Socket, "x|y,z", "x/y;z"},
  };
  for (const auto& c : cases) EXPECT_EQ(cleanValue(c.value, c.form), c.cleaned) << c.value;

  OutgoingMessage line(Form::Line);
  // The line break inside the value is dropped, so "MsgType=D" is glued onto "hi" and stays part
  // of Msg. Were it kept, the reader would meet a second MsgType line.
  line.add("MsgType", "M").add("Msg", "hi\nMsgType=D");
  EXPECT_EQ(line.text(), "MsgType=M\nMsg=hiMsgType=D");
  const DeviceValues back = parseDeviceMessage(line.text(), Variant::Msglane);
  EXPECT_EQ(back.msgType, "M") << "the forged type never reaches the reader";
}

TEST(DeviceMessageForms, IncomingMessagesAreReadAsTheServersReadThem) {
  // Names match in any case, and the type itself is raised to upper case, so "a" is read as "A".
  const DeviceValues lower = parseDeviceMessage("msgtype=a\njobid=12", Variant::Msglane);
  EXPECT_EQ(lower.msgType, "A");
  EXPECT_EQ(lower.jobId, "12");

  // A pair is split at its first equals sign only, so a name holding another one arrives whole.
  const DeviceValues pod = parseDeviceMessage("MsgType=D\nPod=J. SMITH=MANAGER", Variant::Msglane);
  EXPECT_EQ(pod.pod, "J. SMITH=MANAGER");
  EXPECT_EQ(parseDeviceMessage("MsgType=D|POD=j smith", Variant::Quillo).pod, "j smith")
      << "bar form keeps case";

  // Only nine lines are read; the ninth ends at the ninth separator.
  std::string twelve = "MsgType=P";
  // With the type line this makes twelve lines, so JobID comes thirteenth, past the limit, and
  // stays empty.
  for (int i = 2; i <= 12; ++i) twelve += "\nX" + std::to_string(i) + "=" + std::to_string(i);
  twelve += "\nJobID=99";
  EXPECT_EQ(parseDeviceMessage(twelve, Variant::Msglane).jobId, "");

  EXPECT_EQ(parseDeviceMessage("MsgType=A\r\nJobID=1", Variant::Msglane).msgType, "A\r")
      << "a carriage return stays in its value";
  // Text that is no number gives position 0, and leading zeros do not change the value: "003" is
  // 3.
  EXPECT_EQ(parseDeviceMessage("MsgType=P\nAtPos=abc", Variant::Msglane).atPos, 0);
  EXPECT_EQ(parseDeviceMessage("MsgType=P\nAtPos=003", Variant::Msglane).atPos, 3);
  // A line without an equals sign and a pair without a value both leave the date empty.
  EXPECT_EQ(parseDeviceMessage("MsgType=P\nDate\nDate=", Variant::Msglane).date, "");

  // Content runs to the end of the message, so line breaks, bars and equals signs after it belong
  // to it and "x=y" is no pair. Fields must therefore come before it, as JobID does here.
  const DeviceValues content =
      parseDeviceMessage("MsgType=BINARY\nJobID=5\nContent=AAAA\nBBBB|x=y", Variant::Msglane);
  EXPECT_EQ(content.content, "AAAA\nBBBB|x=y");
  EXPECT_EQ(content.jobId, "5");
  EXPECT_EQ(parseDeviceMessage("MsgType=M\nMsg=hello", Variant::Msglane).content, "hello");
  EXPECT_EQ(parseDeviceMessage("MsgType=M|Msg=hello", Variant::Quillo).content, "")
      << "the bar form has no MSG";
}

TEST(DeviceMessageForms, DeviceNumbersAreDigitsOnly) {
  struct Case {
    const char* text;
    std::uint64_t max;
    bool ok;
  };
  // The upper limit itself is allowed: 4294967296 is one above 0xFFFFFFFF and 32768 one above
  // 32767. Signs, blanks and empty text are refused, not skipped or read as zero.
  const std::vector<Case> cases = {{"1001", 0xFFFFFFFF, true},        {"1 OR 1=1", 0xFFFFFFFF, false},
                                   {"", 0xFFFFFFFF, false},           {"-5", 0xFFFFFFFF, false},
                                   {"4294967296", 0xFFFFFFFF, false}, {"32768", 32767, false},
                                   {"12'; DROP", 0xFFFFFFFF, false},  {" 12", 0xFFFFFFFF, false}};
  for (const auto& c : cases) {
    std::uint64_t v = 0;
    EXPECT_EQ(digitsValue(c.text, c.max, v), c.ok) << c.text;
  }
}

TEST(DeviceMessageForms, Base64AndExtensions) {
  // The length 13 is given because the bytes contain zeros, at the first of which a plain literal
  // would end. Four full groups give 12 bytes and "AA==" gives one more.
  EXPECT_EQ(decodeBase64("R0lGODlhAQABAAD/AA=="), std::string("GIF89a\x01\x00\x01\x00\x00\xff\x00", 13));
  // Line breaks within the text are skipped before the groups of four are counted.
  EXPECT_EQ(decodeBase64("SGVs\r\nbG8="), "Hello");
  // In turn: nothing at all, seven characters, a sign outside the alphabet, padding in the middle,
  // padding at the start, and one padding sign too many.
  for (const char* bad : {"", "SGVsbG8", "SGV$bG8=", "SG==VsbG8=", "=AAA", "SGVsbG8=="})
    EXPECT_FALSE(decodeBase64(bad).has_value()) << bad;
  struct Ext {
    const char* sent;
    const char* kept;
  };
  // One leading dot and upper case are tidied away; a path or an unlisted type gives an empty
  // extension.
  for (const Ext& e : std::vector<Ext>{{"gif", "gif"},
                                       {"JPG", "jpg"},
                                       {".gif", "gif"},
                                       {"../../etc/passwd", ""},
                                       {"gif/../x", ""},
                                       {"exe", ""},
                                       {"", ""}})
    EXPECT_EQ(allowedExtension(e.sent), e.kept) << e.sent;
}

TEST(FleetPacketFraming, PacketsAreTakenWhenTheirEndArrives) {
  PacketReader r;
  // The end mark is a backslash, "l" and a carriage return, here split over two calls, so the
  // reader must keep the unfinished rest between them.
  EXPECT_TRUE(r.add("UNIT7,2S,0").empty());
  EXPECT_TRUE(r.add("1\\").empty());
  EXPECT_EQ(r.add("l\r\nUNIT7,2J,01,,,55\\l\r"),
            (std::vector<std::string>{"UNIT7,2S,01", "UNIT7,2J,01,,,55"}));
  EXPECT_EQ(r.add("\nUNIT8,2S,02\\l\r\n"), std::vector<std::string>{"UNIT8,2S,02"})
      << "a late line end is no packet";

  // field(n) counts from 1 over the whole packet, the unit being 1 and "2J" 2, so 1003 is field 6.
  // The packet has eleven parts, and fields holds nine, without those first two.
  const FleetPacket j = parsePacket("UNIT7,2J,04,x,y,1003,3,LEG PERSON,9,10,11");
  EXPECT_EQ(j.kind, 'J');
  EXPECT_EQ(j.field1, "UNIT7");
  EXPECT_EQ(j.code, "04");
  EXPECT_EQ(j.field(6), "1003");
  EXPECT_EQ(j.field(8), "LEG PERSON");
  EXPECT_EQ(j.fields.size(), 9u);
  // The kind is the letter after the "2", so a device message shows as 'M' from its own "MsgType".
  EXPECT_EQ(parsePacket("UNIT7,2MsgType=A|JobID=1").kind, 'M');

  PacketReader flood;
  // One character over the limit with no end mark makes the reader drop what it holds and raise
  // the overflow flag.
  EXPECT_TRUE(flood.add(std::string(PacketReader::kMaxPending + 1, 'x')).empty());
  EXPECT_TRUE(flood.overflowed());
  EXPECT_EQ(flood.pendingSize(), 0u) << "an endless packet never fills the memory";
}
