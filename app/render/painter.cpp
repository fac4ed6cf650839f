#include "app/render/painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "host/float_math.h"

namespace app {
namespace {

constexpr float kPi = 3.14159265358979f;

float cross(SDL_FPoint o, SDL_FPoint a, SDL_FPoint b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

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
  const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

float channelOf(const SDL_Color& c, int ch) {
  return static_cast<float>(ch == 0 ? c.r : ch == 1 ? c.g : ch == 2 ? c.b : c.a);
}

// Outward unit normal of the edge a-b of a polygon of the given orientation.
SDL_FPoint edgeNormal(SDL_FPoint a, SDL_FPoint b, float orientation) {
  float dx = b.x - a.x, dy = b.y - a.y;
  const float len = std::sqrt(dx * dx + dy * dy);
  if (len < 1e-6f) return {0, 0};
  dx /= len;
  dy /= len;
  return orientation >= 0 ? SDL_FPoint{dy, -dx} : SDL_FPoint{-dy, dx};
}

// Outward unit normals of a path's edges, edge i running from point i to the next.
void edgeNormals(std::span<const SDL_FPoint> p, bool closed, float orientation,
                 std::vector<SDL_FPoint>& out) {
  const size_t n = p.size(), edges = closed ? n : n - 1;
  out.resize(edges);
  for (size_t i = 0; i < edges; ++i) out[i] = edgeNormal(p[i], p[i + 1 == n ? 0 : i + 1], orientation);
}

// Outward miter directions at the n points of a path (closed, or open with square ends), from its
// edges' normals, scaled so that offsetting by them moves each edge by one unit.
void miters(std::span<const SDL_FPoint> edges, size_t n, bool closed, std::vector<SDL_FPoint>& out) {
  out.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const bool hasPrev = closed || i > 0, hasNext = closed || i + 1 < n;
    const SDL_FPoint n1 = hasNext ? edges[i] : SDL_FPoint{0, 0};
    const SDL_FPoint n0 = hasPrev ? edges[i == 0 ? n - 1 : i - 1] : n1;
    SDL_FPoint m{(n0.x + (hasNext ? n1.x : n0.x)) * 0.5f, (n0.y + (hasNext ? n1.y : n0.y)) * 0.5f};
    const float d2 = m.x * m.x + m.y * m.y;
    if (d2 > 1e-6f) {
      const float inv = std::min(1.0f / d2, 4.0f);  // limit spikes at very sharp corners
      m = {m.x * inv, m.y * inv};
    }
    out[i] = m;
  }
}

// dst + add in every byte, held at 255: two bytes at a time, in the halves of a word.
Uint32 addSaturated(Uint32 dst, Uint32 add) {
  constexpr Uint32 kLanes = 0x00FF00FF;
  const auto half = [](Uint32 sum) {
    const Uint32 carry = sum & 0x01000100u;
    return (sum | (carry - (carry >> 8))) & kLanes;
  };
  return half((dst & kLanes) + (add & kLanes)) | half(((dst >> 8) & kLanes) + ((add >> 8) & kLanes)) << 8;
}

// n pixels of one value, two to a 64-bit store and eight to a turn of the loop. SDL_memset4 stores
// one at a time, which made the opaque spans a sixth of the browser build's filling.
void fillPixels(Uint32* p, int n, Uint32 pixel) {
  const Uint64 two = static_cast<Uint64>(pixel) << 32 | pixel;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    std::memcpy(p + i, &two, sizeof two);
    std::memcpy(p + i + 2, &two, sizeof two);
    std::memcpy(p + i + 4, &two, sizeof two);
    std::memcpy(p + i + 6, &two, sizeof two);
  }
  for (; i + 2 <= n; i += 2) std::memcpy(p + i, &two, sizeof two);
  if (i < n) p[i] = pixel;
}

// Writes pixels of the target's format: source over, or added for glowing effects. The colour
// channels are the pixel's three low bytes in either order (the painter checks it), and every blend
// treats them alike, so the blends work on byte positions with fixed shifts.
struct Blender {
  int rs, gs, bs;  // where pack() puts red, green and blue
  Uint32 opaque;   // the alpha channel's bits, set on every pixel written
  bool additive;

