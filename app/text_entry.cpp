/*
 * Edits go straight into the focused field's text, and show() then copies that text to the widget
 * that displays it. Each edit calls field() first, which clears a stale pointer, so show() can use
 * field_ unchecked. focus() alone sets a new field, and turns SDL's text input on or off with it.
 */
#include "app/text_entry.h"

#include <SDL.h>

#include <algorithm>

namespace app {

size_t utf8Length(const std::string& s) {
  // Continuation bytes are 10xxxxxx, so counting the others counts characters: C3 A9 gives 1.
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xc0) != 0x80; }));
}

void dropLastCharacter(std::string& s) {
  while (!s.empty()) {
    const bool lead = (s.back() & 0xc0) != 0x80;
    s.pop_back();
    if (lead) break;
  }
}

host::InputField* fieldAt(host::Engine& engine, host::Vec2 topLeft) {
  if (!engine.hasScene()) return nullptr;
  // Flips y to a bottom origin: 100 on a 720-high screen becomes 620.
  const host::Vec2 p{topLeft.x, static_cast<float>(engine.screenHeight()) - topLeft.y};
  for (host::GameObject* o = engine.widgetUnder(p); o && !o->tryGet<host::Canvas>(); o = o->parent()) {
    if (auto* field = o->tryGet<host::InputField>())
      return field->enabled && o->activeInHierarchy() ? field : nullptr;
  }
  return nullptr;
}

void TextEntry::press(host::Engine& engine, host::Vec2 topLeft) {
  if (!engine.hasScene()) return;
  for (host::InputField* field : engine.scene().inputFields()) field->focused = false;
  focus(fieldAt(engine, topLeft));
}

void TextEntry::type(const std::string& utf8) {
  // Text that would pass the limit is refused whole, not cut as in replace().
  if (!field() || utf8Length(field_->text) + utf8Length(utf8) > field_->characterLimit) return;
  field_->text += utf8;
  show();
}

void TextEntry::replace(const std::string& utf8) {
  if (!field()) return;
  field_->text = field_->limited(utf8);
  show();
}

void TextEntry::backspace() {
  if (!field()) return;
  dropLastCharacter(field_->text);
  show();
}

void TextEntry::focus(host::InputField* f) {
  if (field_ && field()) field_->focused = false;
  field_ = f;
  owner_ = f ? host::ObjectRef(&f->gameObject()) : host::ObjectRef();
  if (f) {
    f->focused = true;
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

bool TextEntry::key(int sym) {
  if (!active()) return false;
  if (sym == SDLK_BACKSPACE) backspace();
  if (sym == SDLK_RETURN || sym == SDLK_ESCAPE) focus(nullptr);
  // Other keys count as taken too, while a field is focused.
  return true;
}

host::InputField* TextEntry::field() {
  // Compares the pointer without dereferencing it, since the field may be gone.
  if (!owner_ || owner_->tryGet<host::InputField>() != field_) field_ = nullptr;
  return field_;
}

void TextEntry::show() {
  if (host::GameObject* o = field_->textComponent.get())
    if (auto* t = o->tryGet<host::Text>()) t->text = field_->text;
}

}  // namespace app
