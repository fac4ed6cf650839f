// Filled and stroked shapes in screen pixels (origin top left), batched as coloured triangles and
// rasterized straight into the renderer's target surface. Every fill gets a feathered rim that
// fades to transparent, which antialiases edges at one pixel and turns into a soft shadow when
// wider. SDL's own software triangle filler scans each triangle's bounding box and allocates a
// scratch surface per blended triangle (about 10 ms for one full-screen gradient), so triangles are
// filled here by spans instead; textures still go through the SDL renderer, in drawing order.
#pragma once

#include <SDL2/SDL.h>

#include <span>
#include <vector>

namespace app {

// std::lround of a value from 0 to 255 (halves round up), without a call into the maths library, which
// the browser build makes for it: colours are rounded several times for every shape.
inline Uint8 roundToByte(float x) {
  const int whole = static_cast<int>(x);
  return static_cast<Uint8>(whole + (x - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

class Painter {
 public:
  // Draws onto `target`, the surface that `renderer` (a software renderer) draws on: 32 bits a pixel,
  // red, green and blue in the three low bytes in any order, alpha in the top byte (BGRA32 and RGBA32
  // on a little-endian machine). Throws std::invalid_argument for another format.
  Painter(SDL_Renderer* renderer, SDL_Surface* target);

  // A simple polygon (convex or not, either winding) with one colour per point.
  void fillPolygon(std::span<const SDL_FPoint> points, std::span<const SDL_Color> colors, float feather = 1);
  void fillPolygon(std::span<const SDL_FPoint> points, SDL_Color color, float feather = 1);
  // A line of the given width along the points, closed back to the first when asked.
  void strokePath(std::span<const SDL_FPoint> points, bool closed, float width, SDL_Color color);
  void fillRoundRect(const SDL_FRect& rect, float radius, SDL_Color top, SDL_Color bottom, float feather = 1);
  // The part of a rounded rectangle above the line y = cut, shaded from its top to the cut.
  void fillRoundRectAbove(const SDL_FRect& rect, float radius, float cut, SDL_Color top, SDL_Color bottom);
  void fillCircle(SDL_FPoint centre, float radius, SDL_Color color, float feather = 1);
  void fillCircle(SDL_FPoint centre, float radius, SDL_Color inner, SDL_Color outer, float feather);
  void ring(SDL_FPoint centre, float radius, float width, SDL_Color color);
  void line(SDL_FPoint a, SDL_FPoint b, float width, SDL_Color color);

  // Additive blending for glowing particles; switching flushes the batch.
  void setAdditive(bool additive);
  // Fills the batched triangles, after whatever the renderer still has queued; call before
  // drawing textures through the renderer.
  void flush();

  // Points of a rounded rectangle, clockwise on screen from the top left corner's arc.
  static void roundRectPath(const SDL_FRect& rect, float radius, int segmentsPerCorner,
                            std::vector<SDL_FPoint>& out);
  // Points of a circle; enough segments that the rim looks round at this radius.
  static void circlePath(SDL_FPoint centre, float radius, std::vector<SDL_FPoint>& out);

 private:
  // A channel that varies linearly over the screen: value = at + dx x + dy y.
  struct Plane {
    float at = 0, dx = 0, dy = 0;
    float operator()(float x, float y) const { return at + dx * x + dy * y; }
  };
  using Planes = Plane[4];  // red, green, blue, alpha, 0..255
  // A convex polygon of points_[first, first + count) with its colour planes, filled in order.
  struct Polygon {
    int first = 0, count = 0;
    Planes channel;
    bool additive = false;
  };

  void addPolygon(std::span<const SDL_FPoint> points, const Planes& channel);
  void addTriangle(SDL_FPoint a, SDL_Color ca, SDL_FPoint b, SDL_Color cb, SDL_FPoint c, SDL_Color cc);
  // The fading rim of an edge: the quad between its inner rail (inner A, inner B) and its outer
  // rail, `width` apart along the edge's outward unit normal n; coloured by the rgb planes, with
  // `alpha` on the inner rail fading to nothing on the outer one.
  void addRim(SDL_FPoint innerA, SDL_FPoint innerB, SDL_FPoint outerB, SDL_FPoint outerA, SDL_FPoint n,
              float width, const Planes& rgb, float alpha);
  // Fills a simple polygon with one set of planes: in one piece when convex, else by ear clipping.
  void fillInterior(std::span<const SDL_FPoint> points, const Planes& channel);
  void fill(const Polygon& polygon);

  SDL_Renderer* renderer_;
  SDL_Surface* target_;
  std::vector<SDL_FPoint> points_;
  std::vector<Polygon> polygons_;
  bool additive_ = false;
  // Scratch buffers reused between shapes.
  std::vector<SDL_FPoint> path_, edges_, normals_, shape_;
  std::vector<SDL_FPoint> unique_;
  std::vector<SDL_Color> colors_, shapeColors_, uniqueColors_;
  std::vector<int> remaining_;
};

}  // namespace app