  static constexpr Uint32 kColour = 0x00FFFFFF;
  // A colour's bytes in pixel order, and its pixel.
  struct Paint {
    int c0, c1, c2;
    Uint32 pixel;
  };

  static int div255(int x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }
  static int byteOf(Uint32 p, int i) { return static_cast<int>((p >> (8 * i)) & 255); }
  static Uint32 bytes(int c0, int c1, int c2) {
    return static_cast<Uint32>(c0) | static_cast<Uint32>(c1) << 8 | static_cast<Uint32>(c2) << 16;
  }
  Uint32 pack(int r, int g, int b) const {
    return static_cast<Uint32>(r) << rs | static_cast<Uint32>(g) << gs | static_cast<Uint32>(b) << bs |
           opaque;
  }
  Paint paint(int r, int g, int b) const {
    const Uint32 p = pack(r, g, b);
    return {byteOf(p, 0), byteOf(p, 1), byteOf(p, 2), p};
  }
  static Uint32 added(const Paint& c, int a) {
    return bytes(div255(c.c0 * a), div255(c.c1 * a), div255(c.c2 * a));
  }
  Uint32 glow(Uint32 d, const Paint& c, int a) const {
    return (addSaturated(d, added(c, a)) & kColour) | opaque;
  }
  // Source over at a coverage from 1 to 254: d + (c - d) a / 255 in each byte, with this rounding.
  Uint32 over(Uint32 d, const Paint& c, int a) const {
    const int d0 = byteOf(d, 0), d1 = byteOf(d, 1), d2 = byteOf(d, 2);
    return bytes(d0 + div255((c.c0 - d0) * a + 65025) - 255, d1 + div255((c.c1 - d1) * a + 65025) - 255,
                 d2 + div255((c.c2 - d2) * a + 65025) - 255) |
           opaque;
  }
  [[gnu::always_inline]] void put(Uint32& d, const Paint& c, int a) const {
    if (additive)
      d = glow(d, c, a);
    else
      d = a >= 255 ? c.pixel : over(d, c, a);
  }
  // n pixels of one colour at one coverage (0..255), with the colour's share worked out once.
  void span(Uint32* p, int n, int r, int g, int b, int a) const { span(p, n, paint(r, g, b), a); }
  void span(Uint32* p, int n, const Paint& c, int a) const {
    if (a <= 0 || n <= 0) return;
    if (additive) {
      const Uint32 add = added(c, a);
      for (int i = 0; i < n; ++i) p[i] = (addSaturated(p[i], add) & kColour) | opaque;
      return;
    }
    if (a >= 255) {
      fillPixels(p, n, c.pixel);
      return;
    }
    // As over(), the terms without d taken out. What lies under a span is mostly runs of one colour
    // (the sky's rows, walls), so the last pixel's result serves the next when it held the same colour.
    const int k0 = c.c0 * a + 65025 + 128, k1 = c.c1 * a + 65025 + 128, k2 = c.c2 * a + 65025 + 128;
    Uint32 under = ~p[0], result = 0;
    for (int i = 0; i < n; ++i) {
      const Uint32 d = p[i];
      if (d != under) {
        under = d;
        const int d0 = byteOf(d, 0), d1 = byteOf(d, 1), d2 = byteOf(d, 2);
        const int z0 = k0 - d0 * a, z1 = k1 - d1 * a, z2 = k2 - d2 * a;
        result = bytes(d0 - 255 + ((z0 + (z0 >> 8)) >> 8), d1 - 255 + ((z1 + (z1 >> 8)) >> 8),
                       d2 - 255 + ((z2 + (z2 >> 8)) >> 8)) |
                 opaque;
      }
      p[i] = result;
    }
  }
};

// Copies the points without repeats (a pill's arcs meet in one point), which would have no
// direction and throw their rim out into a spike.
bool samePoint(SDL_FPoint a, SDL_FPoint b) {
  return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f;
}

std::span<const SDL_FPoint> withoutRepeats(std::span<const SDL_FPoint> p, bool closed,
                                           std::vector<SDL_FPoint>& out) {
  out.clear();
  for (const SDL_FPoint& q : p)
    if (out.empty() || !samePoint(out.back(), q)) out.push_back(q);
  while (closed && out.size() > 1 && samePoint(out.front(), out.back())) out.pop_back();
  return out;
}

int ceilInt(float x) {  // x is clamped near the surface before this
  const int i = static_cast<int>(x);
  return i + (x > static_cast<float>(i) ? 1 : 0);
}

int toByte(float x) {
  return std::clamp(static_cast<int>(x + 0.5f), 0, 255);
}
int fixed(float x) {
  return static_cast<int>(x * 65536.0f);
}
int fromFixed(int x) {
  return std::clamp((x + 32768) >> 16, 0, 255);
}
int fromFixedInRange(int x) {
  return (x + 32768) >> 16;
}
// Whether a channel stepping from v by dv over n pixels stays within 0..255 when rounded, so that the
// span needs no clamping pixel by pixel.
bool staysInRange(int v, int dv, int n) {
  const long long last = v + static_cast<long long>(dv) * (n - 1);
  constexpr long long lo = -32768, hi = 255 * 65536LL + 32767;
  return v >= lo && v <= hi && last >= lo && last <= hi;
}

// The topmost point of a polygon is the first by y, ties to the left; the bottommost the last.
bool above(SDL_FPoint a, SDL_FPoint b) {
  return a.y < b.y || (a.y == b.y && a.x < b.x);
}

// The pixel rows of a convex polygon p[0, n) on a w x h surface, from its topmost point to its bottommost.
// It is walked down its two chains from the top; every edge is evaluated from its upper end, so two
// shapes sharing an edge agree to the bit on which pixel centres lie inside.
struct Rows {
  const SDL_FPoint* p;
  int n, top, bottom, w, h;

