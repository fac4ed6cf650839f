// Filled and stroked shapes in screen pixels (origin top left), batched into SDL_RenderGeometry
// calls. Every fill gets a feathered rim that fades to transparent, which antialiases edges at one
// pixel and turns into a soft shadow when wider.
#pragma once

#include <SDL2/SDL.h>

#include <span>
#include <vector>

namespace app {

class Painter {
 public:
  explicit Painter(SDL_Renderer* renderer) : renderer_(renderer) {}

  // A simple polygon (convex or not, either winding) with one colour per point.
  void fillPolygon(std::span<const SDL_FPoint> points, std::span<const SDL_Color> colors, float feather = 1);
  void fillPolygon(std::span<const SDL_FPoint> points, SDL_Color color, float feather = 1);
  // A line of the given width along the points, closed back to the first when asked.
  void strokePath(std::span<const SDL_FPoint> points, bool closed, float width, SDL_Color color);
  void fillRoundRect(const SDL_FRect& rect, float radius, SDL_Color top, SDL_Color bottom, float feather = 1);
  void fillCircle(SDL_FPoint centre, float radius, SDL_Color color, float feather = 1);
  void fillCircle(SDL_FPoint centre, float radius, SDL_Color inner, SDL_Color outer, float feather);
  void ring(SDL_FPoint centre, float radius, float width, SDL_Color color);
  void line(SDL_FPoint a, SDL_FPoint b, float width, SDL_Color color);

  // Additive blending for glowing particles; switching flushes the batch.
  void setAdditive(bool additive);
  // Hands the batched triangles to the renderer; call before drawing textures.
  void flush();

  // Points of a rounded rectangle, clockwise on screen from the top left corner's arc.
  static void roundRectPath(const SDL_FRect& rect, float radius, int segmentsPerCorner, std::vector<SDL_FPoint>& out);
  // Points of a circle; enough segments that the rim looks round at this radius.
  static void circlePath(SDL_FPoint centre, float radius, std::vector<SDL_FPoint>& out);

 private:
  int addVertex(SDL_FPoint p, SDL_Color c);
  void triangulate(std::span<const SDL_FPoint> points, int firstVertex);

  SDL_Renderer* renderer_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  bool additive_ = false;
  // Scratch buffers reused between shapes.
  std::vector<SDL_FPoint> path_, normals_, shape_;
  std::vector<SDL_Color> colors_, shapeColors_;
  std::vector<int> remaining_;
};

}  // namespace app
