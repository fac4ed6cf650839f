// Drawable components: world sprites drawn as shapes, and the screen-space widgets of the canvases.
// The widget classes are final: the pointer's hit test tells them apart by their exact class.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

#include "host/object.h"

namespace host {

// Anything drawn; its enabled flag hides it while the object stays findable.
class Renderer : public Component {
 public:
  const char* kindName() const override { return "renderer"; }
  int sortingOrder = 0;

 protected:
  Renderer() = default;  // only the kinds of renderer are made
};

// A sprite drawn as a shape in world units, in the object's local space.
class SpriteRenderer final : public Renderer {
 public:
  enum class Shape { Rect, RoundRect, Circle, Polygon, Triangle };
  const char* kindName() const override { return "sprite"; }
  Shape shape = Shape::Rect;
  Vec2 size{1, 1};           // rect and round rect; circle uses size.x as its diameter
  Vec2 offset;               // centre of the shape in local space
  float corner = 0.1f;       // round rect radius
  std::vector<Vec2> points;  // polygon, local space
  Color color;               // base colour of the art
  Color tint;                // the tint the game sets (white leaves the colour as it is)
  Color outline{0, 0, 0, 0};
  float outlineWidth = 0;
  // Optional vertical gradient: the bottom colour, when its alpha is above zero.
  Color gradientBottom{0, 0, 0, 0};
};

// The main camera: orthographic, looking at the z = 0 plane from its z position.
class Camera : public Component {
 public:
  const char* kindName() const override { return "camera"; }
  float orthographicSize = 5.5f;  // half the view height in world units
  Color background{0.45f, 0.7f, 0.95f, 1};
  bool main = true;
  // The stretch of the world every screen shape shows, either side of the camera: a screen too
  // narrow to show minHalfWidth at orthographicSize shows more height instead, and a screen wider
  // than maxHalfWidth allows draws `bars` at its sides. 0 leaves that side unbounded.
  float minHalfWidth = 0;
  float maxHalfWidth = 0;
  Color bars{0.1f, 0.11f, 0.15f, 1};

  // Half the view height on a screen of w x h pixels.
  float halfHeightOn(float w, float h) const {
    const float half = std::max(orthographicSize, 1e-3f);
    return w > 0 && h > 0 ? std::max(half, minHalfWidth * h / w) : half;
  }
  // Half the width of the world drawn on that screen; the rest of the screen's width is bars.
  float halfWidthOn(float w, float h) const {
    const float shown = h > 0 ? halfHeightOn(w, h) * w / h : 0;
    return maxHalfWidth > 0 ? std::min(shown, maxHalfWidth) : shown;
  }
};

// Screen layout of a widget, in reference pixels of its canvas (1280x720 by default).
class RectTransform final : public Component {
 public:
  const char* kindName() const override { return "rect"; }
  Vec2 anchor{0.5f, 0.5f};  // point of the parent rect, 0..1 from the bottom left
  Vec2 anchoredPosition;    // offset of the pivot from the anchor, in pixels, y up
  Vec2 size{100, 30};
  Vec2 pivot{0.5f, 0.5f};
};

// Root of screen-space widgets; the scaler maps reference pixels to the screen.
class Canvas final : public Component {
 public:
  const char* kindName() const override { return "canvas"; }
  int sortingOrder = 0;
  // A world-space canvas (a score badge above a building) sits at its object's world position and
  // moves with the camera; `pixelsPerUnit` reference pixels make one world unit.
  bool worldSpace = false;
  float pixelsPerUnit = 100;
};

class CanvasScaler final : public Component {
 public:
  const char* kindName() const override { return "scaler"; }
  Vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 1;  // 0 matches width, 1 height
  // Scales so that the whole reference resolution fits on any screen shape (the smaller of the
  // width and height ratios), instead of blending the two by matchWidthOrHeight.
  bool expand = false;