  // Calls row(y, yc, xs, xe) for every row y (centre yc) with pixel centres xs..xe-1 inside.
  template <class Row>
  [[gnu::always_inline]] void scan(Row&& row) const {
    struct Chain {
      int at, step;
      float x0 = 0, y0 = 0, slope = 0, endY = 0;
    };
    auto setEdge = [this](Chain& c) {
      int next = c.at + c.step;
      if (next == n) next = 0;
      if (next < 0) next = n - 1;
      const SDL_FPoint a = p[c.at], b = p[next];
      const SDL_FPoint hi = above(a, b) ? a : b, lo = above(a, b) ? b : a;
      c.x0 = hi.x;
      c.y0 = hi.y;
      c.slope = lo.y == hi.y ? 0.0f : (lo.x - hi.x) / (lo.y - hi.y);
      c.endY = b.y;
    };
    Chain left{top, 1}, right{top, -1};
    setEdge(left);
    setEdge(right);
    const float fw = static_cast<float>(w);
    const int yStart = std::max(0, ceilInt(p[top].y - 0.5f));
    const int yEnd = std::min(h, ceilInt(std::min(p[bottom].y, static_cast<float>(h) + 1) - 0.5f));
    for (int y = yStart; y < yEnd; ++y) {
      const float yc = static_cast<float>(y) + 0.5f;
      while (left.endY <= yc && left.at != bottom) {
        left.at = left.at + 1 == n ? 0 : left.at + 1;
        setEdge(left);
      }
      while (right.endY <= yc && right.at != bottom) {
        right.at = right.at == 0 ? n - 1 : right.at - 1;
        setEdge(right);
      }
      const float xa = left.x0 + (yc - left.y0) * left.slope, xb = right.x0 + (yc - right.y0) * right.slope;
      const int xs = ceilInt(std::clamp(std::min(xa, xb) - 0.5f, 0.0f, fw));
      const int xe = ceilInt(std::clamp(std::max(xa, xb) - 0.5f, 0.0f, fw));
      if (xs < xe) row(y, yc, xs, xe);
    }
  }
};

}  // namespace

