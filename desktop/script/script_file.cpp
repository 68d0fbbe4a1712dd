/*
 * Translates a script, line by line, into calls on the scripted event source. The first word, in
 * any letter case, chooses the step, and its parts are then taken from the same stream in order,
 * free text last because it runs to the end of the line.
 */
#include "desktop/script/script_file.h"

#include <charconv>
#include <map>
#include <sstream>

#include "platform/base/message_sink.h"
#include "platform/base/text_util.h"
#include "platform/ui/frame_menu.h"

namespace vok::desktop {

namespace {

// Leaves the button untouched when the word is unknown.
bool buttonOf(const std::string& word, unsigned& button) {
  static const std::map<std::string, unsigned> buttons = {
      {"ok", Button::Ok},         {"yes", Button::Yes},     {"no", Button::No},
      {"cancel", Button::Cancel}, {"retry", Button::Retry}, {"abort", Button::Abort},
      {"ignore", Button::Ignore}};
  auto it = buttons.find(lower(word));
  if (it == buttons.end()) return false;
  button = it->second;
  return true;
}

// Skips the blanks before the text but keeps those inside it; gives an empty text when nothing is
// left on the line.
std::string rest(std::istringstream& words) {
  std::string text;
  std::getline(words >> std::ws, text);
  return clip(text);
}

bool readStep(const std::string& line, ui::ScriptedEventSource& script) {
  std::istringstream words(line);
  std::string verb;
  words >> verb;
  // Blank lines and comments succeed without adding a step, yet still count towards the line
  // number in a problem report.
  if (verb.empty() || verb[0] == '#') return true;
  verb = lower(verb);
  if (verb == "close") {
    script.close();
    return true;
  }
  if (verb == "type") {
    std::string control;
    words >> control;
    // Only the control is required; "type Name" alone enters an empty text.
    if (control.empty()) return false;
    script.type(control, rest(words));
    return true;
  }
  if (verb == "press" || verb == "menu") {
    std::string target = rest(words);
    if (target.empty()) return false;
    if (verb == "press")
      script.press(target);
    else
      ui::chooseMenu(script, target);
    return true;
  }
  if (verb == "answer" || verb == "always") {
    std::string word;
    unsigned button = 0;
    words >> word;
    if (!buttonOf(word, button)) return false;
    std::string text = rest(words);
    if (verb == "answer")
      script.answer(text, button);
    else
      script.answerAlways(text, button);
    return true;
  }
  if (verb == "idle") {
    std::string word;
    words >> word;
    long ms = -1;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), ms);
    // The whole word must be a number: "250" passes, while "250ms", "-5" and a missing word are
    // refused.
    if (ec != std::errc() || end != word.data() + word.size() || ms < 0) return false;
    script.idle(std::chrono::milliseconds(ms));
    return true;
  }
  return false;
}

}  // namespace

bool readScript(std::istream& in, ui::ScriptedEventSource& script, std::string& problem) {
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!readStep(line, script)) {
      problem = "line " + std::to_string(number) + ": " + line;
      return false;
    }
  }
  return true;
}

}  // namespace vok::desktop
