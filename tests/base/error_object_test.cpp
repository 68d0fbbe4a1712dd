// ErrorManager: per-thread error state, message texts and their answers.
#include "platform/base/error_object.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using vok::ErrorManager;
using vok::Icon;
using vok::MessageSink;
using vok::Msg;
namespace Button = vok::Button;
namespace Level = vok::Level;

namespace {

// Records what would have been shown and answers as told.
struct RecordingSink : MessageSink {
  // The caption and text are copied into strings because show() receives string views, and nothing
  // promises that their characters outlive the call.
  struct Shown {
    std::string caption, text;
    Icon icon;
    unsigned buttons, defaultButton;
  };
  std::vector<Shown> shown;
  int answer = 0;  // 0: answer with the default button
  int show(std::string_view caption, std::string_view text, Icon icon, unsigned buttons,
           unsigned defaultButton) override {
    shown.push_back({std::string(caption), std::string(text), icon, buttons, defaultButton});
    // A set answer goes back unchecked, even when that button is not among those offered.
    // AnswersMapToLevels needs this to answer Yes to a message that offers no Yes.
    return answer ? answer : static_cast<int>(defaultButton);
  }
};

// Gives each test a manager with cleared state and a sink that records instead of showing. The
// state belongs to the thread and the tests run one after another on the same one, so it is
// cleared both before and after each test.
class Errors : public ::testing::Test {
 protected:
  void SetUp() override {
    errors_.clear();
    // The manager gets a plain pointer and the fixture keeps the sink, so sink_ has to be alive
    // for every message a test throws.
    errors_.setSink(&sink_);
  }
  void TearDown() override { errors_.clear(); }

