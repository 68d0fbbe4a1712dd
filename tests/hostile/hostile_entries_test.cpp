// A table of hostile values typed into every entry of the standard job form, the client
// form, the driver form and the login window, on the real server, driven headless by
// the scripted event source. For every value: the program keeps running, and the value
// either lands in the field exactly as typed (the picture's reading of it) or is refused
// with a message naming the field, leaving the field as it was. Each entry's form then
// saves its edge value (a multi-byte character at the width, the largest number): it
// comes back from the database as typed, or the save is refused and the stored row is
// untouched. One form open per entry, many values per open.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "desktop/windows/login_windows.h"
#include "dictionary/library/glo.h"
#include "dictionary/tables/auxded.h"
#include "dictionary/tables/auxpay.h"
#include "dictionary/tables/config.h"
#include "dictionary/tables/control.h"
#include "dictionary/tables/counters.h"
#include "dictionary/tables/custcont.h"
#include "dictionary/tables/custfile.h"
#include "dictionary/tables/custfile_audit.h"
#include "dictionary/tables/custwebsrv.h"
#include "dictionary/tables/drivfile.h"
#include "dictionary/tables/drivhist.h"
#include "dictionary/tables/drivlog.h"
#include "dictionary/tables/inv.h"
#include "dictionary/tables/inv_addc.h"
#include "dictionary/tables/inv_audit.h"
#include "dictionary/tables/inv_can.h"
#include "dictionary/tables/inv_driv.h"
#include "dictionary/tables/inv_foj.h"
#include "dictionary/tables/inv_notes.h"
#include "dictionary/tables/inv_triggers.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/pudeladdr.h"
#include "dictionary/tables/ratedates.h"
#include "dictionary/tables/rates.h"
#include "dictionary/tables/secoperator.h"
#include "dictionary/tables/secsession.h"
#include "dictionary/tables/service.h"
#include "dictionary/tables/systable.h"
#include "dictionary/tables/unused_num_pool.h"
#include "jobs/booking/windows/booking_windows.h"
#include "maintenance/clients/client_windows.h"
#include "maintenance/drivers/driver_windows.h"
#include "platform/base/picture.h"
#include "platform/base/text_util.h"
#include "platform/db/statement.h"
#include "platform/security/login_kit.h"
#include "platform/table/field_value.h"
#include "platform/table/record_copy.h"
#include "platform/ui/request.h"
#include "platform/ui/window.h"
#include "tests/ui/table_rows.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

static auto* const hostileEntriesTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("hostile_entries"));

