// Typing into the game's text fields (the city name) from SDL's text input: a press focuses the field
// under it, typed text and backspace edit it within its character limit, Return or Escape ends it.
// The desktop and the browser share it; the browser's page may also hand over the field's whole text
// from its own text box (a phone's on-screen keyboard and input method type there).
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

// The enabled field a press at the point (top-left origin) lands on: the topmost widget there is the
// field or a part of it, so a panel or shade drawn over the field takes the press instead.
host::InputField* fieldAt(host::Engine& engine, host::Vec2 topLeft);

// The text field the player is typing into, and the text widget that shows it.
class TextEntry {
 public:
  // A press on the screen (top-left origin) focuses the field under it, or none.
  void press(host::Engine& engine, host::Vec2 topLeft);
  void type(const std::string& utf8);
  // The field's whole text becomes `utf8`, cut to its character limit.
  void replace(const std::string& utf8);
  void backspace();
  void focus(host::InputField* f);
  bool active() { return field() != nullptr; }
  // The focused field, or null (none, or its object is gone).
  host::InputField* focused() { return field(); }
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
