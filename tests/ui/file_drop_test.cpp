// The drop list filled from a table, on a location form whose state and country drop
// lists read the real STATES and COUNTRIES tables: the choices in key order, the
// tables' buffers left as they were, the bound field shown and filled, and the choices
// read again when the window resets.
#include "platform/ui/patterns/file_drop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "dictionary/reads/locfile.h"
#include "dictionary/tables/countries.h"
#include "dictionary/tables/locfile.h"
#include "dictionary/tables/states.h"
#include "platform/db/connection.h"
#include "platform/ui/window_manager.h"
#include "tests/ui/ui_test_support.h"

using namespace vok;
using namespace vok::ui;

static auto* const fileDropTestEnv =
    ::testing::AddGlobalTestEnvironment(new test::UiDatabase("ui_file_drop"));

namespace {

using V = std::vector<std::string>;

void addState(const std::string& state) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute("INSERT INTO states (STATE) VALUES (?)", {state})) << c.lastError().describe();
}

void addCountry(const std::string& country, const std::string& code) {
  auto& c = db::Connection::forThread();
  ASSERT_TRUE(c.execute("INSERT INTO countries (COUNTRY, COUNTRY_CODE) VALUES (?, ?)", {country, code}))
      << c.lastError().describe();
}

// A location form with the state and country drop lists bound to the location's fields.
// "Reread" resets the window, as a resize or a refresh does.
class LocationForm : public WindowManager {
 public:
  LocationForm() : WindowManager("LocationDrops", w_) {
    w_.entry("LOC:LOC", Binding::field(&dict::LOCFILE_Record::LOC), "@s30");
    states_.emplace(w_.dropList("LOC:STATE", Binding::field(&dict::LOCFILE_Record::STATE)), ACCESS_STATES,
                    dict::STATES_Record::STATE_KEY, "STATE");
    countries_.emplace(w_.dropList("LOC:COUNTRY", Binding::field(&dict::LOCFILE_Record::COUNTRY)),
                       ACCESS_COUNTRIES, dict::COUNTRIES_Record::COUNTRY_KEY, "COUNTRY");
    reread_ = &w_.button("Reread", "&Reread");
    setOkControl(&w_.button("OK", "&OK"));
  }

 protected:
  int init() override {
    const int level = WindowManager::init();
    states_->attach(*this);
    countries_->attach(*this);
    return level;
  }
  int takeAccepted(Control& c) override {
    if (&c == reread_) {
      reset(true);
      return Level::Benign;
    }
    return WindowManager::takeAccepted(c);
  }

 private:
  Window w_{"Location", {0, 0, 240, 120}};
  std::optional<FileDrop> states_, countries_;
  Control* reread_ = nullptr;
};

const V kStates{"ACT", "NSW", "QLD", "WA"};
const V kCountries{"100% Pure NZ", "Australia", "Cote d'Ivoire", "fiji", "Zambia"};

bool offers(const Control& drop, const std::string& value) {
  return std::find(drop.choices.begin(), drop.choices.end(), value) != drop.choices.end();
}

class FileDrops : public test::ScriptedTest {
 protected:
  void SetUp() override {
    test::ScriptedTest::SetUp();
    test::emptyTables({"STATES", "COUNTRIES"});
    for (const char* s : {"WA", "NSW", "ACT", "QLD"}) addState(s);  // not in key order
    addCountry("Zambia", "ZM");
    addCountry("Cote d'Ivoire", "CI");
    addCountry("fiji", "FJ");
    addCountry("100% Pure NZ", "NZ");
    addCountry("Australia", "AU");
    LOCFILE = {};
  }
  void runForm() {
    LocationForm form;
    form.run();
    expectCleanRun();
  }
  // One case of a table: the form run by its own script, then what the location row
  // holds once it closed.
  static void runCase(ScriptedEventSource& s, const char* state, const char* country) {
    EventSource* previous = setEventSource(&s);
    LocationForm form;
    form.run();
    setEventSource(previous);
    EXPECT_TRUE(s.problems().empty()) << ::testing::PrintToString(s.problems());
    EXPECT_EQ(LOCFILE.STATE.clip(), state);
    EXPECT_EQ(LOCFILE.COUNTRY.clip(), country);
  }
};

}  // namespace

