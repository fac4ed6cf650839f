/*
 * Draws a frame in software into one SDL surface: the world through the camera, then the canvases
 * over it. The world pass sorts sprites and emitters by order and turns them into screen shapes;
 * the canvas pass walks each widget tree, handing scale, opacity and press offset down to the
 * children. Shapes are batched by the painter while texts are textures copied by the SDL renderer,
 * so the batch is flushed before a text to keep the drawing order. Surface, renderer, painter and
 * text cache depend on each other and are created and released as a set, also on resizing.
 */
#include "app/render/scene_renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/render/font_finder.h"
#include "app/render/painter.h"
#include "app/render/png_writer.h"
#include "app/render/text_cache.h"
#include "host/audio.h"
#include "host/engine.h"
#include "host/float_math.h"
#include "host/log.h"
#include "host/widgets.h"

namespace app {
namespace {

using host::Color;
using host::GameObject;
using host::Vec2;
using host::WidgetParts;

// x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
  // (a, b) and (c, d) are where the x and y axes land, so the defaults are the identity.
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  SDL_FPoint apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // For directions such as velocities, which a translation must not change.
  Vec2 applyLinear(Vec2 p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
  // How much lengths grow on average, for line widths and segment counts.
  float scale() const { return std::sqrt(std::fabs(a * d - b * c)); }
};

// m after n.
Affine compose(const Affine& m, const Affine& n) {
  // n's translation passes through m's linear part before m's own is added, so the order of the
  // arguments matters: doubling after a shift by 3 shifts by 6, doubling before it shifts by 3.
  return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b,          m.a * n.c + m.c * n.d,
          m.b * n.c + m.d * n.d, m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
}

// Scales first, then rotates, then moves. With a turn of 90 degrees and a scale of (2, 1), the
// point (1, 0) lands at (0, 2) from the object's position.
Affine localAffine(const GameObject& o) {
  float sn, cs;
  host::floatSinCos(host::degToRad(o.localRotation()), sn, cs);
  const host::Vec3 s = o.localScale(), p = o.localPosition();
  return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, p.x, p.y};
}

// The clamp comes first because roundToByte holds only for 0 to 255, and products or blends of
// colours can leave that range. 0.5 becomes 127.5 and rounds up to 128.
Uint8 channel(float v) {
  return roundToByte(std::clamp(v, 0.0f, 1.0f) * 255.0f);
}
SDL_Color toSdl(const Color& c) {
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}
// Blends alpha along with the colour. t is not clamped here, so callers keep it between 0 and 1.
Color lerp(const Color& x, const Color& y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
Color withAlpha(Color c, float a) {
  return {c.r, c.g, c.b, a};
}
Color shade(const Color& c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}
Color lighten(const Color& c, float t) {
  return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}
Color desaturate(const Color& c, float t) {
  const float grey = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
  return lerp(c, {grey, grey, grey, c.a}, t);
}
float luminance(const Color& c) {
  return c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
}

// A stable small number per particle, so each rock keeps its outline from frame to frame.
float particleSeed(const host::ParticleEmitter::Particle& p) {
  // The large factor makes close inputs scatter, and taking off the floor leaves a fraction from 0
  // up to 1, for negative values too. Age must stay out of it, or the rock would change shape as
  // it flies.
  const float v = std::sin(p.life * 12.9898f + p.size * 78.233f) * 43758.547f;
  return v - std::floor(v);
}

// The scale the canvas maps reference pixels with, as the engine's layout does: a world canvas
// follows the camera's zoom and its own object's scale.
float canvasScaleOf(const host::Engine& engine, const GameObject& canvas, float w, float h) {
  const auto& c = canvas.get<host::Canvas>();
  if (c.worldSpace) {
    const GameObject* cam = engine.mainCamera();
    const float half = cam ? cam->get<host::Camera>().halfHeightOn(w, h) : 5;
    const host::Vec3 s = canvas.lossyScale();
    // Screen pixels per world unit, divided by canvas pixels per world unit, times the mean scale
    // of the object. At height 720 and half height 5 the screen has 72 pixels a unit, so a canvas
    // with 100 a unit is drawn at 0.72.
    return h / (2 * half) / c.pixelsPerUnit * std::sqrt(std::fabs(s.x * s.y));
  }
  if (auto* scaler = canvas.tryGet<host::CanvasScaler>()) return scaler->scaleOn(w, h);
  // Without a scaler the reference is a screen 720 pixels high, so 1080 gives 1.5.
  return h / 720.0f;
}

// Borrows pointers from the scene for one world pass. `sprite` decides which class `component` is
// cast to, so it must match the class found when the item was gathered.
struct DrawItem {
  float order;
  const GameObject* object;
  const host::Component* component;
  bool sprite;  // a SpriteRenderer, else a ParticleEmitter
};

// Passed by value down the widget tree: what a widget changes reaches its own children but not its
// siblings.
struct WidgetContext {
  float alpha = 1;
  float scaleX = 1, scaleY = 1;  // the product of local scales below the canvas
  float pushDown = 0;            // a held button moves its face and its children down
  float canvasScale = 1;
};

}  // namespace

struct SceneRenderer::Impl {
  int width = 0, height = 0;
  PixelOrder order = PixelOrder::Bgra;
  FontFace face;
  std::optional<FontFace> boldFace;  // a real bold face, when one is installed
  // Both are owned here and released by close(). The renderer draws on the surface, so the surface
  // must outlive it.
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Painter> painter;
  std::unique_ptr<TextCache> texts;

