#include "app/render/painter.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

constexpr float kPi = 3.14159265358979f;

float cross(SDL_FPoint o, SDL_FPoint a, SDL_FPoint b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

float signedArea2(std::span<const SDL_FPoint> p) {
  float a = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const SDL_FPoint u = p[i], v = p[(i + 1) % n];
    a += u.x * v.y - v.x * u.y;
  }
  return a;
}

bool isConvex(std::span<const SDL_FPoint> p, float orientation) {
  for (size_t i = 0, n = p.size(); i < n; ++i)
    if (cross(p[i], p[(i + 1) % n], p[(i + 2) % n]) * orientation < -1e-4f) return false;
  return true;
}

bool inTriangle(SDL_FPoint q, SDL_FPoint a, SDL_FPoint b, SDL_FPoint c) {
  const float d1 = cross(a, b, q), d2 = cross(b, c, q), d3 = cross(c, a, q);
  const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

SDL_Color transparent(SDL_Color c) { return {c.r, c.g, c.b, 0}; }

// Outward miter directions at each point of a closed path (or an open one, with square ends),
// scaled so that offsetting by them moves each edge by one unit.
void miters(std::span<const SDL_FPoint> p, bool closed, float orientation, std::vector<SDL_FPoint>& out) {
  const size_t n = p.size();
  out.assign(n, {0, 0});
  auto edgeNormal = [&](size_t i) {
    const SDL_FPoint a = p[i], b = p[(i + 1) % n];
    float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len < 1e-6f) return SDL_FPoint{0, 0};
    dx /= len;
    dy /= len;
    return orientation >= 0 ? SDL_FPoint{dy, -dx} : SDL_FPoint{-dy, dx};
  };
  for (size_t i = 0; i < n; ++i) {
    const bool hasPrev = closed || i > 0, hasNext = closed || i + 1 < n;
    const SDL_FPoint n0 = hasPrev ? edgeNormal((i + n - 1) % n) : edgeNormal(i);
    const SDL_FPoint n1 = hasNext ? edgeNormal(i) : n0;
    SDL_FPoint m{(n0.x + n1.x) * 0.5f, (n0.y + n1.y) * 0.5f};
    const float d2 = m.x * m.x + m.y * m.y;
    if (d2 > 1e-6f) {
      const float inv = std::min(1.0f / d2, 4.0f);  // limit spikes at very sharp corners
      m = {m.x * inv, m.y * inv};
    }
    out[i] = m;
  }
}

}  // namespace

int Painter::addVertex(SDL_FPoint p, SDL_Color c) {
  vertices_.push_back(SDL_Vertex{p, c, {0, 0}});
  return static_cast<int>(vertices_.size()) - 1;
}

void Painter::triangulate(std::span<const SDL_FPoint> p, int first) {
  const int n = static_cast<int>(p.size());
  const float orientation = signedArea2(p) >= 0 ? 1.0f : -1.0f;
  if (isConvex(p, orientation)) {
    for (int i = 1; i + 1 < n; ++i) indices_.insert(indices_.end(), {first, first + i, first + i + 1});
    return;
  }
  // Ear clipping: small polygons only, so the quadratic search is cheap.
  remaining_.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) remaining_[static_cast<size_t>(i)] = i;
  while (remaining_.size() > 3) {
    const size_t m = remaining_.size();
    bool clipped = false;
    for (size_t k = 0; k < m; ++k) {
      const int ia = remaining_[(k + m - 1) % m], ib = remaining_[k], ic = remaining_[(k + 1) % m];
      const SDL_FPoint a = p[static_cast<size_t>(ia)], b = p[static_cast<size_t>(ib)], c = p[static_cast<size_t>(ic)];
      if (cross(a, b, c) * orientation <= 0) continue;
      bool empty = true;
      for (int j : remaining_) {
        if (j == ia || j == ib || j == ic) continue;
        if (inTriangle(p[static_cast<size_t>(j)], a, b, c)) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      indices_.insert(indices_.end(), {first + ia, first + ib, first + ic});
      remaining_.erase(remaining_.begin() + static_cast<long>(k));
      clipped = true;
      break;
    }
    if (!clipped) break;  // a self-touching outline: fan the rest rather than drop it
  }
  for (size_t i = 1; i + 1 < remaining_.size(); ++i)
    indices_.insert(indices_.end(), {first + remaining_[0], first + remaining_[i], first + remaining_[i + 1]});
}

void Painter::fillPolygon(std::span<const SDL_FPoint> p, std::span<const SDL_Color> c, float feather) {
  const size_t n = p.size();
  if (n < 3 || c.size() < n) return;
  const float area = signedArea2(p);
  if (std::fabs(area) < 1e-6f) return;
  const float orientation = area >= 0 ? 1.0f : -1.0f;
  miters(p, true, orientation, normals_);
  const float half = feather * 0.5f;
  path_.resize(n);
  for (size_t i = 0; i < n; ++i) path_[i] = {p[i].x - normals_[i].x * half, p[i].y - normals_[i].y * half};
  const int inner = static_cast<int>(vertices_.size());
  for (size_t i = 0; i < n; ++i) addVertex(path_[i], c[i]);
  triangulate(path_, inner);
  if (feather <= 0) return;
  const int outer = static_cast<int>(vertices_.size());
  for (size_t i = 0; i < n; ++i)
    addVertex({p[i].x + normals_[i].x * half, p[i].y + normals_[i].y * half}, transparent(c[i]));
  for (int i = 0, m = static_cast<int>(n); i < m; ++i) {
    const int j = (i + 1) % m;
    indices_.insert(indices_.end(), {inner + i, inner + j, outer + j, inner + i, outer + j, outer + i});
  }
}