  // Screen pixels per reference pixel on a screen of w x h pixels.
  float scaleOn(float w, float h) const {
    const float sx = w / referenceResolution.x, sy = h / referenceResolution.y;
    if (expand) return std::min(sx, sy);
    const float m = matchWidthOrHeight;
    return std::exp((1 - m) * std::log(sx) + m * std::log(sy));
  }
};

// A panel's hit switch, keyed by its open and close clips: a closed or closing panel's buttons
// take no hits even while they are still drawn.
class CanvasGroup final : public Component {
 public:
  const char* kindName() const override { return "group"; }
  bool interactable = true;
  float alpha = 1;
};

class Image final : public Component {
 public:
  const char* kindName() const override { return "image"; }
  Color color{1, 1, 1, 1};
  float corner = 10;  // rounded corner radius in pixels
  bool shadow = false;
  Color gradientBottom{0, 0, 0, 0};
  std::string icon;  // optional glyph drawn centred (for buttons): a text
  bool raycastTarget = true;
};

class Text final : public Component {
 public:
  enum class Align { Left, Center, Right };
  const char* kindName() const override { return "text"; }
  std::string text;
  // A row of the engine's string table: when the object first appears its text becomes that row in
  // the device's language, so a scene's own labels need no code to speak Chinese.
  std::string key;
  float fontSize = 24;
  Color color{1, 1, 1, 1};
  Align align = Align::Center;
  bool bold = false;
  bool outline = false;
};

// A press runs the listed methods: object path, method name and an optional int.
struct PressTarget {
  ObjectRef target;
  std::string method;
  bool hasArg = false;
  int arg = 0;
};

class Button final : public Component {
 public:
  const char* kindName() const override { return "button"; }
  bool interactable = true;
  std::vector<PressTarget> onClick;
  Color pressedColor{0.8f, 0.8f, 0.8f, 1};
  Color disabledColor{0.55f, 0.55f, 0.55f, 0.8f};
  bool pressed = false;  // drawn pressed while the pointer holds it
};

// A single-line text field; typing goes into `text`, drawn by the text widget it names.
class InputField : public Component {
 public:
  const char* kindName() const override { return "input"; }
  std::string text;
  ObjectRef textComponent;  // the text widget the typed text is drawn into
  bool focused = false;
  size_t characterLimit = 24;

  // `s` cut to the field's limit, counted in characters: a UTF-8 sequence is never split.
  std::string limited(const std::string& s) const {
    size_t characters = 0;
    for (size_t i = 0; i < s.size(); ++i)
      if ((static_cast<unsigned char>(s[i]) & 0xc0) != 0x80 && characters++ == characterLimit)
        return s.substr(0, i);
    return s;
  }
};

// What a widget is made of, found in one pass over its components: the first of each kind, as tryGet
// finds it (these classes are final, so the exact class decides). Hit tests and drawing ask every
// object below a canvas for several kinds, more than an object's small cache of kinds keeps.
struct WidgetParts {
  const Canvas* canvas = nullptr;
  const CanvasScaler* scaler = nullptr;
  const CanvasGroup* group = nullptr;
  const RectTransform* rect = nullptr;
  const Image* image = nullptr;
  const Text* text = nullptr;
  const Button* button = nullptr;

  explicit WidgetParts(const GameObject& o) {
    for (const auto& owned : o.components()) {
      // One look at each component's class, the kinds most common below a canvas first.
      const Component& c = *owned;
      const std::type_info* kind = &typeid(c);
      if (kind == &typeid(RectTransform))
        keepFirst(rect, c);
      else if (kind == &typeid(Image))
        keepFirst(image, c);
      else if (kind == &typeid(Text))
        keepFirst(text, c);
      else if (kind == &typeid(CanvasGroup))
        keepFirst(group, c);
      else if (kind == &typeid(Button))
        keepFirst(button, c);
      else if (kind == &typeid(Canvas))
        keepFirst(canvas, c);
      else if (kind == &typeid(CanvasScaler))
        keepFirst(scaler, c);
    }
  }

 private:
  template <class T>
  static void keepFirst(const T*& slot, const Component& c) {
    if (!slot) slot = static_cast<const T*>(&c);
  }
};

}  // namespace host