Painter::Painter(SDL_Renderer* renderer, SDL_Surface* target) : renderer_(renderer), target_(target) {
  const SDL_PixelFormat* f = target->format;
  if (f->BytesPerPixel != 4 || (f->Rmask | f->Gmask | f->Bmask) != Blender::kColour || f->Amask != 0xFF000000)
    throw std::invalid_argument("the painter draws on 32-bit pixels with the colour in the three low bytes");
}

void Painter::addPolygon(std::span<const SDL_FPoint> points, const Planes& channel) {
  if (points.size() < 3) return;
  // A shape thrown absurdly far (or to infinity) by its transform is nowhere near the screen.
  for (const SDL_FPoint& p : points)
    if (!(std::fabs(p.x) < 1e8f && std::fabs(p.y) < 1e8f)) return;
  Polygon poly;
  poly.first = static_cast<int>(points_.size());
  poly.count = static_cast<int>(points.size());
  for (int ch = 0; ch < 4; ++ch) poly.channel[ch] = channel[ch];
  poly.additive = additive_;
  points_.insert(points_.end(), points.begin(), points.end());
  polygons_.push_back(poly);
}

// The planes through three coloured points; false when the points lie on a line.
static bool planesThrough(SDL_FPoint a, SDL_Color ca, SDL_FPoint b, SDL_Color cb, SDL_FPoint c, SDL_Color cc,
                          float (&at)[4], float (&dx)[4], float (&dy)[4]) {
  const float det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
  if (std::fabs(det) < 1e-6f) return false;
  for (int ch = 0; ch < 4; ++ch) {
    const float c0 = channelOf(ca, ch), d1 = channelOf(cb, ch) - c0, d2 = channelOf(cc, ch) - c0;
    dx[ch] = (d1 * (c.y - a.y) - d2 * (b.y - a.y)) / det;
    dy[ch] = (d2 * (b.x - a.x) - d1 * (c.x - a.x)) / det;
    at[ch] = c0 - dx[ch] * a.x - dy[ch] * a.y;
  }
  return true;
}

void Painter::addTriangle(SDL_FPoint a, SDL_Color ca, SDL_FPoint b, SDL_Color cb, SDL_FPoint c,
                          SDL_Color cc) {
  float at[4], dx[4], dy[4];
  if (!planesThrough(a, ca, b, cb, c, cc, at, dx, dy)) return;
  Planes planes;
  for (int ch = 0; ch < 4; ++ch) planes[ch] = {at[ch], dx[ch], dy[ch]};
  const SDL_FPoint tri[3] = {a, b, c};
  addPolygon(tri, planes);
}

void Painter::addRim(SDL_FPoint innerA, SDL_FPoint innerB, SDL_FPoint outerB, SDL_FPoint outerA, SDL_FPoint n,
                     float width, const Planes& rgb, float alpha) {
  if (width <= 0 || alpha <= 0 || (n.x == 0 && n.y == 0)) return;
  // Alpha falls linearly with the distance across the rim, to nothing on the outer rail.
  const float k = alpha / width;
  Planes planes = {rgb[0], rgb[1], rgb[2], {k * (n.x * outerA.x + n.y * outerA.y), -k * n.x, -k * n.y}};
  const SDL_FPoint quad[4] = {innerA, innerB, outerB, outerA};
  addPolygon(quad, planes);
}

void Painter::fillInterior(std::span<const SDL_FPoint> p, const Planes& channel) {
  const int n = static_cast<int>(p.size());
  const float orientation = signedArea2(p) >= 0 ? 1.0f : -1.0f;
  if (isConvex(p, orientation)) {
    addPolygon(p, channel);
    return;
  }
  // Ear clipping: small polygons only, so the quadratic search is cheap.
  remaining_.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) remaining_[static_cast<size_t>(i)] = i;
  auto at = [&](int i) { return p[static_cast<size_t>(i)]; };
  while (remaining_.size() > 3) {
    const size_t m = remaining_.size();
    bool clipped = false;
    for (size_t k = 0; k < m; ++k) {
      const int ia = remaining_[(k + m - 1) % m], ib = remaining_[k], ic = remaining_[(k + 1) % m];
      if (cross(at(ia), at(ib), at(ic)) * orientation <= 0) continue;
      bool empty = true;
      for (int j : remaining_) {
        if (j != ia && j != ib && j != ic && inTriangle(at(j), at(ia), at(ib), at(ic))) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      const SDL_FPoint tri[3] = {at(ia), at(ib), at(ic)};
      addPolygon(tri, channel);
      remaining_.erase(remaining_.begin() + static_cast<long>(k));
      clipped = true;
      break;
    }
    if (!clipped) break;  // a self-touching outline: fan the rest rather than drop it
  }
  for (size_t i = 1; i + 1 < remaining_.size(); ++i) {
    const SDL_FPoint tri[3] = {at(remaining_[0]), at(remaining_[i]), at(remaining_[i + 1])};
    addPolygon(tri, channel);
  }
}

