// The storage behind the score server: players with their token hashes and names, and each board's
// best scores in three spans (all time, the UTC day, the UTC week). Every method may be called from
// many request threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace scores {

enum class Span { All, Day, Week };

// The period of a span that a moment falls in: 0 for all time, else the UTC day or week (weeks
// start on Monday) counted from 1970.
int64_t periodOf(Span span, int64_t unixSeconds);

struct Entry {
  int64_t rank = 0;  // 1 for the best; equal scores are ordered by who reached them first
  std::string id;
  std::string name;
  int64_t score = 0;
};

// The plausibility rule of a post: a score may rise over the player's best by at most
// `gainPerQuake` for each quake that could have been played since the previous post, at least one.
struct GainRule {
  int64_t gainPerQuake = 300;
  double minQuakeSeconds = 5;
  int64_t allowedRise(int64_t secondsSincePost) const;
};

struct PostResult {
  // UnknownPlayer: no such player, or the token presented is not the player's.
  enum class Status { Stored, Implausible, UnknownPlayer } status = Status::Stored;
  int64_t best = 0;  // the all-time best after the post
  int64_t rank = 0;  // its all-time rank
};

// The store cannot answer (I/O error, lost connection): the request fails with 503.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Store {
 public:
  virtual ~Store() = default;
  // Adds a player; false if the identifier is taken.
  virtual bool addPlayer(const std::string& id, const std::string& tokenHash) = 0;
  virtual std::optional<std::string> tokenHash(const std::string& id) = 0;
  virtual bool setName(const std::string& id, const std::string& name) = 0;
  // Keeps the best score of the player in every span; `now` in unix seconds. `tokenHash` is the hash
  // of the token the request presented, compared with the player's in constant time in the same
  // call, so that a post takes one trip to the store.
  virtual PostResult post(const std::string& board, const std::string& id, const std::string& tokenHash,
                          int64_t score, int64_t now, const GainRule& rule) = 0;
  virtual std::vector<Entry> top(const std::string& board, Span span, int64_t period, int limit) = 0;
  // Up to `limit` entries with the player's in the middle; empty when the player has no score.
  virtual std::vector<Entry> around(const std::string& board, const std::string& id, Span span,
                                    int64_t period, int limit) = 0;
  virtual std::optional<Entry> rank(const std::string& board, const std::string& id, Span span,
                                    int64_t period) = 0;
};

}  // namespace scores