void Painter::fillPolygon(std::span<const SDL_FPoint> p, SDL_Color color, float feather) {
  colors_.assign(p.size(), color);
  fillPolygon(p, colors_, feather);
}

void Painter::strokePath(std::span<const SDL_FPoint> p, bool closed, float width, SDL_Color color) {
  const size_t n = p.size();
  if (n < 2 || width <= 0) return;
  const float orientation = closed && signedArea2(p) < 0 ? -1.0f : 1.0f;
  miters(p, closed, orientation, normals_);
  // Four rails across the line: transparent rim, solid, solid, transparent rim.
  const float core = std::max(width * 0.5f - 0.5f, 0.0f), rim = core + 1.0f;
  const SDL_Color alpha = width < 1 ? SDL_Color{color.r, color.g, color.b, static_cast<Uint8>(color.a * width)} : color;
  const int base = static_cast<int>(vertices_.size());
  const float offsets[4] = {rim, core, -core, -rim};
  for (size_t i = 0; i < n; ++i)
    for (int r = 0; r < 4; ++r)
      addVertex({p[i].x + normals_[i].x * offsets[r], p[i].y + normals_[i].y * offsets[r]},
                r == 0 || r == 3 ? transparent(alpha) : alpha);
  const size_t segments = closed ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    const int a = base + static_cast<int>(i) * 4, b = base + static_cast<int>((i + 1) % n) * 4;
    for (int r = 0; r < 3; ++r)
      indices_.insert(indices_.end(), {a + r, b + r, b + r + 1, a + r, b + r + 1, a + r + 1});
  }
}

void Painter::roundRectPath(const SDL_FRect& r, float radius, int segments, std::vector<SDL_FPoint>& out) {
  out.clear();
  radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
  if (radius < 0.5f || segments < 1) {
    out.insert(out.end(), {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}});
    return;
  }
  const SDL_FPoint centres[4] = {{r.x + radius, r.y + radius},
                                 {r.x + r.w - radius, r.y + radius},
                                 {r.x + r.w - radius, r.y + r.h - radius},
                                 {r.x + radius, r.y + r.h - radius}};
  for (int corner = 0; corner < 4; ++corner) {
    const float start = kPi + corner * kPi * 0.5f;
    for (int s = 0; s <= segments; ++s) {
      const float a = start + (kPi * 0.5f) * static_cast<float>(s) / static_cast<float>(segments);
      out.push_back({centres[corner].x + std::cos(a) * radius, centres[corner].y + std::sin(a) * radius});
    }
  }
}

void Painter::circlePath(SDL_FPoint c, float radius, std::vector<SDL_FPoint>& out) {
  out.clear();
  const int segments = std::clamp(static_cast<int>(radius * 0.9f), 8, 72);
  for (int s = 0; s < segments; ++s) {
    const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    out.push_back({c.x + std::cos(a) * radius, c.y + std::sin(a) * radius});
  }
}

void Painter::fillRoundRect(const SDL_FRect& r, float radius, SDL_Color top, SDL_Color bottom, float feather) {
  if (r.w <= 0 || r.h <= 0) return;
  const int segments = std::clamp(static_cast<int>(radius * 0.5f), 2, 10);
  roundRectPath(r, radius, segments, shape_);
  shapeColors_.resize(shape_.size());
  for (size_t i = 0; i < shape_.size(); ++i) {
    const float t = std::clamp((shape_[i].y - r.y) / r.h, 0.0f, 1.0f);
    auto mix = [t](Uint8 a, Uint8 b) { return static_cast<Uint8>(std::lround(a + (b - a) * t)); };
    shapeColors_[i] = {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), mix(top.a, bottom.a)};
  }
  fillPolygon(shape_, shapeColors_, feather);
}

void Painter::fillCircle(SDL_FPoint centre, float radius, SDL_Color color, float feather) {
  circlePath(centre, radius, shape_);
  fillPolygon(shape_, color, feather);
}

void Painter::fillCircle(SDL_FPoint centre, float radius, SDL_Color inner, SDL_Color outer, float feather) {
  if (radius <= 0) return;
  circlePath(centre, radius, shape_);
  const std::vector<SDL_FPoint>& pts = shape_;
  const int middle = addVertex(centre, inner);
  const int first = static_cast<int>(vertices_.size());
  const int n = static_cast<int>(pts.size());
  for (const SDL_FPoint& p : pts) addVertex(p, outer);
  for (int i = 0; i < n; ++i) indices_.insert(indices_.end(), {middle, first + i, first + (i + 1) % n});
  if (feather <= 0) return;
  const int rim = static_cast<int>(vertices_.size());
  const float grow = (radius + feather) / radius;
  for (const SDL_FPoint& p : pts)
    addVertex({centre.x + (p.x - centre.x) * grow, centre.y + (p.y - centre.y) * grow}, transparent(outer));
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    indices_.insert(indices_.end(), {first + i, first + j, rim + j, first + i, rim + j, rim + i});
  }
}

void Painter::ring(SDL_FPoint centre, float radius, float width, SDL_Color color) {
  circlePath(centre, radius, shape_);
  strokePath(shape_, true, width, color);
}

void Painter::line(SDL_FPoint a, SDL_FPoint b, float width, SDL_Color color) {
  const SDL_FPoint pts[2] = {a, b};
  strokePath(pts, false, width, color);
}

void Painter::setAdditive(bool additive) {
  if (additive == additive_) return;
  flush();
  additive_ = additive;
}

void Painter::flush() {
  if (!indices_.empty()) {
    SDL_SetRenderDrawBlendMode(renderer_, additive_ ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
  }
  vertices_.clear();
  indices_.clear();
}

}  // namespace app