void Painter::fillPolygon(std::span<const SDL_FPoint> points, std::span<const SDL_Color> colors,
                          float feather) {
  if (colors.size() < points.size()) return;
  // Drop repeated points together with their colours.
  unique_.clear();
  uniqueColors_.clear();
  for (size_t i = 0; i < points.size(); ++i) {
    if (!unique_.empty() && samePoint(unique_.back(), points[i])) continue;
    unique_.push_back(points[i]);
    uniqueColors_.push_back(colors[i]);
  }
  while (unique_.size() > 1 && samePoint(unique_.front(), unique_.back())) {
    unique_.pop_back();
    uniqueColors_.pop_back();
  }
  const std::span<const SDL_FPoint> p = unique_;
  const std::span<const SDL_Color> c = uniqueColors_;
  const size_t n = p.size();
  if (n < 3) return;
  const float area = signedArea2(p);
  if (std::fabs(area) < 1e-6f) return;
  const float orientation = area >= 0 ? 1.0f : -1.0f;

  // Colours of our shapes are flat or linear gradients, so three spread points give the planes.
  Planes planes;
  bool flat = true;
  for (size_t i = 1; i < n && flat; ++i)
    flat = c[i].r == c[0].r && c[i].g == c[0].g && c[i].b == c[0].b && c[i].a == c[0].a;
  bool found = false;
  if (!flat) {
    size_t far = 0, third = 0;
    float best = 0;
    for (size_t i = 1; i < n; ++i) {
      const float d = (p[i].x - p[0].x) * (p[i].x - p[0].x) + (p[i].y - p[0].y) * (p[i].y - p[0].y);
      if (d > best) best = d, far = i;
    }
    best = 0;
    for (size_t i = 1; i < n; ++i) {
      const float a = std::fabs(cross(p[0], p[far], p[i]));
      if (a > best) best = a, third = i;
    }
    float at[4], dx[4], dy[4];
    if (planesThrough(p[0], c[0], p[far], c[far], p[third], c[third], at, dx, dy)) {
      for (int ch = 0; ch < 4; ++ch) planes[ch] = {at[ch], dx[ch], dy[ch]};
      found = true;
    }
  }
  if (!found)
    for (int ch = 0; ch < 4; ++ch) planes[ch] = {channelOf(c[0], ch), 0, 0};

  edgeNormals(p, true, orientation, edges_);
  miters(edges_, n, true, normals_);
  // An edge's one-pixel rim lies just outside it, so that shapes sharing an edge (tiles of the ground)
  // cover every pixel along it between them and show no seam; a wider rim (a shadow) straddles it.
  const float inset = feather > 0 ? std::max(feather - 1, 0.0f) * 0.5f : 0.0f, outset = feather - inset;
  path_.resize(n);
  for (size_t i = 0; i < n; ++i) path_[i] = {p[i].x - normals_[i].x * inset, p[i].y - normals_[i].y * inset};
  fillInterior(path_, planes);
  if (feather <= 0) return;
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    const SDL_FPoint outerI{p[i].x + normals_[i].x * outset, p[i].y + normals_[i].y * outset};
    const SDL_FPoint outerJ{p[j].x + normals_[j].x * outset, p[j].y + normals_[j].y * outset};
    const float mx = (p[i].x + p[j].x) * 0.5f, my = (p[i].y + p[j].y) * 0.5f;
    addRim(path_[i], path_[j], outerJ, outerI, edges_[i], feather, planes,
           std::clamp(planes[3](mx, my), 0.0f, 255.0f));
  }
}