  // World units to screen pixels, y down; set by drawWorld before any sprite or particle is drawn.
  Affine view;
  float pixelsPerUnit = 1;
  // World transforms already worked out in this frame.
  std::unordered_map<const GameObject*, Affine> worldOf;
  // Texts of focused input fields, which get the blinking caret.
  std::unordered_set<const GameObject*> caretTexts;
  double clockSeconds = 0;
  std::vector<DrawItem> items;
  std::vector<const GameObject*> canvases;
  // These buffers are refilled for each shape and kept between shapes to spare allocations;
  // nothing in them outlives the shape being drawn.
  std::vector<Vec2> local;
  std::vector<SDL_FPoint> path, screen;
  std::vector<SDL_Color> colors;

  void open(int w, int h) {
    width = std::max(w, 1);
    height = std::max(h, 1);
    surface = SDL_CreateRGBSurfaceWithFormat(
        0, width, height, 32, order == PixelOrder::Rgba ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_BGRA32);
    if (!surface) throw RenderError(std::string("cannot create the drawing surface: ") + SDL_GetError());
    renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) throw RenderError(std::string("cannot create the software renderer: ") + SDL_GetError());
    painter = std::make_unique<Painter>(renderer, surface);
    texts = std::make_unique<TextCache>(renderer, face, boldFace);
  }

  ~Impl() { close(); }

  // Releases in the reverse order of open(): the text cache and the painter use the renderer, and
  // the renderer uses the surface. Setting the pointers to null lets this run again from the
  // destructor, also after an open() that threw halfway.
  void close() {
    texts.reset();
    painter.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    renderer = nullptr;
    surface = nullptr;
  }

  // Recurses up to the root and stores every ancestor on the way, so siblings reuse their parent's
  // result. The returned reference survives later insertions, since unordered_map does not move
  // its elements, but not the clear at the start of the next frame.
  const Affine& world(const GameObject& o) {
    if (auto it = worldOf.find(&o); it != worldOf.end()) return it->second;
    const Affine local = localAffine(o);
    const Affine m = o.parent() ? compose(world(*o.parent()), local) : local;
    return worldOf.emplace(&o, m).first->second;
  }

  void draw(host::Engine& engine);
  void drawWorld(host::Engine& engine);
  void drawSprite(const host::SpriteRenderer& sprite, const Affine& toScreen);
  void drawParticles(const host::ParticleEmitter& emitter);
  void drawCanvases(host::Engine& engine);
  void drawWidget(host::Engine& engine, const GameObject& o, WidgetContext ctx, bool isCanvas);
  void drawImage(const host::Image& image, const host::Button* button, SDL_FRect rect,
                 const WidgetContext& ctx);
  void drawText(const host::Text& text, SDL_FRect rect, const WidgetContext& ctx, bool caret);
  void drawTextAt(const std::string& s, int pixels, bool bold, bool outline, TextAlign align, SDL_FRect rect,
                  float scaleX, float scaleY, const Color& color, int wrapWidth);
  void drawTextImage(const TextImage* img, bool outline, TextAlign align, SDL_FRect rect, float scaleX,
                     float scaleY, const Color& color);
  bool visible(const std::vector<SDL_FPoint>& pts) const;
  bool fillsScreen(const GameObject& o, const host::SpriteRenderer& sprite);
};

// Whether the sprite paints every pixel of the screen in an opaque colour, so that nothing drawn before
// it shows: an opaque rectangle whose outline holds the screen with a pixel to spare on every side.
bool SceneRenderer::Impl::fillsScreen(const GameObject& o, const host::SpriteRenderer& sprite) {
  if (sprite.shape != host::SpriteRenderer::Shape::Rect) return false;
  const bool gradient = sprite.gradientBottom.a > 0;
  // Tested after rounding to bytes, as the painter will see it: an alpha of 0.999 becomes 255 and
  // counts as opaque.
  if (toSdl(sprite.color * sprite.tint).a < 255 ||
      (gradient && toSdl(sprite.gradientBottom * sprite.tint).a < 255))
    return false;
  const Affine m = compose(view, world(o));
  const Vec2 half{sprite.size.x / 2, sprite.size.y / 2}, c = sprite.offset;
  const SDL_FPoint corners[4] = {m.apply({c.x - half.x, c.y - half.y}), m.apply({c.x + half.x, c.y - half.y}),
                                 m.apply({c.x + half.x, c.y + half.y}),
                                 m.apply({c.x - half.x, c.y + half.y})};
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // The spare pixel keeps the feathered rim of the rectangle, which is not opaque, off the screen.
  const SDL_FPoint screenCorners[4] = {{-1, -1}, {w + 1, -1}, {w + 1, h + 1}, {-1, h + 1}};
  // Inside a convex outline, every point lies on the same side of each of its edges.
  float side = 0;
  for (int i = 0; i < 4; ++i) {
    const SDL_FPoint a = corners[i], b = corners[(i + 1) % 4];
    for (const SDL_FPoint& q : screenCorners) {
      const float cross = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
      // `side` starts at 0, so the first corner passes and sets the sign the others must share;
      // either winding works. A zero cross product means a corner on the edge line or a rectangle
      // squashed flat, and neither counts as covering.
      if (cross == 0 || cross * side < 0) return false;
      side = cross;
    }
  }
  return true;
}

