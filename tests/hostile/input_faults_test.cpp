// Each fault hostile input found at the boundaries, one fixture each: typed text cut by
// bytes, whole numbers that wrapped, numbers too big that threw out of the window loop,
// values a picture could not show refusing OK without a word, dates and times read
// from nonsense, bytes that are not UTF-8 reaching the database, a login with "ü".
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dictionary/tables/custfile.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/secoperator.h"
#include "platform/db/statement.h"
#include "platform/security/operator_store.h"
#include "platform/table/field_value.h"
#include "platform/table/record_copy.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "platform/ui/window_manager.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

static auto* const inputFaultsTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("hostile_faults"));

namespace {

const std::string kTruck = "\xF0\x9F\x9A\x9A truck \xF0\x9F\x98\x80";  // 9 characters, 15 bytes
const std::string kNines(38, '9');

// Typed text into one field of a record buffer through its binding, as an entry does.
struct Typed {
  const char* table;
  const char* field;
  const char* picture;
  std::string text;
  std::string stored;  // the field's plain value afterwards ("": the text as typed)
  const char* why;     // part of the refusal's reason; nullptr: accepted
};

TEST(InputFaults, BindingsStoreWhatFitsAndRefuseTheRestWithoutTouchingTheField) {
  const Typed cases[] = {
      // Text holds characters: multi-byte characters at the width edge and emoji fit.
      {"INV", "REFERENCE", "@s20", std::string(19, 'R') + "\xC3\xBC", "", nullptr},
      {"INV", "CON_NOTE", "@s8", "\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC", "",
       nullptr},
      {"CUSTFILE", "CLIENT_CODE", "@s10", kTruck, "", nullptr},
      {"INV", "REFERENCE", "@s20", std::string(21, 'R'), "", "holds at most 20 characters"},
      {"INV", "REFERENCE", "@s20", std::string(20, 'R') + "\xC3\xBC", "", "holds at most 20 characters"},
      {"INV", "REFERENCE", "@s20", "bad \xFF\xFE bytes", "", "not valid UTF-8"},
      {"INV", "REFERENCE", "@s20", "cut \xC3", "", "not valid UTF-8"},
      {"INV", "REFERENCE", "@s20", std::string("nul\0x", 5), "", "control characters"},
      {"INV", "REFERENCE", "@s20", "O'Brien 100% a_b", "", nullptr},
      // Whole numbers never wrap.
      {"INV", "ITEMS", "@n-7", "1000000", "", "from -32768 to 32767"},
      {"INV", "ITEMS", "@n-7", "-32769", "", "from -32768 to 32767"},
      {"INV", "ITEMS", "@n-7", "-32768", "-32768", nullptr},
      {"CUSTFILE", "TERMS", "@n3", "1000", "", "from 0 to 255"},
      {"CUSTFILE", "TERMS", "@n3", "-1", "", "from 0 to 255"},
      {"DRIVFILE", "CHANNEL_NO", "@n3b", "256", "", "from 0 to 255"},
      {"INV", "ITEMS", "@n-7", kNines, "", "from -32768 to 32767"},
      // A number picture takes the digits it shows before the point, and a sign only
      // where it shows one.
      {"INV", "ITEMS", "@n4b", "10000", "", "a whole number from 0 to 9999."},
      {"INV", "ITEMS", "@n4b", "9999", "9999", nullptr},
      {"INV", "ITEMS", "@n4b", "-5", "", "a whole number from 0 to 9999."},
      {"INV", "ITEMS", "@n7", "-1", "", "a whole number from 0 to 32767."},
      {"INV", "WEIGHT", "@n6.1b", "10000", "", "a number from 0 to 9999.9."},
      {"INV", "WEIGHT", "@n10.1", "-0.5", "", "a number from 0 to 999999.9."},
      {"INV", "COD_AMT", "@n-10.2", "1000000", "", "a number from -999999.99 to 999999.99."},
      {"INV", "COD_AMT", "@n-10.2", "-999999.99", "-999999.99", nullptr},
      // Numbers too big for their column are refused, never thrown.
      {"INV", "WEIGHT", "@n10.1", kNines, "", "from 0 to 999999.9"},
      {"INV", "WEIGHT", "@n10.1", "-" + kNines, "", "from 0 to 999999.9"},
      {"INV", "WEIGHT", "@n10.1", "1000000", "", "from 0 to 999999.9"},
      {"INV", "WEIGHT", "@n10.1", "999999.9", "999999.9", nullptr},
      {"INV", "CUBIC", "@n10.3", "1,000", "1000.000", nullptr},
      {"INV", "COD_AMT", "@n-13.2b", "1000000", "1000000.00", nullptr},
      {"INV", "FUEL_SURCHARGE_PER", "@n7.2", kNines, "", "from 0 to 999.99"},
      {"CUSTFILE", "CC_PERCENTAGE", "@n7.2", kNines, "", "from 0 to 999.99"},
      // A percentage takes what its field's rule takes, and says so.
      {"DRIVFILE", "COMM_RATE", "@n7.2b", kNines, "", "from 0 to 100."},
      {"DRIVFILE", "COMM_RATE", "@n7.2b", "100.01", "", "from 0 to 100."},
      {"DRIVFILE", "COMM_RATE", "@n7.2b", "100", "100.00", nullptr},
      {"DRIVFILE", "PAY_RATE", "@n10.2b", kNines + ".99", "", "must be a number"},
      {"INV", "WEIGHT", "@n10.1", "12abc", "", "must be a number"},
      // Dates and times are checked.
      {"INV", "TO_TIME", "@t1", "25:00", "", "time of day"},
      {"INV", "TO_TIME", "@t1", "23:59", std::to_string(Time::fromHms(23, 59, 0).value()), nullptr},
      {"INV", "JOB_DATE", "@d6", "-1/01/2026", "", "must be a date"},
      {"INV", "JOB_DATE", "@d6", "31/12/2026", std::to_string(Date::fromYmd(2026, 12, 31).value()), nullptr},
      {"INV", "JOB_DATE", "@d6", "32/12/2026", "", "must be a date"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + "." + c.field + " <- " + ::testing::PrintToString(c.text));
    const auto& meta = *dict::registry().find(c.table);
    table::RecordCopy record(meta.recordSize);
    table::clearRecord(record.get(), meta);
    Binding b = Binding::fieldNamed(meta, record.get(), c.field);
    b.setPlain(b.kind() == Binding::Kind::Text ? "before" : "0");
    const std::string before = b.plain();
    std::string why;
    bool accepted = false;
    ASSERT_NO_THROW(accepted = b.accept(c.text, c.picture, &why));
    if (c.why) {
      EXPECT_FALSE(accepted);
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
      EXPECT_EQ(b.plain(), before);
    } else {
      EXPECT_TRUE(accepted) << why;
      EXPECT_EQ(b.plain(), c.stored.empty() ? c.text : c.stored);
    }
  }
}

// Every field of the dictionary with a range or an upper limit: an entry on it takes what
// the rule takes, its ends included, and refuses one step beyond either end saying the
// rule's range, so an entry and the save never disagree. (The one lower limit, a leg's
// position, is refused by the leg form as it is accepted, in that form's words.)
TEST(InputFaults, EveryEntryOnARuledFieldTakesWhatItsRuleTakes) {
  int checked = 0;
  for (const table::TableMeta* meta : dict::registry().tables) {
    for (const auto& r : meta->rules) {
      if (r.kind == table::CheckKind::List || r.kind == table::CheckKind::Lower) continue;
      const table::FieldMeta& f = meta->fields[r.field];
      SCOPED_TRACE(std::string(meta->label) + "." + f.name);
      table::RecordCopy record(meta->recordSize);
      table::clearRecord(record.get(), *meta);
      Binding b = Binding::fieldAt(*meta, record.get(), r.field);
      const bool decimal = f.type == table::FieldType::Decimal;
      const Decimal step = *Decimal::parse(
          decimal && f.places > 0 ? "0." + std::string(static_cast<std::size_t>(f.places - 1), '0') + "1"
                                  : "1");
      const auto bound = [](const char* text) { return *Decimal::parse(text); };
      const auto shown = [&](const Decimal& d) {
        return decimal ? d.rescaled(f.places).toString() : d.toString();
      };
      std::vector<std::pair<Decimal, Decimal>> ends;  // an end the rule takes, and one step beyond it
      if (r.kind == table::CheckKind::Range) {
        const Decimal low = bound(r.low);
        ends.push_back({low, low - step});
      }
      if (r.kind == table::CheckKind::Range || r.kind == table::CheckKind::Upper) {
        const Decimal high = bound(r.kind == table::CheckKind::Range ? r.high : r.low);
        ends.push_back({high, high + step});
      }
      // What the refusal says of the rule's range.
      const std::string says = r.kind == table::CheckKind::Upper
                                   ? " to " + std::string(r.low) + "."
                                   : "from " + std::string(r.low) + " to " + std::string(r.high) + ".";
      for (const auto& [end, beyond] : ends) {
        std::string why;
        EXPECT_TRUE(b.accept(shown(end), "", &why)) << shown(end) << ": " << why;
        EXPECT_FALSE(b.accept(shown(beyond), "", &why)) << shown(beyond);
        EXPECT_NE(why.find(says), std::string::npos) << why;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 20);
}

// A small form: a whole number, a weight the picture shows, and a button whose logic
// throws, as a procedure's logic might.
class FaultyForm : public WindowManager {
 public:
  FaultyForm(Window& w) : WindowManager("FaultyForm", w) {}
  int throws = 0;

 protected:
  int takeAccepted(Control& c) override {
    if (c.name == "Boom") {
      ++throws;
      throw std::overflow_error("Decimal: rescaled overflows");
    }
    return WindowManager::takeAccepted(c);
  }
};

struct FormVars {
  std::int16_t items = 5;
  Dec<7, 1> weight = Decimal(999999);
  Time time;
};

int runForm(ScriptedEventSource& s, FormVars& v, FaultyForm** seen = nullptr) {
  Window w("Faulty");
  w.prompt("ItemsPrompt", "&Items/Parcels:");
  w.entry("Items", Binding::local(v.items), "@n7");
  w.prompt("WeightPrompt", "Weight (Kgs)");
  w.entry("Weight", Binding::local(v.weight), "@n8.1");  // narrower than the field
  w.prompt("TimePrompt", "Time");
  w.entry("Time", Binding::local(v.time), "@t1");
  w.button("Boom", "Boom");
  Control& ok = w.button("OK", "&OK");
  FaultyForm form(w);
  form.setOkControl(&ok);
  if (seen) *seen = &form;
  EventSource* previous = setEventSource(&s);
  const int response = form.run();
  setEventSource(previous);
  return response;
}

TEST(InputFaults, AWholeNumberOutOfRangeIsRefusedWithItsRangeBeforeAnythingIsStored) {
  FormVars v;
  ScriptedEventSource s;
  s.type("Items", "1000000")
      .answer("Items/Parcels must be a whole number from 0 to 32767.", Button::Ok)
      .check([](Window& w) { EXPECT_EQ(w.focus, w["Items"].id); })
      .type("Items", "-32769")
      .answer("Items/Parcels must be a whole number from 0 to 32767.", Button::Ok)
      .press("OK")  // the refused entry stands: OK says so again
      .answer("Items/Parcels must be a whole number from 0 to 32767.", Button::Ok)
      .check([&v](Window& w) {
        EXPECT_EQ(w["Items"].value, "-32769");
        EXPECT_EQ(w.focus, w["Items"].id);
        EXPECT_EQ(v.items, 5);
      })
      .type("Items", "5")
      .press("OK");
  EXPECT_EQ(runForm(s, v), response::Completed);
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  EXPECT_TRUE(s.finished());
  EXPECT_EQ(v.items, 5);
}

// A fraction typed into a whole number is refused, never rounded into another number
// (12.5 once became 13).
TEST(InputFaults, AFractionInAWholeNumberIsRefusedNotRounded) {
  FormVars v;
  ScriptedEventSource s;
  for (const char* typed : {"12.5", "0.4", "-1.5"})
    s.type("Items", typed).answer("Items/Parcels must be a whole number from 0 to 32767.", Button::Ok);
  s.type("Items", "12.0").press("OK");  // nothing after the point: a whole number
  EXPECT_EQ(runForm(s, v), response::Completed);
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  EXPECT_EQ(v.items, 12);
}

TEST(InputFaults, AnExceptionOfAProcedureIsReportedAndTheWindowGoesOn) {
  FormVars v;
  ScriptedEventSource s;
  s.press("Boom").answer("Decimal: rescaled overflows", Button::Ok).type("Items", "7").press("OK");
  int response = 0;
  ASSERT_NO_THROW(response = runForm(s, v));
  EXPECT_EQ(response, response::Completed);
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  EXPECT_EQ(v.items, 7);
  ASSERT_EQ(s.messages().size(), 1u);
  EXPECT_EQ(s.messages()[0].caption, "FaultyForm");
}

TEST(InputFaults, ThirtyEightNinesAreRefusedAndTheWindowGoesOn) {
  FormVars v;
  ScriptedEventSource s;
  s.type("Weight", kNines)
      .answer("Weight (Kgs) must be a number from 0 to 999999.9.", Button::Ok)
      .press("OK")
      .answer("Weight (Kgs) must be a number from 0 to 999999.9.", Button::Ok)
      .check([&v](Window&) { EXPECT_EQ(v.weight.value(), Decimal(999999)); })
      .type("Weight", "999999")
      .press("OK");
  EXPECT_EQ(runForm(s, v), response::Completed);
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  EXPECT_TRUE(s.finished());
  EXPECT_EQ(v.weight.value(), Decimal(999999));
}

// A value wider than the picture is shown whole, never as '#'s, and left as it is at
// OK; an OK that is refused says why.
TEST(InputFaults, OkNeverRefusesSilently) {
  FormVars v;
  ScriptedEventSource s;
  s.check([](Window& w) { EXPECT_EQ(w["Weight"].value, "999,999.0"); }).press("OK");
  EXPECT_EQ(runForm(s, v), response::Completed);
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  EXPECT_EQ(v.weight.value(), Decimal(999999));

  ScriptedEventSource refused;
  refused
      .check([](Window& w) { w["Time"].value = "25:00"; })  // as a renderer leaves it
      .press("OK")
      .answer("Time must be a time of day like 14:05.", Button::Ok)
      .check([](Window& w) { EXPECT_EQ(w.focus, w["Time"].id); })
      .type("Time", "23:00")
      .press("OK");
  EXPECT_EQ(runForm(refused, v), response::Completed);
  EXPECT_TRUE(refused.problems().empty()) << ::testing::PrintToString(refused.problems());
  EXPECT_EQ(v.time, Time::fromHms(23, 0, 0));
}

std::string stored(const std::string& sql) {
  db::Statement st;
  EXPECT_TRUE(st.run(sql)) << st.error().describe();
  if (!st.fetch()) return "<no row>";
  return st.text(1).value_or("<null>");
}

// What the widths allow reaches the database and comes back as it was; bytes that are
// not UTF-8 never reach it.
TEST(InputFaults, TextRoundTripsThroughTheDatabaseByCharacters) {
  test::emptyTables({"INV"});
  INV = {};
  INV.JOB_NO = 71;
  INV.REFERENCE = std::string(19, 'R') + "\xC3\xBC";
  INV.CON_NOTE = "\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC";
  INV.CONTACT = kTruck;
  ASSERT_EQ(ACCESS_INV.open(), 0);
  ASSERT_EQ(ACCESS_INV.add(), 0) << ACCESS_INV.errorText();
  EXPECT_EQ(stored("SELECT REFERENCE FROM inv WHERE JOB_NO = 71"), std::string(19, 'R') + "\xC3\xBC");
  EXPECT_EQ(stored("SELECT CON_NOTE FROM inv WHERE JOB_NO = 71"), INV.CON_NOTE.clip());
  EXPECT_EQ(stored("SELECT CONTACT FROM inv WHERE JOB_NO = 71"), kTruck);
  INV = {};
  INV.JOB_NO = 71;
  ASSERT_EQ(ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY), 0);
  EXPECT_EQ(INV.CONTACT.clip(), kTruck);

  ScriptedEventSource s;
  s.answer("REFERENCE holds characters that are not valid UTF-8 text", Button::Ok);
  EventSource* previous = setEventSource(&s);
  INV.REFERENCE = "bad \xFF bytes";
  EXPECT_EQ(table::firstInvalidText(&INV, ACCESS_INV.meta()), ACCESS_INV.meta().fieldIndex("REFERENCE"));
  EXPECT_NE(ACCESS_INV.update(), 0);
  EXPECT_EQ(ACCESS_INV.errorCode(), table::errcode::FieldRule);
  setEventSource(previous);
  EXPECT_TRUE(s.finished());
  EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
  INV.JOB_NO = 72;
  EXPECT_NE(ACCESS_INV.tryInsert(), 0);
  EXPECT_EQ(stored("SELECT COUNT(*) FROM inv"), "1");
  EXPECT_EQ(stored("SELECT REFERENCE FROM inv WHERE JOB_NO = 71"), std::string(19, 'R') + "\xC3\xBC");
  ACCESS_INV.close();
}

TEST(InputFaults, ALoginWithUmlautsIsAddedAndCutBetweenCharacters) {
  test::emptyTables({"SECOPERATOR"});
  security::OperatorStore store;
  security::OperatorDetails d{
      "ABCDEFGHIJK\xC3\xBC-Jones", "J\xC3\xBCrgen", "M\xC3\xBCller", "", "", true, false};
  std::uint32_t id = 0;
  ASSERT_EQ(store.add(d, "$argon2id$placeholder", id), security::StoreStatus::Ok);
  EXPECT_EQ(stored("SELECT LOGIN12 FROM secoperator"), "ABCDEFGHIJK\xC3\xBC");
  EXPECT_EQ(stored("SELECT LOGIN FROM secoperator"), d.login);
  security::OperatorDetails bad = d;
  bad.login = "x\xFF";
  EXPECT_EQ(store.add(bad, "$argon2id$placeholder", id), security::StoreStatus::Invalid);
  bad = d;
  bad.firstName = std::string(40, 'a') + "\xC3\xBC";  // 41 characters
  EXPECT_EQ(store.add(bad, "$argon2id$placeholder", id), security::StoreStatus::Invalid);
}

}  // namespace