void Painter::fillPolygon(std::span<const SDL_FPoint> p, SDL_Color color, float feather) {
  colors_.assign(p.size(), color);
  fillPolygon(p, colors_, feather);
}

void Painter::strokePath(std::span<const SDL_FPoint> points, bool closed, float width, SDL_Color color) {
  const std::span<const SDL_FPoint> p = withoutRepeats(points, closed, unique_);
  const size_t n = p.size();
  if (n < 2 || width <= 0) return;
  const float orientation = closed && signedArea2(p) < 0 ? -1.0f : 1.0f;
  edgeNormals(p, closed, orientation, edges_);
  miters(edges_, n, closed, normals_);
  // Three bands across the line: a fading rim, the solid core, a fading rim.
  const float core = std::max(width * 0.5f - 0.5f, 0.0f), rim = core + 1.0f;
  const float alpha = static_cast<float>(color.a) * std::min(width, 1.0f);
  const Planes planes = {{static_cast<float>(color.r), 0, 0},
                         {static_cast<float>(color.g), 0, 0},
                         {static_cast<float>(color.b), 0, 0},
                         {alpha, 0, 0}};
  auto rail = [&](size_t i, float offset) {
    return SDL_FPoint{p[i].x + normals_[i].x * offset, p[i].y + normals_[i].y * offset};
  };
  const size_t segments = closed ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    const size_t j = (i + 1) % n;
    const SDL_FPoint normal = edges_[i];
    if (core > 0) {
      const SDL_FPoint band[4] = {rail(i, core), rail(j, core), rail(j, -core), rail(i, -core)};
      addPolygon(band, planes);
    }
    addRim(rail(i, core), rail(j, core), rail(j, rim), rail(i, rim), normal, 1, planes, alpha);
    addRim(rail(i, -core), rail(j, -core), rail(j, -rim), rail(i, -rim), {-normal.x, -normal.y}, 1, planes,
           alpha);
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
    const float start = kPi + static_cast<float>(corner) * kPi * 0.5f;
    for (int s = 0; s <= segments; ++s) {
      const float a = start + (kPi * 0.5f) * static_cast<float>(s) / static_cast<float>(segments);
      float sn, cs;
      host::floatSinCos(a, sn, cs);
      out.push_back({centres[corner].x + cs * radius, centres[corner].y + sn * radius});
    }
  }
}

void Painter::circlePath(SDL_FPoint c, float radius, std::vector<SDL_FPoint>& out) {
  out.clear();
  const int segments = std::clamp(static_cast<int>(radius * 0.9f), 8, 72);
  for (int s = 0; s < segments; ++s) {
    const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    float sn, cs;
    host::floatSinCos(a, sn, cs);
    out.push_back({c.x + cs * radius, c.y + sn * radius});
  }
}

void Painter::fillRoundRect(const SDL_FRect& r, float radius, SDL_Color top, SDL_Color bottom,
                            float feather) {
  if (r.w <= 0 || r.h <= 0) return;
  const int segments = std::clamp(static_cast<int>(radius * 0.5f), 2, 10);
  roundRectPath(r, radius, segments, shape_);
  shapeColors_.resize(shape_.size());
  for (size_t i = 0; i < shape_.size(); ++i) {
    const float t = std::clamp((shape_[i].y - r.y) / r.h, 0.0f, 1.0f);
    auto mix = [t](Uint8 a, Uint8 b) {
      return roundToByte(static_cast<float>(a) + static_cast<float>(b - a) * t);
    };
    shapeColors_[i] = {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b),
                       mix(top.a, bottom.a)};
  }
  fillPolygon(shape_, shapeColors_, feather);
}