// Compares the bounding box with the screen plus 2 pixels, so a slanted shape just outside a
// corner may still pass and merely costs time. `pts` must not be empty, since its first point is
// read before the loop.
bool SceneRenderer::Impl::visible(const std::vector<SDL_FPoint>& pts) const {
  float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
  for (const SDL_FPoint& p : pts) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return maxX >= -2 && minX <= static_cast<float>(width) + 2 && maxY >= -2 &&
         minY <= static_cast<float>(height) + 2;
}

void SceneRenderer::Impl::draw(host::Engine& engine) {
  // Objects may have moved or been destroyed since the last frame, and a new one could sit at an
  // old one's address, so no entry may be carried over.
  worldOf.clear();
  clockSeconds = engine.time.unscaledTime;
  drawWorld(engine);
  drawCanvases(engine);
  // The last triangles go out first, then whatever the renderer has queued; after that the surface
  // holds the finished frame. The text cache ends its frame last, when no queued copy needs its
  // textures any more.
  painter->flush();
  SDL_RenderFlush(renderer);
  texts->endFrame();
}

void SceneRenderer::Impl::drawWorld(host::Engine& engine) {
  const GameObject* cameraObject = engine.mainCamera();
  const host::Camera* camera = cameraObject ? cameraObject->tryGet<host::Camera>() : nullptr;
  const SDL_Color sky = toSdl(camera ? camera->background : host::Camera{}.background);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, sky.r, sky.g, sky.b, 255);
  // Without a camera or a scene the world is just the background colour. The canvas pass still
  // runs and does not use `view`.
  if (!camera || !engine.hasScene()) {
    SDL_RenderClear(renderer);
    return;
  }

  // World to screen: centre on the camera, y up becomes y down, undo the camera's roll.
  const host::Vec3 eye = cameraObject->position();
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // The camera sees twice its half height over the whole screen: a half height of 5 on 720 pixels
  // gives 72 pixels a unit.
  pixelsPerUnit = h / (2 * camera->halfHeightOn(w, h));
  // Negative because the world must turn against the camera's own rotation.
  const float roll = -host::degToRad(cameraObject->rotation()), cs = std::cos(roll), sn = std::sin(roll);
  const float k = pixelsPerUnit;
  const Affine centre{1, 0, 0, 1, -eye.x, -eye.y};
  const Affine turn{cs, sn, -sn, cs, 0, 0};
  // At 72 pixels a unit on a 1280 x 720 screen, a point one unit right of and one above an upright
  // camera's centre lands at (712, 288).
  const Affine toPixels{k, 0, 0, -k, static_cast<float>(width) / 2, static_cast<float>(height) / 2};
  view = compose(toPixels, compose(turn, centre));

  items.clear();
  for (const GameObject* o : engine.scene().allObjects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    for (const auto& c : o->components()) {
      if (!c->enabled) continue;
      // Exact classes (neither has subclasses): a dynamic cast of every component of every object
      // cost more than a tenth of the frame.
      if (c->isExactly<host::SpriteRenderer>()) {
        const auto* sprite = static_cast<const host::SpriteRenderer*>(c.get());
        items.push_back({static_cast<float>(sprite->sortingOrder), o, sprite, true});
      } else if (c->isExactly<host::ParticleEmitter>()) {
        const auto* emitter = static_cast<const host::ParticleEmitter*>(c.get());
        if (emitter->particles.empty()) continue;
        // Effects sit just above the nearest drawn thing they belong to, else above the world.
        float order = 1e6f;
        for (const GameObject* p = o; p; p = p->parent())
          if (auto* r = p->tryGet<host::Renderer>()) {
            // The search starts at the emitter's own object and stops at the first renderer. Order
            // 3 gives 3.5, above the sprites at 3 and below those at 4.
            order = static_cast<float>(r->sortingOrder) + 0.5f;
            break;
          }
        items.push_back({order, o, emitter, false});
      }
    }
  }
  // Stable, so items of equal order keep the scene's order and do not swap places from frame to
  // frame.
  std::stable_sort(items.begin(), items.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.order < b.order; });
  // What lies under an opaque sprite that fills the screen (the sky) is never seen: drawing starts at
  // the last such sprite, and the background needs no clearing then.
  size_t first = 0;
  bool covered = false;
  // Walks from the topmost item down; the test comes before the decrement, so the body sees the
  // last index first and 0 last, and an empty list is never indexed.
  for (size_t i = items.size(); i-- > 0 && !covered;)
    if (items[i].sprite &&
        fillsScreen(*items[i].object, static_cast<const host::SpriteRenderer&>(*items[i].component))) {
      first = i;
      covered = true;
    }
  // This may only queue the clear with the renderer; the painter's flush lets that queue run
  // before it fills triangles, so the background still ends up underneath.
  if (!covered) SDL_RenderClear(renderer);
  for (size_t i = first; i < items.size(); ++i) {
    const DrawItem& item = items[i];
    if (item.sprite)
      drawSprite(static_cast<const host::SpriteRenderer&>(*item.component),
                 compose(view, world(*item.object)));
    else
      drawParticles(static_cast<const host::ParticleEmitter&>(*item.component));
  }
  painter->setAdditive(false);

  // A screen wider than the camera's widest view gets bars at its sides, over whatever lies past
  // the world's edges (spawning traffic, wrapping clouds).
  const float bar = w / 2 - camera->halfWidthOn(w, h) * pixelsPerUnit;
  // With a screen 1600 wide and a widest half view of 8 units at 72 pixels, each bar is 800 - 576
  // = 224 pixels wide. A negative value means the view reaches past the sides, and half a pixel or
  // less is not worth drawing.
  if (bar > 0.5f) {
    const SDL_Color c = toSdl(withAlpha(camera->bars, 1));
    // Feather 0 leaves the inner edge hard; the other three edges lie a pixel off the screen.
    painter->fillPolygon(std::vector<SDL_FPoint>{{-1, -1}, {bar, -1}, {bar, h + 1}, {-1, h + 1}}, c, 0);
    painter->fillPolygon(
        std::vector<SDL_FPoint>{{w - bar, -1}, {w + 1, -1}, {w + 1, h + 1}, {w - bar, h + 1}}, c, 0);
  }
}

