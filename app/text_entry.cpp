#include "app/text_entry.h"

#include <SDL.h>

#include <algorithm>

namespace app {

size_t utf8Length(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xc0) != 0x80; }));
}

void dropLastCharacter(std::string& s) {
  while (!s.empty()) {
    const bool lead = (s.back() & 0xc0) != 0x80;
    s.pop_back();
    if (lead) break;
  }
}

void TextEntry::press(host::Engine& engine, host::Vec2 topLeft) {
  if (!engine.hasScene()) return;
  host::InputField* hit = nullptr;
  const host::Vec2 p{topLeft.x, static_cast<float>(engine.screenHeight()) - topLeft.y};
  for (host::GameObject* o : engine.scene().allObjects()) {
    auto* field = o->tryGet<host::InputField>();
    if (!field) continue;
    field->focused = false;
    host::Vec2 min, max;
    if (field->enabled && o->activeInHierarchy() && engine.widgetRect(*o, min, max) && p.x >= min.x &&
        p.x <= max.x && p.y >= min.y && p.y <= max.y)
      hit = field;
  }
  focus(hit);
}

void TextEntry::type(const std::string& utf8) {
  if (!field() || utf8Length(field_->text) + utf8Length(utf8) > field_->characterLimit) return;
  field_->text += utf8;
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
  return true;
}

host::InputField* TextEntry::field() {
  if (!owner_ || owner_->tryGet<host::InputField>() != field_) field_ = nullptr;
  return field_;
}

void TextEntry::show() {
  if (host::GameObject* o = field_->textComponent.get())
    if (auto* t = o->tryGet<host::Text>()) t->text = field_->text;
}

}  // namespace app