namespace {

const std::string kEntryNines(38, '9');
const std::string kEntryTruck = "\xF0\x9F\x9A\x9A truck \xF0\x9F\x98\x80";

std::string repeat(std::size_t n, const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// The hostile values tried in an entry holding `width` characters (0: any length).
std::vector<std::string> hostileTexts(std::size_t width) {
  const std::size_t w = width ? width : 128;
  std::vector<std::string> v = {
      std::string(w + 1, 'x'),                               // one character too many
      std::string(w - 1, 'a') + "\xC3\xBC",                  // a two-byte character at the edge
      std::string(w, 'a') + "\xC3\xBC",                      // ... one past it
      repeat(w, "\xC3\xBC"),                                 // all two-byte characters
      w >= 9 ? kEntryTruck : repeat(w, "\xF0\x9F\x98\x80"),  // emoji
      "ab\xFF\xFE",                                          // bytes that are not UTF-8
      "ab\xC3",                                              // a character cut short
      "O'Br",                                                // apostrophe
      "1%",                                                  // LIKE wildcards
      "a_",
      "';--",  // SQL fragments
      std::string("'; DROP TABLE inv; --").substr(0, w),
      "a\tb",  // control characters
      "a\x01",
      kEntryNines,
      "",
  };
  return v;
}

const std::vector<std::string> kHostileNumbers = {
    kEntryNines,
    "-" + kEntryNines,
    kEntryNines + ".99",
    "1000000",
    "-32769",
    "32768",
    "256",
    "-1",
    "1,000",
    "999999.9",
    "4294967296",
    "0",
    "1e5",
    "12abc",
    "'; --",
    "%",
    "_",
    "1\x01",
    "\xFF",
    "",
};
const std::vector<std::string> kHostileDates = {
    "-1/01/2026", "31/02/2026", "00/00/0000", "99999999",   "1/1/99999", "25:00",
    "'; --",      "%",          "\xFF",       "31/12/2026", "",
};
const std::vector<std::string> kHostileTimes = {
    "25:00", "24:00", "-1:00", "12:60", "99999", "'", "%", "\xFF", "23:59", "",
};

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

int picturePlaces(const std::string& picture) {
  const auto dot = picture.find_first_of(".`");
  return dot == std::string::npos ? 0 : std::atoi(picture.c_str() + dot + 1);
}

// What a number picture shows before the point, read apart from the code under test:
// its width less its places and point and its sign and currency marks; and whether it
// shows a sign at all. An entry takes no more than that.
struct ShownDigits {
  int whole = 0;
  bool sign = false;
};
ShownDigits shownDigits(const std::string& picture) {
  std::smatch m;
  if (!std::regex_match(picture, m, std::regex(R"(@[nN]([-$(]*)[0_*]?(\d+)(?:[.`](\d*))?([-)$]*)[bB]?)")))
    return {99, true};
  const int places = m[3].matched && m[3].length() > 0 ? std::stoi(m[3]) : 0;
  const std::string marks = m[1].str() + m[4].str();
  const int whole = std::stoi(m[2]) - (places > 0 ? places + 1 : 0) - static_cast<int>(marks.size());
  return {std::max(whole, 0), marks.find_first_of("-(") != std::string::npos};
}

// The largest whole number of `digits` digits.
long long nines(int digits) {
  long long n = 0;
  for (int i = 0; i < std::min(digits, 18); ++i) n = n * 10 + 9;
  return n;
}

// What an entry must hold after `typed` was accepted, worked out apart from the code
// under test: text as typed; numbers rounded to the picture's places that fit the
// field; dd/mm/yyyy dates and hh:mm times of day. nullopt: it must be refused.
std::optional<std::string> expectedPlain(const Binding& b, const std::string& picture,
                                         const std::string& typed) {
  switch (b.kind()) {
    case Binding::Kind::Text: {
      std::string t = typed;
      while (!t.empty() && t.back() == ' ') t.pop_back();
      if (!validUtf8(t)) return std::nullopt;
      for (char ch : t)
        if ((static_cast<unsigned char>(ch) < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') || ch == 0x7F)
          return std::nullopt;
      if (b.maxChars() > 0 && utf8Length(t) > b.maxChars()) return std::nullopt;
      return t;
    }
    case Binding::Kind::Integer:
    case Binding::Kind::Decimal: {
      std::string s = trimmed(typed);
      std::erase(s, ',');
      if (s.empty()) s = "0";
      if (!std::regex_match(s, std::regex(R"(-?\d*\.?\d+)"))) return std::nullopt;
      auto d = Decimal::parse(s);
      if (!d) return std::nullopt;
      Decimal rounded;
      try {
        rounded = d->rescaled(picturePlaces(picture));
      } catch (const std::exception&) {
        return std::nullopt;
      }
      const ShownDigits shown = shownDigits(picture);
      if (b.kind() == Binding::Kind::Integer) {
        if (!rounded.rescaled(0).isZero() && rounded != rounded.rescaled(0)) return std::nullopt;
        if (rounded.abs() > Decimal(999999999999LL)) return std::nullopt;
        const long long n = rounded.toInt();
        if (b.range() && (n < b.range()->first || n > b.range()->second)) return std::nullopt;
        if (n > nines(shown.whole) || n < (shown.sign ? -nines(shown.whole) : 0)) return std::nullopt;
        return std::to_string(n);
      }
      try {
        const Decimal field = rounded.rescaled(b.places());
        if (field.sign() < 0 && !shown.sign) return std::nullopt;
        std::string digits = field.abs().toString();
        std::erase(digits, '.');
        while (digits.size() > 1 && digits.front() == '0') digits.erase(0, 1);
        if (static_cast<int>(digits.size()) > std::min(b.digits(), shown.whole + b.places()))
          return std::nullopt;
        return field.toString();
      } catch (const std::exception&) {
        return std::nullopt;
      }
    }
    case Binding::Kind::Date: {
      const std::string s = trimmed(typed);
      if (s.empty()) return "0";
      std::smatch m;
      if (!std::regex_match(s, m, std::regex(R"((\d{1,2})/(\d{1,2})/(\d{4}))"))) return std::nullopt;
      const Date d = Date::fromYmd(std::stoi(m[3]), std::stoi(m[2]), std::stoi(m[1]));
      if (d.empty()) return std::nullopt;
      return std::to_string(d.value());
    }
    case Binding::Kind::Time: {
      const std::string s = trimmed(typed);
      if (s.empty()) return "0";
      std::smatch m;
      if (!std::regex_match(s, m, std::regex(R"((\d{1,2}):(\d{2}))"))) return std::nullopt;
      const int h = std::stoi(m[1]), mi = std::stoi(m[2]);
      if (h > 23 || mi > 59) return std::nullopt;
      return std::to_string(Time::fromHms(h, mi, 0).value());
    }
    default:
      return std::nullopt;
  }
}

// Plain values compare as numbers where they are numbers ("12.50" == "12.5").
bool samePlain(const Binding& b, const std::string& a, const std::string& e) {
  if (b.kind() == Binding::Kind::Decimal) {
    auto x = Decimal::parse(a), y = Decimal::parse(e);
    return x && y && *x == *y;
  }
  return a == e;
}

std::vector<std::string> valuesFor(const Binding& b) {
  switch (b.kind()) {
    case Binding::Kind::Text:
      return hostileTexts(b.maxChars());
    case Binding::Kind::Integer:
    case Binding::Kind::Decimal:
      return kHostileNumbers;
    case Binding::Kind::Date:
      return kHostileDates;
    case Binding::Kind::Time:
      return kHostileTimes;
    default:
      return {};
  }
}

// The value each entry's form saves at the end: the hardest one that fits.
std::string edgeValue(const Binding& b, const std::string& picture) {
  switch (b.kind()) {
    case Binding::Kind::Text:
      return b.maxChars() ? std::string(b.maxChars() - 1, 'a') + "\xC3\xBC"
                          : "O'Br\xC3\xBC"
                            "n 100%";
    case Binding::Kind::Integer:
      return b.range() ? std::to_string(
                             std::min({b.range()->second, 999999999LL, nines(shownDigits(picture).whole)}))
                       : "1";
    case Binding::Kind::Decimal: {
      const int whole = std::max(std::min(b.digits() - b.places(), shownDigits(picture).whole), 1);
      const int shown = std::min(b.places(), picturePlaces(picture));
      std::string s(static_cast<std::size_t>(whole), '9');
      if (shown > 0) s += "." + std::string(static_cast<std::size_t>(shown), '9');
      return s;
    }
    case Binding::Kind::Date:
      return "31/12/2026";
    case Binding::Kind::Time:
      return "23:59";
    default:
      return "";
  }
}

// An entry of a form, as found when the form was first opened.
struct EntryInfo {
  std::string name, picture, label, field;
  std::vector<std::string> values;  // the hostile values, the edge value last
};

std::vector<EntryInfo> entriesOf(Window& w) {
  std::vector<EntryInfo> out;
  for (auto& c : w.controls()) {
    if ((c.kind != ControlKind::Entry && c.kind != ControlKind::Text) || !c.binding.bound() || c.readOnly ||
        !c.usable())
      continue;
    std::vector<std::string> values = valuesFor(c.binding);
    values.push_back(edgeValue(c.binding, c.picture));
    out.push_back({c.name, c.picture, w.label(c), c.binding.fieldMeta() ? c.binding.fieldMeta()->name : "",
                   std::move(values)});
  }
  return out;
}

std::string rowText(const std::string& sql, const std::vector<db::Param>& params) {
  db::Statement st;
  EXPECT_TRUE(st.run(sql, params)) << st.error().describe();
  if (!st.fetch()) return "<no row>";
  std::string all;
  for (int i = 1; i <= st.columnCount(); ++i) all += st.text(i).value_or("<null>") + "\x1F";
  return all;
}

std::string column(const std::string& sql, const std::vector<db::Param>& params) {
  db::Statement st;
  EXPECT_TRUE(st.run(sql, params)) << st.error().describe();
  if (!st.fetch()) return "<no row>";
  return st.text(1).value_or("<null>");
}

// What the pictures of `w` cut of the values their variables hold, a line for each.
std::vector<std::string> picturesThatCut(Window& w) {
  std::vector<std::string> out;
  for (const auto& c : w.controls())
    if (c.binding.bound() && !c.picture.empty())
      if (const std::string problem = c.binding.pictureProblem(c.picture); !problem.empty())
        out.push_back(c.name + ": " + problem);
  return out;
}

// Entries whose field has a range or an upper limit rule and that take other than what
// the rule takes: an end of it refused through the entry's picture ("DRV:COMM_RATE takes
// no 100"), or one step beyond an end taken ("CST:DEFAULT_CHANNEL_NUM takes 5"), so the
// entry and the save would disagree. The field is put back afterwards.
std::vector<std::string> entriesBeyondTheirRules(Window& w) {
  std::vector<std::string> out;
  for (auto& c : w.controls()) {
    const table::TableMeta* t = c.binding.table();
    if (!t || c.kind != ControlKind::Entry || c.binding.fieldNo() == 0) continue;
    for (const auto& r : t->rules) {
      if (r.field != c.binding.fieldNo() - 1) continue;
      if (r.kind != table::CheckKind::Range && r.kind != table::CheckKind::Upper) continue;
      const int places = c.binding.kind() == Binding::Kind::Decimal ? c.binding.places() : 0;
      const Decimal step = *Decimal::parse(
          places > 0 ? "0." + std::string(static_cast<std::size_t>(places - 1), '0') + "1" : "1");
      std::vector<std::pair<Decimal, Decimal>> ends;  // an end, and one step beyond it
      if (r.kind == table::CheckKind::Range)
        ends.push_back({*Decimal::parse(r.low), *Decimal::parse(r.low) - step});
      const Decimal high = *Decimal::parse(r.kind == table::CheckKind::Range ? r.high : r.low);
      ends.push_back({high, high + step});
      const std::string before = c.binding.plain();
      for (const auto& [end, beyond] : ends) {
        if (!c.binding.accept(end.toString(), c.picture))
          out.push_back(c.name + " takes no " + end.toString());
        if (c.binding.accept(beyond.toString(), c.picture))
          out.push_back(c.name + " takes " + beyond.toString());
      }
      c.binding.setPlain(before);
    }
  }
  return out;
}

// The check of every form's pictures finds a picture that cuts what its variable holds:
// a text picture narrower than its text, a number picture with fewer places than its
// field. A number picture too narrow for its field cuts nothing: the entry shows a wider
// number whole.
TEST(FormPictures, ThePictureCheckFindsEveryPictureThatCutsAValue) {
  Text<10> name, code;
  Dec<7, 2> amount, total;
  std::int16_t count = 0;
  Window w("Pictures", {0, 0, 200, 100});
  w.entry("Name", Binding::local(name), "@s5");
  w.entry("Code", Binding::local(code), "@s10");
  w.entry("Amount", Binding::local(amount), "@n-10.1");
  w.entry("Total", Binding::local(total), "@n4.2");
  w.entry("Count", Binding::local(count), "@n3");
  EXPECT_EQ(picturesThatCut(w), (std::vector<std::string>{
                                    "Name: @s5 is narrower than the 10 characters it holds",
                                    "Amount: @n-10.1 shows 99999.99 as  100,000.0",
                                }));
}

// The form under test: how to open it, its title, the stored row it works on.
struct FormUnderTest {
  std::string title;
  const char* table;  // dictionary label
  std::string where;  // the row, as SQL
  std::vector<db::Param> params;
  std::function<void()> open;
  std::string keyField;  // the row's key: a saved new key is found by its new value
  // Fields the form's save works out from others, so that what was typed is not what is
  // kept (a total of waiting times, times that follow the job's driver lines).
  std::vector<std::string> derived;
  // What Cancel asks while the form holds text it refused (none: it closes at once).
  std::string cancelQuestion;
};

class HostileEntries : public test::ScriptedTest {
 protected:
  // Every entry of `form`, each with every hostile value, then its edge value saved.
  void tryEveryEntry(const FormUnderTest& form) {
    std::vector<EntryInfo> entries;
    {
      ScriptedEventSource discover;
      discover.dismissAlways([&](const Window& w) { return w.title != form.title; });
      discover.check([&](Window& w) {
        entries = entriesOf(w);
        // Every picture of the form shows every value its field holds, and every entry
        // takes what its field's rules take.
        EXPECT_EQ(picturesThatCut(w), std::vector<std::string>{});
        EXPECT_EQ(entriesBeyondTheirRules(w), std::vector<std::string>{});
      });
      runScript(discover, form);
    }
    ASSERT_FALSE(entries.empty()) << form.title;
    const auto& meta = *dict::registry().find(form.table);
    for (const auto& entry : entries) {
      SCOPED_TRACE(form.title + " / " + entry.name + " (" + entry.label + ")");
      const std::string rowBefore =
          rowText("SELECT * FROM `" + std::string(meta.sqlName) + "` WHERE " + form.where, form.params);
      ScriptedEventSource s;
      s.dismissAlways([&](const Window& w) { return w.title != form.title; });
      std::string before;
      std::size_t messagesBefore = 0;
      std::string lastAccepted;
      bool anyAccepted = false;
      const std::vector<std::string>& values = entry.values;
      const std::string edge = values.back();
      for (const auto& value : values) {
        s.check([&](Window& w) {
          before = w[entry.name].binding.plain();
          messagesBefore = s.messages().size();
        });
        s.type(entry.name, value);
        s.check([&, value](Window& w) {
          ++counts.values;
          const Control& c = w[entry.name];
          const std::string after = c.binding.plain();
          const auto expected = expectedPlain(c.binding, entry.picture, value);
          const auto said = s.messages();
          bool named = false;
          for (std::size_t i = messagesBefore; i < said.size(); ++i)
            named = named || said[i].text.find(entry.label) != std::string::npos ||
                    (!entry.field.empty() && said[i].text.find(entry.field) != std::string::npos);
          SCOPED_TRACE("typed " + ::testing::PrintToString(value) + ", holds " +
                       ::testing::PrintToString(after));
          if (expected && samePlain(c.binding, after, *expected)) {
            ++counts.accepted;
            anyAccepted = true;
            lastAccepted = after;
            return;
          }
          // Refused, by the entry or by the form's own rules: the field as it was, and
          // a value the field cannot hold named in a message.
          EXPECT_TRUE(samePlain(c.binding, after, before))
              << "the field changed to something else than typed"
              << (expected ? ", expected " + ::testing::PrintToString(*expected) : std::string());
          if (!expected) {
            EXPECT_TRUE(named) << "refused without a message naming the field";
          }
        });
      }
      bool edgeHeld = false;
      s.check([&](Window& w) {
        const Control& c = w[entry.name];
        const auto expected = expectedPlain(c.binding, entry.picture, edge);
        edgeHeld = expected && samePlain(c.binding, c.binding.plain(), *expected);
      });
      s.press("OK");
      runScript(s, form);
      const std::string rowAfter =
          rowText("SELECT * FROM `" + std::string(meta.sqlName) + "` WHERE " + form.where, form.params);
      const bool derived =
          std::find(form.derived.begin(), form.derived.end(), entry.field) != form.derived.end();
      ++counts.entries;
      if (GLOBALRESPONSE == response::Completed && edgeHeld && !entry.field.empty() && !derived) {
        // Read back from the database as typed.
        ++counts.saved;
        const int index = meta.fieldIndex(entry.field);
        ASSERT_GE(index, 0);
        const table::FieldMeta& f = meta.fields[static_cast<std::size_t>(index)];
        const bool key = entry.field == form.keyField;
        const std::string dbValue =
            column("SELECT `" + entry.field + "` FROM `" + std::string(meta.sqlName) + "` WHERE " +
                       (key ? "`" + entry.field + "` = ?" : form.where),
                   key ? std::vector<db::Param>{db::Param(trimmed(edge))} : form.params);
        table::RecordCopy scratch(meta.recordSize);
        table::clearRecord(scratch.get(), meta);
        if (!table::setFieldFromText(scratch.get(), f, dbValue)) {
          ADD_FAILURE() << "saved " << ::testing::PrintToString(dbValue);
        } else {
          const Binding read = Binding::fieldNamed(meta, scratch.get(), entry.field);
          if (read.kind() == Binding::Kind::Text) {
            EXPECT_EQ(dbValue, trimmed(edge)) << "saved";
          }
          EXPECT_TRUE(samePlain(read, read.plain(), *expectedPlain(read, entry.picture, edge)))
              << "saved " << ::testing::PrintToString(dbValue);
        }
      } else if (GLOBALRESPONSE != response::Completed) {
        EXPECT_EQ(rowAfter, rowBefore) << "a refused save changed the stored row";
      }
      (void)anyAccepted;
      (void)lastAccepted;
      restore(form, rowBefore);
    }
    EXPECT_GT(counts.accepted, 0);
    EXPECT_LT(counts.accepted, counts.values);
  }

  // How much was tried, so that a form that stopped early shows.
  struct Counts {
    int entries = 0, values = 0, accepted = 0, saved = 0;
  } counts;
  void TearDown() override {
    std::printf("entries %d, values %d (accepted %d), edge values saved and read back %d\n", counts.entries,
                counts.values, counts.accepted, counts.saved);
    test::ScriptedTest::TearDown();
  }

  void runScript(ScriptedEventSource& s, const FormUnderTest& form) {
    s.answerAlways("Invalid Entry", Button::Ok);
    EventSource* previous = setEventSource(&s);
    form.open();
    setEventSource(previous);
  }

  // Puts the row back as it was before the entry's save, so every entry starts alike.
  virtual void restore(const FormUnderTest&, const std::string&) {}

  // `typed` into `entry` is refused: the entry keeps it and the focus; OK tells the same
  // refusal again, keeps the form open and writes nothing. Cancel asks the form's question
  // about the text, as about any change, and No drops it.
  void refusedEntryIsNotSaved(const FormUnderTest& form, const std::string& entry, const std::string& typed) {
    const auto& meta = *dict::registry().find(form.table);
    const std::string row = "SELECT * FROM `" + std::string(meta.sqlName) + "` WHERE " + form.where;
    const std::string rowBefore = rowText(row, form.params);
    std::string rowAfterOk;
    auto kept = [&](Window& w) {
      EXPECT_EQ(w.title, form.title);
      EXPECT_EQ(w[entry].value, typed);
      EXPECT_EQ(w.focus, w[entry].id);
    };
    ScriptedEventSource s;
    s.type(entry, typed)
        .answer("Invalid Entry", Button::Ok)
        .check(kept)
        .press("OK")
        .answer("Invalid Entry", Button::Ok)
        .check(kept)
        .check([&](Window&) { rowAfterOk = rowText(row, form.params); })
        .press("Cancel");
    if (!form.cancelQuestion.empty()) s.answer(form.cancelQuestion, Button::No);
    EventSource* previous = setEventSource(&s);
    form.open();
    setEventSource(previous);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_TRUE(s.finished());
    const auto said = s.messages();
    ASSERT_EQ(said.size(), form.cancelQuestion.empty() ? 2u : 3u);
    EXPECT_EQ(said[1].text, said[0].text);
    if (!form.cancelQuestion.empty()) {
      EXPECT_EQ(said[2].text, form.cancelQuestion);
    }
    EXPECT_EQ(rowAfterOk, rowBefore);
    EXPECT_EQ(rowText(row, form.params), rowBefore);
  }
};

class JobFormEntries : public HostileEntries {
 protected:
  void SetUp() override {
    HostileEntries::SetUp();
    test::emptyTables({"INV", "INV_FOJ", "INV_DRIV", "INV_ADDC", "INV_AUDIT", "INV_TRIGGERS", "INV_CAN",
                       "INV_NOTES", "CUSTFILE", "CONTROL", "SERVICE", "LOCFILE", "PUDELADDR", "COUNTERS",
                       "UNUSED_NUM_POOL", "DRIVFILE", "RATES", "CONFIG", "SYSTABLE"});
    GLO.LOGIN_ID = "TESTER";
    CONTROL = {};
    CONTROL.REC_NO = 1;
    ASSERT_EQ(ACCESS_CONTROL.add(), 0);
    CUSTFILE = {};
    CUSTFILE.CLIENT_CODE = "ACME";
    CUSTFILE.STATUS = "A";
    CUSTFILE.NAME = "Acme Freight";
    CUSTFILE.CREDIT_LIMIT = 999999;
    ASSERT_EQ(ACCESS_CUSTFILE.add(), 0);
    putJob();
  }
  void putJob() {
    INV = {};
    INV.JOB_NO = 6300;
    INV.CLIENT_CODE = "ACME";
    INV.JOB_DATE = Date::fromYmd(2026, 3, 2);
    INV.TO_ACTION = "D";
    INV.JOB_SOURCE = "Local";
    ASSERT_EQ(ACCESS_INV.add(), 0) << ACCESS_INV.errorText();
  }
  void restore(const FormUnderTest&, const std::string&) override {
    test::emptyTables({"INV", "INV_AUDIT", "INV_TRIGGERS"});
    putJob();
  }
};

FormUnderTest standardJobForm() {
  return {"Changing a Job Record",
          "INV",
          "JOB_NO = ?",
          {db::Param(6300)},
          [] {
            INV = {};
            INV.JOB_NO = 6300;
            ASSERT_EQ(ACCESS_INV.tryFetch(dict::INV_Record::JOB_NO_KEY), 0);
            GLOBALREQUEST = request::Change;
            UPDATEINVSTD();
          },
          "JOB_NO",
          {"WAIT_TIME", "TIME_DESPATCHED", "DATE_DELIVERED", "TIME_DELIVERED"}};
}

TEST_F(JobFormEntries, ARefusedEntryIsNotSaved) {
  refusedEntryIsNotSaved(standardJobForm(), "INV:ITEMS", "1,5");
}

TEST_F(JobFormEntries, EveryEntryOfTheStandardJobForm) { tryEveryEntry(standardJobForm()); }

class ClientFormEntries : public HostileEntries {
 protected:
  void SetUp() override {
    HostileEntries::SetUp();
    test::emptyTables({"CUSTFILE", "CUSTFILE_AUDIT", "CUSTCONT", "INV", "SYSTABLE", "RATEDATES", "CUSTWEBSRV",
                       "LOCFILE", "SERVICE"});
    GLO.LOGIN_ID = "CLERK";
    putClient();
  }
  void putClient() {
    test::exec(
        "INSERT INTO custfile (CLIENT_CODE, STATUS, NAME, BILLING_PER, REF_LEN, FUEL_SURCHARGE_FLAG, "
        "CREDIT_LIMIT) VALUES ('ACME', 'A', 'Acme', 'W', 1, 'C', 5000)");
  }
  void restore(const FormUnderTest&, const std::string&) override {
    test::emptyTables({"CUSTFILE", "CUSTFILE_AUDIT"});
    putClient();
  }
};

FormUnderTest clientForm() {
  return {"Changing a Client Record",
          "CUSTFILE",
          "CLIENT_CODE = ?",
          {db::Param(std::string("ACME"))},
          [] {
            ASSERT_EQ(ACCESS_CUSTFILE.open(), 0);
            CUSTFILE.CLIENT_CODE = "ACME";
            ASSERT_EQ(ACCESS_CUSTFILE.fetch(CUSTFILE.CODE_KEY), 0);
            GLOBALREQUEST = request::Change;
            UpdateCUSTFILE();
            ACCESS_CUSTFILE.close();
          },
          "CLIENT_CODE",
          {},
          "Do you want to save the changes to this record?"};
}

TEST_F(ClientFormEntries, ARefusedEntryIsNotSaved) {
  refusedEntryIsNotSaved(clientForm(), "CST:CREDIT_LIMIT", "1,5");
}

TEST_F(ClientFormEntries, EveryEntryOfTheClientForm) { tryEveryEntry(clientForm()); }

class DriverFormEntries : public HostileEntries {
 protected:
  void SetUp() override {
    HostileEntries::SetUp();
    test::emptyTables(
        {"DRIVFILE", "AUXDED", "AUXPAY", "DRIVHIST", "DRIVLOG", "INV_DRIV", "RATEDATES", "CONTROL"});
    putDriver();
  }
  void putDriver() {
    test::exec(
        "INSERT INTO drivfile (DRIVER_CODE, BRANCH, CHANNEL_NO, NAME, START_DATE, VOLUNTARY_AGREEMENT, "
        "TAX_RATE) VALUES (7, 'SYD', 1, 'Driver 7', '2020-02-03', 1, 20)");
  }
  void restore(const FormUnderTest&, const std::string&) override {
    test::emptyTables({"DRIVFILE"});
    putDriver();
  }
};

TEST_F(DriverFormEntries, EveryEntryOfTheDriverForm) {
  FormUnderTest form{"Changing a Driver Record",
                     "DRIVFILE",
                     "DRIVER_CODE = ?",
                     {db::Param(7)},
                     [] {
                       ASSERT_EQ(ACCESS_DRIVFILE.open(), 0);
                       DRIVFILE.DRIVER_CODE = 7;
                       ASSERT_EQ(ACCESS_DRIVFILE.fetch(DRIVFILE.DRIVER_KEY), 0);
                       GLOBALREQUEST = request::Change;
                       UpdateDRIVFILE();
                       ACCESS_DRIVFILE.close();
                     },
                     "DRIVER_CODE"};
  tryEveryEntry(form);
}

// The login window hands back the login exactly as typed, or refuses it naming the
// field; whatever it hands back, the login kit refuses it without harm.
TEST_F(HostileEntries, EveryEntryOfTheLoginWindow) {
  test::emptyTables({"SECOPERATOR", "SECSESSION"});
  for (const auto& [entry, label] : {std::pair<const char*, const char*>{"Login", "Login ID"}}) {
    for (const auto& value : hostileTexts(security::kMaxLoginLength)) {
      SCOPED_TRACE(std::string(entry) + " <- " + ::testing::PrintToString(value));
      ScriptedEventSource s;
      s.answerAlways("Invalid Entry", Button::Ok);
      s.type(entry, value).type("Password", value).press("OK");
      EventSource* previous = setEventSource(&s);
      std::string login, password;
      bool given = false;
      ASSERT_NO_THROW(given = desktop::loginWindow("VOKSQL", "", login, password));
      setEventSource(previous);
      std::string t = value;
      while (!t.empty() && t.back() == ' ') t.pop_back();
      const bool fits =
          validUtf8(t) && utf8Length(t) <= security::kMaxLoginLength &&
          std::none_of(t.begin(), t.end(), [](char ch) {
            return (static_cast<unsigned char>(ch) < 0x20 && ch != '\t' && ch != '\n' && ch != '\r');
          });
      if (fits) {
        ASSERT_TRUE(given);
        EXPECT_EQ(login, t);
        EXPECT_EQ(password, value);  // passwords are never checked here, only handed on
      } else {
        // Refused, and OK refuses it again: the window hands nothing on.
        EXPECT_FALSE(given);
        EXPECT_EQ(login, "");
        bool named = false;
        for (const auto& m : s.messages()) named = named || m.text.find(label) != std::string::npos;
        EXPECT_TRUE(named);
      }
      const auto result = security::login(login, password, "TEST");
      EXPECT_NE(result.status, security::KitStatus::Ok);
    }
  }
}

}  // namespace