  ErrorManager errors_;
  RecordingSink sink_;
};

// Pins the raw templates, with macros such as %Field still in place and '|' standing for a line
// break. Substitution is tested apart from this, in SubstituteFillsEveryMacro.
TEST(ErrorCatalogue, StandardTitlesAndTexts) {
  const struct {
    Msg id;
    const char* title;
    const char* text;
  } cases[] = {
      {Msg::RangeError, "Range Error", "The value of %Field must be in range %Message."},
      {Msg::UpperLimit, "Range Error", "The value of %Field must be lower than %Message."},
      {Msg::LowerLimit, "Range Error", "The value of %Field must be higher than %Message."},
      {Msg::ValueError, "Value Error", "The value of %Field must be in the list : %Message."},
      {Msg::DuplicateKey, "Duplicate Key Error",
       "Adding this record creates a duplicate entry for the key: %Message"},
      {Msg::RestrictUpdate, "Referential Integrity Update Error",
       "This record is referenced from the file %File. Linking field(s) have been restricted from change and "
       "have been reset to original values."},
      {Msg::RestrictDelete, "Referential Integrity Delete Error",
       "This record is referenced from the file %File. This record cannot be deleted while these references "
       "exist."},
      {Msg::OpenFailed, "File Access Error", "File %File could not be opened.  Error: %ErrorText."},
      {Msg::AutoIncFailed, "Auto Increment Error",
       "Attempts to automatically number this record have failed.|File: %File|Key: %Key|Error: "
       "%ErrorText.|Try Again?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vok::messageDef(c.id).title, c.title);
    EXPECT_EQ(vok::messageDef(c.id).text, c.text);
  }
  // Every message has a title and text, and offers its default button.
  for (Msg id : {Msg::RecordChanged, Msg::InsertFailed, Msg::UpdateFailed, Msg::DeleteFailed,
                 Msg::FetchFailed, Msg::DriverError, Msg::ConfirmDelete}) {
    const auto& def = vok::messageDef(id);
    EXPECT_FALSE(def.title.empty());
    EXPECT_FALSE(def.text.empty());
    // Buttons are bit flags, so the AND is nonzero only when the default is among the offered
    // ones. A message without a default (0) would fail here too.
    EXPECT_NE(def.buttons & def.defaultButton, 0u);
  }
}

// Fills every slot with a different value first, so a macro that picked up the wrong slot would
// show in the result.
TEST_F(Errors, SubstituteFillsEveryMacro) {
  errors_.setField("INV:WEIGHT");
  errors_.setMessage("1 and 99");
  errors_.setFile("INV");
  errors_.setKey("INV:JOB_NO_KEY");
  errors_.setErrorText("Creates Duplicate Key");
  errors_.setErrorCode(40);
  errors_.setFileError("Duplicate entry '7' for key 'PRIMARY'");
  errors_.setFileErrorCode("23000");
  const struct {
    const char* tmpl;
    const char* expected;
  } cases[] = {
      {"The value of %Field must be in range %Message.",
       "The value of INV:WEIGHT must be in range 1 and 99."},
      {"%File/%Key", "INV/INV:JOB_NO_KEY"},
      {"%ErrorCode %ErrorText", "40 Creates Duplicate Key"},
      // %FileErrorCode and %FileError are not read as %File + text.
      {"%FileErrorCode|%FileError|%File", "23000|Duplicate entry '7' for key 'PRIMARY'|INV"},
      {"%field %FILE %errortext", "INV:WEIGHT INV Creates Duplicate Key"},  // names ignore case
      {"100% sure, %Unknown stays, ends with %", "100% sure, %Unknown stays, ends with %"},
      {"%Field%Field", "INV:WEIGHTINV:WEIGHT"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(errors_.substitute(c.tmpl), c.expected) << c.tmpl;
  // text() looks up the message's template and substitutes it in one step. The full stop after
  // %ErrorText ends the macro name and stays in the output.
  EXPECT_EQ(errors_.text(Msg::OpenFailed), "File INV could not be opened.  Error: Creates Duplicate Key.");
  EXPECT_EQ(errors_.title(Msg::OpenFailed), "File Access Error");
}

TEST_F(Errors, StateBelongsToTheThread) {
  errors_.setField("MAIN");
  errors_.setErrorCode(35);
  // The starting values differ from the expected "" and 0, so the checks below also fail if the
  // thread never stored what it read.
  std::string seenField = "unset";
  int seenCode = -1;
  std::thread other([&] {
    seenField = errors_.field();
    seenCode = errors_.errorCode();
    errors_.setField("OTHER");  // must not reach the main thread
    errors_.setErrorCode(90);
  });
  // The locals are read only after the join, which makes the other thread's writes to them visible
  // here without a lock.
  other.join();
  EXPECT_EQ(seenField, "");
  EXPECT_EQ(seenCode, 0);
  EXPECT_EQ(errors_.field(), "MAIN");
  EXPECT_EQ(errors_.errorCode(), 35);
  errors_.clear();
  EXPECT_EQ(errors_.field(), "");
  EXPECT_EQ(errors_.errorCode(), 0);
}

// Follows a message from the stored state to the sink and back: the arguments are stored, the text
// is substituted and shown, and the button pressed becomes a level. Ok as the sole button gives
// Notify, which means the action is refused.
TEST_F(Errors, ThrowMessageShowsSubstitutedTextAndRefuses) {
  errors_.setField("SCH:MONTHLY_DAY_TO_RUN");
  EXPECT_EQ(errors_.throwMessage(Msg::UpperLimit, "31"), Level::Notify);
  // An ASSERT, because the lines below index shown[0], which must exist.
  ASSERT_EQ(sink_.shown.size(), 1u);
  EXPECT_EQ(sink_.shown[0].caption, "Range Error");
  EXPECT_EQ(sink_.shown[0].text, "The value of SCH:MONTHLY_DAY_TO_RUN must be lower than 31.");
  EXPECT_EQ(sink_.shown[0].buttons, Button::Ok);
  EXPECT_EQ(errors_.message(), "31");  // throwMessage(id, text) sets %Message

  // throwFile stores its second argument as %File, just as the two-argument throwMessage stores
  // %Message. The value stays set after the call, as the check of file() below shows.
  EXPECT_EQ(errors_.throwFile(Msg::RestrictDelete, "INV_DRIV"), Level::Notify);
  EXPECT_EQ(sink_.shown.back().caption, "Referential Integrity Delete Error");
  EXPECT_EQ(sink_.shown.back().text,
            "This record is referenced from the file INV_DRIV. This record cannot be deleted while these "
            "references exist.");
  EXPECT_EQ(errors_.file(), "INV_DRIV");

  // The one-argument throwMessage uses %Message as it stands, so it has to be set beforehand.
  errors_.setMessage("JOB_NO_KEY");
  EXPECT_EQ(errors_.throwMessage(Msg::DuplicateKey), Level::Notify);
  EXPECT_EQ(sink_.shown.back().text, "Adding this record creates a duplicate entry for the key: JOB_NO_KEY");
}

// The level depends on the message as well as on the button: No gives Notify for AutoIncFailed but
// Cancel for ConfirmDelete. A button that was not offered does not change the result, so
// OpenFailed stays at Notify when answered with Yes.
TEST_F(Errors, AnswersMapToLevels) {
  errors_.setFile("INV");
  errors_.setKey("JOB_NO_KEY");
  errors_.setErrorText("Lock wait timeout");
  const struct {
    Msg id;
    int answer;  // 0 = the default button
    int level;
  } cases[] = {
      {Msg::AutoIncFailed, 0, Level::Retry},  // Yes is the default
      {Msg::AutoIncFailed, static_cast<int>(Button::Yes), Level::Retry},
      {Msg::AutoIncFailed, static_cast<int>(Button::No), Level::Notify},
      {Msg::ConfirmDelete, 0, Level::Cancel},  // No is the default
      {Msg::ConfirmDelete, static_cast<int>(Button::Yes), Level::Benign},
      {Msg::ConfirmDelete, static_cast<int>(Button::No), Level::Cancel},
      {Msg::OpenFailed, 0, Level::Notify},
      {Msg::OpenFailed, static_cast<int>(Button::Yes), Level::Notify},  // Yes was not offered
  };
  for (const auto& c : cases) {
    sink_.answer = c.answer;
    EXPECT_EQ(errors_.throwMessage(c.id), c.level) << static_cast<int>(c.id) << " answered " << c.answer;
  }
  // Pins the numeric values themselves, so renumbering the levels fails here even if every mapping
  // above still agrees by name.
  EXPECT_EQ(Level::Retry, 1);
  EXPECT_EQ(Level::Notify, 5);
  // front() is the first row of the table, AutoIncFailed. The '|' marks reach the sink unchanged,
  // so breaking the lines is the sink's job.
  EXPECT_EQ(sink_.shown.front().text,
            "Attempts to automatically number this record have failed.|File: INV|Key: JOB_NO_KEY|Error: Lock "
            "wait timeout.|Try Again?");
  EXPECT_EQ(sink_.shown.front().icon, Icon::Question);
  EXPECT_EQ(sink_.shown.front().buttons, Button::Yes | Button::No);
}

// Runs without the fixture, so it clears the thread's state itself at both ends. No sink is set,
// which leaves the built-in one to write the message and answer with the default, here Yes and
// therefore Retry.
TEST(ErrorSinks, DefaultSinkWritesToStderrAndAnswersTheDefault) {
  ErrorManager errors;
  errors.clear();
  errors.setFile("INV");
  errors.setKey("K");
  errors.setErrorText("timeout");
  ::testing::internal::CaptureStderr();
  const int level = errors.throwMessage(Msg::AutoIncFailed);
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(level, Level::Retry);
  // The caption and ": " come first, each '|' turns into a line end, and one more line end closes
  // the message.
  EXPECT_EQ(
      written,
      "Auto Increment Error: Attempts to automatically number this record have failed.\nFile: INV\nKey: "
      "K\nError: timeout.\nTry Again?\n");
  errors.clear();
}

TEST(ErrorSinks, SetSinkReturnsThePreviousOne) {
  ErrorManager errors;
  RecordingSink first, second;
  // The built-in sink is reported as nullptr, not by its address. A caller can therefore hand the
  // returned value back to setSink to restore what was there before.
  EXPECT_EQ(errors.setSink(&first), nullptr);
  EXPECT_EQ(&errors.sink(), &first);
  EXPECT_EQ(errors.setSink(&second), &first);
  EXPECT_EQ(errors.setSink(nullptr), &second);
  EXPECT_NE(dynamic_cast<vok::StderrMessageSink*>(&errors.sink()), nullptr);
}

// A replacement manager, as an application might install.
struct CountingManager : ErrorManager {
  int shown = 0;
  // Replaces the whole display step, so no sink is asked. throwMessage returns what this returns,
  // which shows that it goes through the virtual show().
  int show(Msg) override {
    ++shown;
    return vok::Level::Fatal;
  }
};

TEST(ErrorCurrent, ProcessWideManagerCanBeReplaced) {
  ErrorManager* library = ErrorManager::current();
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(ErrorManager::current(), library);  // the same object every time

  CountingManager counting;
  // nullptr means that no replacement was installed before, even though current() already returned
  // the library's own manager.
  EXPECT_EQ(ErrorManager::setCurrent(&counting), nullptr);
  EXPECT_EQ(ErrorManager::current(), &counting);
  EXPECT_EQ(ErrorManager::current()->throwMessage(Msg::InsertFailed), Level::Fatal);
  EXPECT_EQ(counting.shown, 1);

  // Unlike the error texts and codes, the installed manager is shared by all threads, so this one
  // reaches the same counter.
  std::thread other(
      [] { EXPECT_EQ(ErrorManager::current()->throwMessage(Msg::UpdateFailed), Level::Fatal); });
  // The counter is a plain int, so it may be read here only once the other thread has ended.
  other.join();
  EXPECT_EQ(counting.shown, 2);

  // Has to happen before counting goes out of scope, or current() would keep pointing at a
  // destroyed object in whatever test runs next.
  EXPECT_EQ(ErrorManager::setCurrent(nullptr), &counting);
  EXPECT_EQ(ErrorManager::current(), library);
}

}  // namespace
