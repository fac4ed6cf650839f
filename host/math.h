// Small value types shared by the host and the game: vectors, colours, angles.
#pragma once

#include <cmath>

namespace host {

struct Vec2 {
  float x = 0, y = 0;
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  bool operator==(const Vec3&) const = default;
  Vec2 xy() const { return {x, y}; }
  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
  Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

constexpr float kPi = 3.14159265358979323846f;
inline float degToRad(float d) {
  return d * kPi / 180.0f;
}
inline float radToDeg(float r) {
  return r * 180.0f / kPi;
}

// An angle in degrees brought into [0, 360), as transforms report Euler angles.
inline float wrapDegrees(float d) {
  if (d >= 0 && d < 360.0f) return d;  // what fmod would give back, without its call
  float w = std::fmod(d, 360.0f);
  if (w < 0) w += 360.0f;
  if (w >= 360.0f) w = 0;
  return w;
}

// Rotates a point by an angle in degrees about the origin.
inline Vec2 rotate(Vec2 p, float degrees) {
  const float r = degToRad(degrees), c = std::cos(r), s = std::sin(r);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

}  // namespace host