void Painter::fillRoundRectAbove(const SDL_FRect& r, float radius, float cut, SDL_Color top,
                                 SDL_Color bottom) {
  if (r.w <= 0 || r.h <= 0 || cut <= r.y) return;
  const int segments = std::clamp(static_cast<int>(radius * 0.5f), 2, 10);
  roundRectPath(r, radius, segments, path_);
  // The outline is convex, so cutting it with one line keeps it one convex piece.
  shape_.clear();
  for (size_t i = 0, n = path_.size(); i < n; ++i) {
    const SDL_FPoint a = path_[i], b = path_[(i + 1) % n];
    if (a.y <= cut) shape_.push_back(a);
    if ((a.y < cut) != (b.y < cut) && a.y != b.y)
      shape_.push_back({a.x + (b.x - a.x) * (cut - a.y) / (b.y - a.y), cut});
  }
  shapeColors_.resize(shape_.size());
  const float h = cut - r.y;
  for (size_t i = 0; i < shape_.size(); ++i) {
    const float t = std::clamp((shape_[i].y - r.y) / h, 0.0f, 1.0f);
    auto mix = [t](Uint8 a, Uint8 b) {
      return roundToByte(static_cast<float>(a) + static_cast<float>(b - a) * t);
    };
    shapeColors_[i] = {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b),
                       mix(top.a, bottom.a)};
  }
  if (shape_.size() >= 3) fillPolygon(shape_, shapeColors_);
}

void Painter::fillCircle(SDL_FPoint centre, float radius, SDL_Color color, float feather) {
  circlePath(centre, radius, shape_);
  fillPolygon(shape_, color, feather);
}

void Painter::fillCircle(SDL_FPoint centre, float radius, SDL_Color inner, SDL_Color outer, float feather) {
  if (radius <= 0) return;
  circlePath(centre, radius, shape_);
  const size_t n = shape_.size();
  for (size_t i = 0; i < n; ++i) addTriangle(centre, inner, shape_[i], outer, shape_[(i + 1) % n], outer);
  if (feather <= 0) return;
  const Planes planes = {{static_cast<float>(outer.r), 0, 0},
                         {static_cast<float>(outer.g), 0, 0},
                         {static_cast<float>(outer.b), 0, 0},
                         {}};
  const float grow = (radius + feather) / radius;
  auto outward = [&](size_t i) {
    return SDL_FPoint{centre.x + (shape_[i].x - centre.x) * grow, centre.y + (shape_[i].y - centre.y) * grow};
  };
  const float orientation = signedArea2(shape_) >= 0 ? 1.0f : -1.0f;
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    addRim(shape_[i], shape_[j], outward(j), outward(i), edgeNormal(shape_[i], shape_[j], orientation),
           feather, planes, outer.a);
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
  additive_ = additive;
}

void Painter::flush() {
  if (polygons_.empty()) return;
  SDL_RenderFlush(renderer_);  // textures queued before these shapes land first
  const bool lock = SDL_MUSTLOCK(target_);
  if (lock) SDL_LockSurface(target_);
  for (const Polygon& poly : polygons_) fill(poly);
  if (lock) SDL_UnlockSurface(target_);
  points_.clear();
  polygons_.clear();
}