// Builds the outline in the sprite's own units with y up, then maps it to pixels with `m`.
// Rotation and uneven scale therefore apply to every shape alike, and a circle can become an
// ellipse.
void SceneRenderer::Impl::drawSprite(const host::SpriteRenderer& sprite, const Affine& m) {
  const Color base = sprite.color * sprite.tint;
  const bool gradient = sprite.gradientBottom.a > 0;
  // An alpha of 0.002 is about half a step of 255. With a gradient both ends must be that faint
  // before the sprite is skipped.
  if (base.a <= 0.002f && (!gradient || sprite.gradientBottom.a * sprite.tint.a <= 0.002f)) return;
  const float pixelScale = m.scale();
  const Vec2 half{sprite.size.x / 2, sprite.size.y / 2}, o = sprite.offset;
  local.clear();
  switch (sprite.shape) {
    case host::SpriteRenderer::Shape::Rect:
      local = {{o.x - half.x, o.y - half.y},
               {o.x + half.x, o.y - half.y},
               {o.x + half.x, o.y + half.y},
               {o.x - half.x, o.y + half.y}};
      break;
    case host::SpriteRenderer::Shape::RoundRect: {
      // Limited to half the shorter side, beyond which neighbouring corner arcs would overlap.
      const float radius = std::clamp(sprite.corner, 0.0f, std::min(half.x, half.y));
      // The count follows the size on screen, not in the world: a corner radius of 20 pixels gets
      // 8 segments.
      const int segments = std::clamp(static_cast<int>(radius * pixelScale * 0.4f), 1, 10);
      // The path is made in sprite units here, so the view's flip of y reverses its winding on
      // screen; fillPolygon accepts either.
      Painter::roundRectPath({o.x - half.x, o.y - half.y, sprite.size.x, sprite.size.y}, radius, segments,
                             path);
      for (const SDL_FPoint& p : path) local.push_back({p.x, p.y});
      break;
    }
    case host::SpriteRenderer::Shape::Circle: {
      const float radius = sprite.size.x / 2;
      // A radius of 40 pixels gives 36 segments; small circles keep at least 10 and large ones
      // stop at 72.
      const int segments = std::clamp(static_cast<int>(radius * pixelScale * 0.9f), 10, 72);
      for (int i = 0; i < segments; ++i) {
        const float a = 2 * host::kPi * static_cast<float>(i) / static_cast<float>(segments);
        float sn, cs;
        host::floatSinCos(a, sn, cs);
        local.push_back({o.x + cs * radius, o.y + sn * radius});
      }
      break;
    }
    case host::SpriteRenderer::Shape::Polygon:
      for (const Vec2& p : sprite.points) local.push_back(p + o);
      break;
    case host::SpriteRenderer::Shape::Triangle:
      local = {{o.x - half.x, o.y - half.y}, {o.x + half.x, o.y - half.y}, {o.x, o.y + half.y}};
      break;
  }
  // A polygon sprite can have too few points to enclose an area. Leaving here also keeps the reads
  // of the first point below and in visible() valid.
  if (local.size() < 3) return;

  screen.resize(local.size());
  for (size_t i = 0; i < local.size(); ++i) screen[i] = m.apply(local[i]);
  if (!visible(screen)) return;
  colors.resize(local.size());
  if (gradient) {
    float minY = local[0].y, maxY = local[0].y;
    for (const Vec2& p : local) {
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
    const Color bottom = sprite.gradientBottom * sprite.tint;
    for (size_t i = 0; i < local.size(); ++i) {
      // 0 at the lowest point, which takes the bottom colour, and 1 at the highest. Measured
      // before the transform, so the gradient turns with the sprite; a shape without height takes
      // the top colour instead of dividing by zero.
      const float t = maxY > minY ? (local[i].y - minY) / (maxY - minY) : 1.0f;
      colors[i] = toSdl(lerp(bottom, base, t));
    }
  } else {
    std::fill(colors.begin(), colors.end(), toSdl(base));
  }
  painter->fillPolygon(screen, colors);
  // The outline grows with the sprite but stays at least 0.75 pixels wide. It takes only the alpha
  // of the tint, so it fades with the sprite and keeps its own colour.
  if (sprite.outlineWidth > 0 && sprite.outline.a > 0)
    painter->strokePath(screen, true, std::max(sprite.outlineWidth * pixelScale, 0.75f),
                        toSdl(sprite.outline * withAlpha({1, 1, 1, 1}, sprite.tint.a)));
}

void SceneRenderer::Impl::drawParticles(const host::ParticleEmitter& e) {
  using Style = host::ParticleEmitter::Style;
  const bool glow = e.style == Style::Sparks || e.style == Style::Lava;
  // Set once per emitter, since switching flushes the batch.
  painter->setAdditive(glow);
  for (const auto& p : e.particles) {
    // The share of its life a particle has used up; one without a lifetime counts as finished,
    // which avoids dividing by zero.
    const float t = p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
    const Color c = lerp(e.color, e.colorEnd, t);
    const SDL_FPoint at = view.apply(p.pos);
    const float size = std::max(p.size * pixelsPerUnit, 1.0f);
    if (at.x < -size * 4 || at.x > static_cast<float>(width) + size * 4 || at.y < -size * 4 ||
        at.y > static_cast<float>(height) + size * 4)
      continue;
    switch (e.style) {
      case Style::Sparks: {
        // A short streak along the motion, with a hot core.
        const Vec2 v = view.applyLinear(p.vel);
        const float speed = std::sqrt(v.x * v.x + v.y * v.y);
        // The streak covers 0.03 of the screen velocity, held between half and five times the
        // size: a speed of 1000 would give 30 pixels, but a size of 4 caps it at 20. A particle
        // almost at rest has no direction to divide out, so its tail falls on its head.
        const float length = std::clamp(speed * 0.03f, size * 0.5f, size * 5);
        const SDL_FPoint tail =
            speed > 1e-3f ? SDL_FPoint{at.x - v.x / speed * length, at.y - v.y / speed * length} : at;
        painter->line(tail, at, std::max(size * 0.45f, 1.2f), toSdl(c));
        painter->fillCircle(at, std::max(size * 0.35f, 1.0f), toSdl(lighten(c, 0.6f)), 1);
        break;
      }
      case Style::Smoke: {
        // Swells from 0.8 to 3 times the size over its life, with a rim feathered over 0.6 of the
        // radius so that puffs melt together.
        const float radius = size * (0.8f + 2.2f * t);
        painter->fillCircle(at, radius, toSdl(withAlpha(c, c.a * 0.75f)), toSdl(withAlpha(c, c.a * 0.35f)),
                            radius * 0.6f);
        break;
      }
      case Style::Dust: {
        const float radius = size * (0.7f + 1.6f * t);
        painter->fillCircle(at, radius, toSdl(withAlpha(c, c.a * 0.6f)), toSdl(withAlpha(c, 0)),
                            radius * 0.3f);
        break;
      }
      case Style::Rocks: {
        // An irregular tumbling pebble; it keeps its colour and fades only at the very end.
        const float seed = particleSeed(p);
        // Taken from the age rather than added up per frame, so it needs no stored state. The seed
        // picks speed and direction: 0.7 turns at 7.2 radians per unit of age, 0.2 at 4.2 the
        // other way.
        const float spin = p.age * (3 + seed * 6) * (seed > 0.5f ? 1 : -1);
        // The alpha holds until t = 0.8 and then falls in a straight line: half is left at 0.9.
        const Color rock{c.r, c.g, c.b, e.color.a * std::min(1.0f, (1 - t) * 5)};
        screen.clear();
        for (int i = 0; i < 6; ++i) {
          const float a = spin + static_cast<float>(i) * host::kPi / 3;
          // Each of the six corners lies between 0.4 and 1.1 times the size from the centre, fixed
          // by the seed and the corner's index.
          const float r = size * (0.75f + 0.35f * std::sin(seed * 40 + static_cast<float>(i) * 2.1f));
          float sn, cs;
          host::floatSinCos(a, sn, cs);
          screen.push_back({at.x + cs * r, at.y + sn * r});
        }
        painter->fillPolygon(screen, toSdl(rock));
        // The highlight sits up and to the left and ignores the spin, so the light seems to come
        // from a fixed side while the rock tumbles.
        painter->fillCircle({at.x - size * 0.2f, at.y - size * 0.25f}, size * 0.3f,
                            toSdl(withAlpha(lighten(rock, 0.25f), rock.a * 0.6f)), 1);
        break;
      }
      case Style::Lava: {
        // A wide faint halo under a small bright core; blending is additive here, so the two add
        // up to a glow.
        painter->fillCircle(at, size * 1.8f, toSdl(withAlpha(c, c.a * 0.35f)), toSdl(withAlpha(c, 0)),
                            size * 0.5f);
        painter->fillCircle(at, size * 0.6f, toSdl(lighten(c, 0.5f)), 1);
        break;
      }
      case Style::Ripple: {
        // The ring spreads from 0.4 to 3 times the size while it thins and fades; the lower limits
        // on the width leave the end of the fade to alpha alone.
        const float radius = size * (0.4f + 2.6f * t);
        painter->ring(at, radius, std::max(size * 0.18f * (1 - t), 1.2f), toSdl(withAlpha(c, c.a * (1 - t))));
        painter->ring(at, radius * 0.62f, std::max(size * 0.1f * (1 - t), 1.0f),
                      toSdl(withAlpha(c, c.a * 0.5f * (1 - t))));
        break;
      }
    }
  }
  painter->setAdditive(false);
}

void SceneRenderer::Impl::drawCanvases(host::Engine& engine) {
  if (!engine.hasScene()) return;
  canvases.clear();
  caretTexts.clear();
  for (const GameObject* o : engine.scene().allObjects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    if (const host::Canvas* canvas = WidgetParts(*o).canvas; canvas && canvas->enabled) canvases.push_back(o);
    // drawWidget meets a text without knowing its input field, so this set must be complete before
    // the first canvas is drawn.
    if (auto* input = o->tryGet<host::InputField>(); input && input->focused)
      if (const GameObject* t = input->textComponent.get()) caretTexts.insert(t);
  }
  // Higher orders are drawn later and lie on top; equal ones keep the scene's order.
  std::stable_sort(canvases.begin(), canvases.end(), [](const GameObject* a, const GameObject* b) {
    return a->get<host::Canvas>().sortingOrder < b->get<host::Canvas>().sortingOrder;
  });
  for (const GameObject* canvas : canvases) {
    WidgetContext ctx;
    ctx.canvasScale = canvasScaleOf(engine, *canvas, static_cast<float>(width), static_cast<float>(height));
    drawWidget(engine, *canvas, ctx, true);
  }
}

void SceneRenderer::Impl::drawWidget(host::Engine& engine, const GameObject& o, WidgetContext ctx,
                                     bool isCanvas) {
  // activeSelf is enough: canvases are gathered only when active in their hierarchy, and the walk
  // stops at an inactive parent.
  if (!o.activeSelf() || o.destroyed()) return;
  const WidgetParts parts(o);
  if (!isCanvas) {
    if (parts.canvas) return;  // a nested canvas is drawn in its own pass
    // The canvas's own scale is left out, since a world canvas already has it in canvasScale and
    // would be scaled twice.
    const host::Vec3 s = o.localScale();
    ctx.scaleX *= std::fabs(s.x);
    ctx.scaleY *= std::fabs(s.y);
    if (ctx.scaleX < 1e-3f || ctx.scaleY < 1e-3f) return;  // a closed panel shows nothing below it
  }
  // Nested groups multiply: 0.5 inside 0.5 leaves 0.25 for everything below.
  if (parts.group && parts.group->enabled) ctx.alpha *= std::clamp(parts.group->alpha, 0.0f, 1.0f);
  if (ctx.alpha <= 0.002f) return;

  Vec2 min, max;
  // A widget without a rectangle draws nothing itself, but its children are still visited.
  if (!isCanvas && engine.widgetRect(o, min, max)) {
    // The layout counts y up from the bottom, the screen down from the top: on a screen 720 high,
    // a widget from y = 100 to 160 starts at 560 and is 60 high.
    SDL_FRect rect{min.x, static_cast<float>(height) - max.y, max.x - min.x, max.y - min.y};
    const host::Button* button = parts.button;
    const host::Image* image = parts.image;
    rect.y += ctx.pushDown;
    if (image && image->enabled) {
      drawImage(*image, button, rect, ctx);
      // drawImage sinks the held face itself, so the shift is added only after it: to `rect` for a
      // text on this same object, and to pushDown for the children. At scale 1 a button 40 high
      // has a lip of 4.8 pixels and moves them by 3.36.
      if (button && button->pressed && button->interactable) {
        const float lip = std::min(5 * ctx.canvasScale * ctx.scaleY, rect.h * 0.12f);
        ctx.pushDown += lip * 0.7f;
        rect.y += lip * 0.7f;
      }
    }
    if (parts.text && parts.text->enabled) drawText(*parts.text, rect, ctx, caretTexts.contains(&o));
  }
  for (const GameObject* child : o.children()) drawWidget(engine, *child, ctx, false);
}

void SceneRenderer::Impl::drawImage(const host::Image& image, const host::Button* button, SDL_FRect rect,
                                    const WidgetContext& ctx) {
  Color face = image.color;
  face.a *= ctx.alpha;
  // Locked wins over pressed: a disabled button neither takes the pressed colour nor sinks.
  const bool locked = button && !button->interactable;
  const bool held = button && button->pressed && !locked;
  if (locked)
    face = desaturate(face * button->disabledColor, 0.55f);
  else if (held)
    face = face * button->pressedColor;
  if (face.a <= 0.002f) return;
  // Screen pixels per reference pixel, by the smaller scale, so that corners stay circular while a
  // panel is stretched unevenly.
  const float s = ctx.canvasScale * std::min(ctx.scaleX, ctx.scaleY);
  const float radius = std::min(image.corner * s, std::min(rect.w, rect.h) * 0.5f);

  if (image.shadow) {
    // The wide feather makes the shadow soft, and its alpha follows the face, so both fade
    // together.
    const float blur = 12 * s;
    const SDL_FRect shade{rect.x - 1 * s, rect.y + 5 * s, rect.w + 2 * s, rect.h + 2 * s};
    const SDL_Color dark = toSdl({0.05f, 0.04f, 0.1f, 0.34f * face.a});
    painter->fillRoundRect(shade, radius + blur * 0.3f, dark, dark, blur);
  }
  Color top = face, bottom = face;
  // A bottom colour with no alpha means that no gradient was set: a button then gets a mild one
  // made from its face colour, and other images stay flat. A gradient that is set goes through the
  // same opacity, locked and pressed steps as the face.
  if (image.gradientBottom.a > 0) {
    bottom = image.gradientBottom;
    bottom.a *= ctx.alpha;
    if (locked)
      bottom = desaturate(bottom * button->disabledColor, 0.55f);
    else if (held)
      bottom = bottom * button->pressedColor;
  } else if (button) {
    top = lighten(face, 0.12f);
    bottom = shade(face, 0.9f);
  }
  SDL_FRect body = rect;
  if (button) {
    // A raised face on a darker lip; pressing it sinks the face onto the lip.
    const float lip = std::min(5 * s, rect.h * 0.12f);
    const SDL_Color edge = toSdl(withAlpha(shade(bottom, 0.62f), bottom.a));
    // The lip is a whole darker rectangle moved down, and the face drawn over it leaves just the
    // bottom strip showing: 4.8 pixels at rest are about 1.4 when held.
    painter->fillRoundRect({rect.x, rect.y + lip, rect.w, rect.h}, radius, edge, edge);
    if (held) body.y += lip * 0.7f;
  }
  painter->fillRoundRect(body, radius, toSdl(top), toSdl(bottom));
  if (button && !locked && body.h > 8) {
    // The gloss is the face's own outline drawn 3 pixels in and cut at 42 % of its height, so that
    // it stays inside a round face as inside a square one.
    const float in = 3 * s;
    const SDL_FRect inner{body.x + in, body.y + in, body.w - 2 * in, body.h - 2 * in};
    // Taking the inset off the radius keeps the inner corners concentric with the outer ones; the
    // limit at 0 is for corners rounded by less than the inset.
    painter->fillRoundRectAbove(inner, std::max(radius - in, 0.0f), body.y + body.h * 0.42f,
                                toSdl({1, 1, 1, 0.22f * face.a}), toSdl({1, 1, 1, 0.04f * face.a}));
  }
  if (!image.icon.empty()) {
    const int pixels = std::max(static_cast<int>(std::lround(std::min(body.w, body.h) * 0.55f)), 1);
    // The body is already in screen pixels, so the scale is 1, and the widget's opacity comes in
    // through the face's alpha.
    drawTextAt(image.icon, pixels, true, true, TextAlign::Center, body, 1, 1, {1, 1, 1, face.a}, 0);
  }
}

void SceneRenderer::Impl::drawText(const host::Text& text, SDL_FRect rect, const WidgetContext& ctx,
                                   bool caret) {
  std::string shown = text.text;
  // Visible for the first 0.55 of each second. The bar joins the string before the test for
  // emptiness, so a focused empty field shows it too, and it is measured and wrapped like a
  // letter.
  if (caret && std::fmod(clockSeconds, 1.0) < 0.55) shown += "|";
  if (shown.empty()) return;
  Color color = text.color;
  color.a *= ctx.alpha;
  if (color.a <= 0.002f) return;
  // Texts are laid out at the canvas size and then scaled, so that an opening panel's texts do
  // not reflow or re-render at every step of its animation.
  const int pixels = std::clamp(static_cast<int>(std::lround(text.fontSize * ctx.canvasScale)), 1, 400);
  // The rectangle is already scaled, so this undoes it: 100 pixels on screen at half scale are
  // laid out as 200. drawWidget stops at scales below 0.001, so this never divides by zero.
  const float layoutWidth = rect.w / ctx.scaleX;
  const TextAlign align = text.align == host::Text::Align::Left    ? TextAlign::Left
                          : text.align == host::Text::Align::Right ? TextAlign::Right
                                                                   : TextAlign::Center;
  // A text wider than its rectangle wraps inside it; the one-line rendering stays cached as the
  // measure of that.
  int wrap = 0;
  const TextImage* line = texts->get({shown, pixels, text.bold, 0, 0, align});
  // The spare pixel absorbs rounding. A box narrower than the font size is not wrapped, as it
  // hardly holds one letter a line.
  if (line && static_cast<float>(line->width) > layoutWidth + 1 && layoutWidth >= static_cast<float>(pixels))
    wrap = static_cast<int>(layoutWidth);
  // A plain text on one line is the rendering just looked up.
  if (wrap == 0 && !text.outline)
    drawTextImage(line, false, align, rect, ctx.scaleX, ctx.scaleY, color);
  else
    drawTextAt(shown, pixels, text.bold, text.outline, align, rect, ctx.scaleX, ctx.scaleY, color, wrap);
}

void SceneRenderer::Impl::drawTextAt(const std::string& s, int pixels, bool bold, bool outline,
                                     TextAlign align, SDL_FRect rect, float scaleX, float scaleY,
                                     const Color& color, int wrapWidth) {
  TextKey key{s, pixels, bold, 0, wrapWidth, align};
  if (outline) {
    // Light texts get a dark rim and dark texts a light one, so both read over any background.
    key.outline = std::max(1, static_cast<int>(std::lround(static_cast<float>(pixels) / 12.0f)));
    // The colours are rendered into an outlined text, so they belong to its key. Alpha is fixed at
    // 1 here and applied when drawing, which lets a fading text reuse one texture.
    key.fill = toSdl(withAlpha(color, 1));
    key.rim = toSdl(luminance(color) > 0.45f ? Color{0.08f, 0.06f, 0.12f, 0.85f} : Color{1, 1, 1, 0.85f});
  }
  drawTextImage(texts->get(key), outline, align, rect, scaleX, scaleY, color);
}

void SceneRenderer::Impl::drawTextImage(const TextImage* img, bool outline, TextAlign align, SDL_FRect rect,
                                        float scaleX, float scaleY, const Color& color) {
  if (!img) return;
  const float w = static_cast<float>(img->width) * scaleX, h = static_cast<float>(img->height) * scaleY;
  const float x = align == TextAlign::Left    ? rect.x
                  : align == TextAlign::Right ? rect.x + rect.w - w
                                              : rect.x + (rect.w - w) / 2;
  // width and height leave the outline out, so the letters sit in the same place with or without
  // one and the rim spills outside: a 2 pixel outline around a text 100 wide gives 104, starting 2
  // to the left.
  const float ox = static_cast<float>(img->outlinePixels) * scaleX,
              oy = static_cast<float>(img->outlinePixels) * scaleY;
  const SDL_FRect dst{x - ox, rect.y + (rect.h - h) / 2 - oy, w + 2 * ox, h + 2 * oy};
  // Leaves before the flush, so a text off the screen does not break up the painter's batch.
  if (dst.x > static_cast<float>(width) || dst.y > static_cast<float>(height) || dst.x + dst.w < 0 ||
      dst.y + dst.h < 0)
    return;
  // The batched shapes belong under this text, but the copy below bypasses the batch; unflushed,
  // they would be painted over it later.
  painter->flush();
  // An outlined texture holds its own colours, so white leaves them alone and only alpha applies;
  // a plain one gets its whole colour here. The tint stays on the cached texture, so it has to be
  // set before every copy.
  const SDL_Color tint = outline ? SDL_Color{255, 255, 255, channel(color.a)} : toSdl(color);
  SDL_SetTextureColorMod(img->texture, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(img->texture, tint.a);
  SDL_RenderCopyF(renderer, img->texture, nullptr, &dst);
}

SceneRenderer::SceneRenderer(int width, int height, PixelOrder order) : impl_(std::make_unique<Impl>()) {
  // open() picks the surface format by this order and hands both font faces to the text cache, so
  // all three must be set before it runs.
  impl_->order = order;
  if (!TTF_WasInit() && TTF_Init() != 0)
    throw RenderError(std::string("cannot start SDL_ttf: ") + TTF_GetError());
  const std::optional<FontFace> face = findGameFont();
  if (!face) throw RenderError("no installed font covers Traditional Chinese (install fonts-wqy-microhei)");
  impl_->face = *face;
  // Optional, unlike the regular face: finding none is not an error.
  impl_->boldFace = findBoldGameFont();
  impl_->open(width, height);
}

SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::draw(host::Engine& engine) {
  impl_->draw(engine);
}

bool SceneRenderer::saveScreenshot(const std::string& file) {
  // The PNG writer reads blue, green, red bytes.
  SDL_Surface* s = impl_->order == PixelOrder::Bgra
                       ? impl_->surface
                       : SDL_ConvertSurfaceFormat(impl_->surface, SDL_PIXELFORMAT_BGRA32, 0);
  if (!s) return false;
  SDL_LockSurface(s);
  const bool ok = writePng(file, static_cast<const uint8_t*>(s->pixels), s->w, s->h, s->pitch);
  SDL_UnlockSurface(s);
  // Frees only the converted copy; the renderer's own surface is still being drawn on.
  if (s != impl_->surface) SDL_FreeSurface(s);
  return ok;
}

int SceneRenderer::width() const {
  return impl_->width;
}
int SceneRenderer::height() const {
  return impl_->height;
}

void SceneRenderer::resize(int width, int height) {
  // A new size discards the surface and every cached text, so an unchanged one returns early.
  if (width == impl_->width && height == impl_->height) return;
  impl_->close();
  impl_->open(width, height);
}

// Still owned by the renderer: a resize to another size frees it, so callers must fetch it again
// afterwards.
SDL_Surface* SceneRenderer::surface() const {
  return impl_->surface;
}

const std::string& SceneRenderer::fontFile() const {
  return impl_->face.file;
}

}  // namespace app
