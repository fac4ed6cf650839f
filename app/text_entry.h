// Typing into the game's text fields (the city name) from SDL's text input: a press focuses the field
// under it, typed text and backspace edit it within its character limit, Return or Escape ends it.
// The desktop and the browser share it.
#pragma once

#include <cstddef>
#include <string>

#include "host/engine.h"
#include "host/widgets.h"

namespace app {

// Characters, not bytes, of UTF-8 text.
size_t utf8Length(const std::string& s);
// Drops the last character, all of its bytes.
void dropLastCharacter(std::string& s);

// The text field the player is typing into, and the text widget that shows it.
class TextEntry {
 public:
  // A press on the screen (top-left origin) focuses the field under it, or none.
  void press(host::Engine& engine, host::Vec2 topLeft);
  void type(const std::string& utf8);
  void backspace();
  void focus(host::InputField* f);
  bool active() { return field() != nullptr; }
  // While a field is focused, takes a pressed key (an SDL key code): Backspace edits, Return or Escape
  // ends the typing. False, and nothing done, when no field is focused.
  bool key(int sym);

 private:
  host::InputField* field();
  void show();
  host::InputField* field_ = nullptr;
  host::ObjectRef owner_;
};

}  // namespace app