TEST_F(FileDrops, ChoicesComeInKeyOrderAndTheTablesBuffersStayAsTheyWere) {
  // Rows the caller holds in the drop lists' tables, one of them open already.
  STATES.STATE = "SA";
  COUNTRIES.COUNTRY = "Held";
  COUNTRIES.COUNTRY_CODE = "HD";
  ASSERT_EQ(ACCESS_COUNTRIES.open(), 0);
  auto buffersKept = [] {
    EXPECT_EQ(STATES.STATE.clip(), "SA");
    EXPECT_EQ(COUNTRIES.COUNTRY.clip(), "Held");
    EXPECT_EQ(COUNTRIES.COUNTRY_CODE.clip(), "HD");
  };
  script
      .check([&](Window& w) {
        EXPECT_EQ(w["LOC:STATE"].choices, kStates);
        EXPECT_EQ(w["LOC:COUNTRY"].choices, kCountries);
        buffersKept();
      })
      .press("Reread")
      .check([&](Window& w) {
        EXPECT_EQ(w["LOC:COUNTRY"].choices, kCountries);
        buffersKept();
      })
      .press("OK");
  runForm();
  buffersKept();
  EXPECT_EQ(ACCESS_COUNTRIES.openCount(), 1);  // still the caller's, once
  EXPECT_FALSE(ACCESS_STATES.isOpen());
  ACCESS_COUNTRIES.close();
}

TEST_F(FileDrops, TheBoundFieldShowsItsValueAndAnEmptyOneSelectsNothing) {
  struct Case {
    const char* state;
    const char* country;
  };
  for (Case c : {Case{"", ""}, Case{"QLD", "Cote d'Ivoire"}, Case{"", "100% Pure NZ"}}) {
    SCOPED_TRACE(std::string(c.state) + "/" + c.country);
    ScriptedEventSource s;
    LOCFILE = {};
    LOCFILE.STATE = c.state;
    LOCFILE.COUNTRY = c.country;
    s.check([&c](Window& w) {
       for (auto [name, value] : {std::pair{"LOC:STATE", c.state}, {"LOC:COUNTRY", c.country}}) {
         const Control& drop = w[name];
         EXPECT_EQ(drop.value, value) << name;
         EXPECT_EQ(offers(drop, drop.value), *value != '\0') << name;  // an empty field matches no entry
       }
     }).press("OK");
    // The completion pass leaves an empty field empty: nothing was chosen for it.
    runCase(s, c.state, c.country);
  }
}

TEST_F(FileDrops, AChosenEntryGoesIntoTheBoundField) {
  struct Case {
    const char* state;
    const char* country;
  };
  for (Case c : {Case{"QLD", "Cote d'Ivoire"}, Case{"ACT", "100% Pure NZ"}, Case{"WA", "fiji"}}) {
    SCOPED_TRACE(std::string(c.state) + "/" + c.country);
    ScriptedEventSource s;
    LOCFILE = {};
    LOCFILE.STATE = "NSW";
    s.chooseText("LOC:STATE", c.state)
        .chooseText("LOC:COUNTRY", c.country)
        .check([&c](Window& w) {
          EXPECT_EQ(w["LOC:STATE"].value, c.state);
          EXPECT_EQ(w["LOC:COUNTRY"].value, c.country);
          EXPECT_EQ(w["LOC:COUNTRY"].choices, kCountries);  // choosing reads nothing
        })
        .press("OK");
    runCase(s, c.state, c.country);
  }
}

TEST_F(FileDrops, RowsChangedAfterOpeningShowWhenTheWindowResets) {
  LOCFILE.STATE = "NSW";
  script.type("LOC:COUNTRY", "Zambia")
      .check([](Window&) {
        addState("SA");
        addCountry("Brazil", "BR");
        addCountry("It's 50% Land", "XX");
        ASSERT_TRUE(db::Connection::forThread().execute("DELETE FROM countries WHERE COUNTRY = ?", {"fiji"}));
      })
      .check([](Window& w) {  // nothing reads until the window resets
        EXPECT_EQ(w["LOC:STATE"].choices, kStates);
        EXPECT_EQ(w["LOC:COUNTRY"].choices, kCountries);
      })
      .press("Reread")
      .check([](Window& w) {
        EXPECT_EQ(w["LOC:STATE"].choices, (V{"ACT", "NSW", "QLD", "SA", "WA"}));
        EXPECT_EQ(w["LOC:COUNTRY"].choices,
                  (V{"100% Pure NZ", "Australia", "Brazil", "Cote d'Ivoire", "It's 50% Land", "Zambia"}));
        // The fields keep what they held and what was chosen before the reset.
        EXPECT_EQ(w["LOC:STATE"].value, "NSW");
        EXPECT_EQ(w["LOC:COUNTRY"].value, "Zambia");
      })
      .type("LOC:COUNTRY", "It's 50% Land")
      .press("OK");
  runForm();
  EXPECT_EQ(LOCFILE.STATE.clip(), "NSW");
  EXPECT_EQ(LOCFILE.COUNTRY.clip(), "It's 50% Land");
}