void Painter::fill(const Polygon& poly) {
  const SDL_FPoint* p = points_.data() + poly.first;
  const int n = poly.count;
  const int w = target_->w, h = target_->h;
  int top = 0, bottom = 0;
  for (int i = 1; i < n; ++i) {
    if (above(p[i], p[top])) top = i;
    if (above(p[bottom], p[i])) bottom = i;
  }
  if (p[bottom].y < 0 || p[top].y > static_cast<float>(h) || p[bottom].y - p[top].y < 1e-6f) return;

  const Plane* ch = poly.channel;
  const SDL_PixelFormat* f = target_->format;
  const Blender blend{f->Rshift, f->Gshift, f->Bshift, f->Amask, poly.additive};
  Uint8* const pixels = static_cast<Uint8*>(target_->pixels);
  const ptrdiff_t pitch = target_->pitch;
  auto rowAt = [pixels, pitch](int y) { return reinterpret_cast<Uint32*>(pixels + y * pitch); };
  const Rows rows{p, n, top, bottom, w, h};

  const bool oneRgb =
      ch[0].dx == 0 && ch[0].dy == 0 && ch[1].dx == 0 && ch[1].dy == 0 && ch[2].dx == 0 && ch[2].dy == 0;
  if (oneRgb && ch[3].dx == 0 && ch[3].dy == 0) {
    const int a = toByte(ch[3].at);
    if (a <= 0) return;
    const Blender::Paint c = blend.paint(toByte(ch[0].at), toByte(ch[1].at), toByte(ch[2].at));
    rows.scan([&](int y, float, int xs, int xe) { blend.span(rowAt(y) + xs, xe - xs, c, a); });
    return;
  }
  const float steepest =
      std::max({std::fabs(ch[0].dx), std::fabs(ch[1].dx), std::fabs(ch[2].dx), std::fabs(ch[3].dx)});
  const bool opaque = !poly.additive && ch[3].dx == 0 && ch[3].dy == 0 && ch[3].at >= 254.5f;
  // A span too short for its colour to change along it (vertical gradients) is filled in one colour,
  // an opaque one straight away; the others go to `paint(out, n, xc, yc)`: their first pixel, length
  // and that pixel's centre.
  auto changingSpans = [&](auto paint) {
    rows.scan([&](int y, float yc, int xs, int xe) {
      const int n = xe - xs;
      Uint32* const out = rowAt(y) + xs;
      const float xc = static_cast<float>(xs) + 0.5f;
      if (!(steepest * static_cast<float>(n) < 0.5f))
        paint(out, n, xc, yc);
      else if (opaque)
        fillPixels(out, n, blend.pack(toByte(ch[0](xc, yc)), toByte(ch[1](xc, yc)), toByte(ch[2](xc, yc))));
      else
        blend.span(out, n, toByte(ch[0](xc, yc)), toByte(ch[1](xc, yc)), toByte(ch[2](xc, yc)),
                   toByte(ch[3](xc, yc)));
    });
  };
  // Fixed point, 16 fractional bits, stepping one pixel at a time; the channels are clamped only in
  // spans that reach past 0..255 (at a shape's very rim).
  const int da = fixed(ch[3].dx);
  if (oneRgb) {
    // Rims and shadows: one colour whose coverage fades.
    const Blender::Paint c = blend.paint(toByte(ch[0].at), toByte(ch[1].at), toByte(ch[2].at));
    auto fade = [&](auto put) {
      changingSpans([&](Uint32* out, int n, float xc, float yc) {
        int a = fixed(ch[3](xc, yc));
        for (int i = 0; i < n; ++i, a += da)
          if (const int alpha = fromFixed(a); alpha > 0) put(out[i], alpha);
      });
    };
    if (poly.additive)
      fade([&](Uint32& d, int alpha) { d = blend.glow(d, c, alpha); });
    else
      fade([&](Uint32& d, int alpha) { d = alpha >= 255 ? c.pixel : blend.over(d, c, alpha); });
    return;
  }
  const int dr = fixed(ch[0].dx), dg = fixed(ch[1].dx), db = fixed(ch[2].dx);
  if (opaque) {
    // An opaque gradient turned by its shape's rotation.
    changingSpans([&](Uint32* out, int n, float xc, float yc) {
      int r = fixed(ch[0](xc, yc)), g = fixed(ch[1](xc, yc)), b = fixed(ch[2](xc, yc));
      auto run = [&](auto byte) {
        for (int i = 0; i < n; ++i, r += dr, g += dg, b += db) out[i] = blend.pack(byte(r), byte(g), byte(b));
      };
      if (staysInRange(r, dr, n) && staysInRange(g, dg, n) && staysInRange(b, db, n))
        run(fromFixedInRange);
      else
        run(fromFixed);
    });
    return;
  }
  changingSpans([&](Uint32* out, int n, float xc, float yc) {
    // The rims of gradients, a pixel or two a row: clamped pixel by pixel.
    int a = fixed(ch[3](xc, yc));
    int r = fixed(ch[0](xc, yc)), g = fixed(ch[1](xc, yc)), b = fixed(ch[2](xc, yc));
    for (int i = 0; i < n; ++i, r += dr, g += dg, b += db, a += da)
      if (const int alpha = fromFixed(a); alpha > 0)
        blend.put(out[i], blend.paint(fromFixed(r), fromFixed(g), fromFixed(b)), alpha);
  });
}

}  // namespace app
