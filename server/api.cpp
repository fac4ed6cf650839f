/*
 * Turns HTTP requests into store calls and JSON answers for players and leaderboards. A guarded
 * request gets its CORS headers, spends from its address's limit and then reaches its handler,
 * where a failed check throws a Reject that the guard turns into the error answer. Writes to an
 * existing player also need a Bearer token: a name change compares its hash here before the store
 * is touched, while a score post hands the hash to the store.
 */
#include "server/api.h"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "server/token.h"

namespace scores {

using nlohmann::json;

namespace {

// A request that ends with an error answer; thrown by the checks, answered by `guarded`.
struct Reject {
  int status;
  std::string text;
  // Seconds to wait, sent as the Retry-After header; 0 sends no header.
  int retryAfter = 0;
};

void answer(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

void setCors(httplib::Response& res, const std::string& origin) {
  // The error handler may run on a response that a guarded route has already given these headers,
  // and set_header adds rather than replaces, so a second pass would send each of them twice.
  if (res.has_header("Access-Control-Allow-Origin")) return;
  res.set_header("Access-Control-Allow-Origin", origin);
  res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
  res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, OPTIONS");
  res.set_header("Access-Control-Max-Age", "600");
}

json parseBody(const httplib::Request& req) {
  if (req.body.size() > kMaxBody) throw Reject{413, "the body is over 4096 bytes"};
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // line turns into a 400.
  json body = json::parse(req.body, nullptr, false);
  if (body.is_discarded()) throw Reject{400, "the body is not valid JSON"};
  if (!body.is_object()) throw Reject{400, "the body must be a JSON object"};
  return body;
}

// Code points of valid UTF-8, or nothing for a string with a control character or bad bytes.
std::optional<size_t> printableLength(const std::string& s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++count) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the sequence length: 0xE4 >> 4 is 14, so three bytes. A
    // continuation byte in lead position matches nothing, gives 0 and is refused.
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A sequence cut off by the end of the string is refused here, which keeps the loop below from
    // reading past it.
    if (n == 0 || i + n > s.size()) return std::nullopt;
    // The mask keeps the lead byte's payload bits, and each following byte adds six more. For C3
    // A9, 0xC3 & 0x1F is 3, then (3 << 6) | 0x29 is 0xE9, one code point from two bytes.
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d >> 6) != 2) return std::nullopt;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Besides the control ranges, the Unicode line and paragraph separators are refused, so a name
    // stays on one line.
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) return std::nullopt;
    i += n;
  }
  return count;
}

Span spanOf(const httplib::Request& req) {
  if (!req.has_param("span")) return Span::All;
  const std::string s = req.get_param_value("span");
  if (s == "all") return Span::All;
  if (s == "day") return Span::Day;
  if (s == "week") return Span::Week;
  throw Reject{400, "span must be all, day or week"};
}

int limitOf(const httplib::Request& req) {
  if (!req.has_param("limit")) return 10;
  const std::string s = req.get_param_value("limit");
  // Digits only, and at most three of them, so std::stoi can neither throw nor overflow: "007"
  // reads as 7, while "-1" and "1000" are refused before it.
  if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string::npos)
    throw Reject{400, "limit must be a whole number from 1 to 100"};
  const int n = std::stoi(s);
  if (n < 1 || n > kMaxLimit) throw Reject{400, "limit must be a whole number from 1 to 100"};
  return n;
}

json entriesJson(const std::vector<Entry>& entries) {
  // Made as an array from the start, so that no entries gives an empty list rather than null.
  json list = json::array();
  for (const Entry& e : entries)
    list.push_back({{"rank", e.rank}, {"id", e.id}, {"name", e.name}, {"score", e.score}});
  return {{"entries", list}};
}

}  // namespace

// The limiters read options_, not the parameter, which has been moved from; options_ must
// therefore stay declared before them in the class. The player rate is divided by 60 to turn it
// from per minute into per second.
Api::Api(Store& store, ApiOptions options)
    : store_(store),
      options_(std::move(options)),
      byAddress_(options_.addressPerSecond, options_.addressBurst),
      byPlayer_(options_.playerPerMinute / 60, options_.playerBurst) {}

// Wall-clock seconds since the Unix epoch, shifted by the configured offset. Score times and
// periods use it; the rate limits run on the steady clock, so neither the offset nor a clock
// change affects them.
int64_t Api::now() const {
  const auto t = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(t).count() + options_.clockOffsetSeconds;
}

// The handlers registered here capture this object, so it must outlive the server's use of them.
// The helper lambdas are captured by copy, since the locals are gone once this returns.
void Api::mount(httplib::Server& server) {
  // Every route runs through here: the address's rate limit first, then the handler; a check that
  // fails and a store that cannot answer both end in a JSON error.
  const auto guarded = [this](auto handler) {
    return [this, handler](const httplib::Request& req, httplib::Response& res) {
      setCors(res, options_.corsOrigin);
      try {
        if (const int wait = byAddress_.take(req.remote_addr, std::chrono::steady_clock::now()))
          throw Reject{429, "too many requests from this address", wait};
        handler(req, res);
      } catch (const Reject& r) {
        answer(res, r.status, {{"error", r.text}});
        if (r.retryAfter > 0) res.set_header("Retry-After", std::to_string(r.retryAfter));
      } catch (const StoreError& e) {
        // The client gets a fixed text; the store's own message is not passed on.
        answer(res, 503, {{"error", "the store is not available"}});
      }
    };
  };
  // The player a write claims to be, from the form of its token, and the token's hash.
  struct Claim {
    std::string id, tokenHash;
  };
  // Checks only the token's form and takes the player from it. The claim proves nothing until its
  // hash has been compared with the stored one.
  const auto claimed = [](const httplib::Request& req) {
    const std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (header.compare(0, prefix.size(), prefix) != 0) throw Reject{401, "a Bearer token is needed"};
    const std::string token = header.substr(prefix.size());
    const std::string id = playerOfToken(token);
    if (id.empty()) throw Reject{401, "the token is not valid"};
    return Claim{id, sha256Hex(token)};
  };
  // The writes of one token share a rate limit: one player's, as a token is one player's. Keyed by
  // the token rather than the identifier, so that requests with a wrong token never spend the
  // player's writes, even where the store checks the token only later, with the write.
  const auto withinPlayerLimit = [this](const Claim& who) {
    if (const int wait = byPlayer_.take(who.tokenHash, std::chrono::steady_clock::now()))
      throw Reject{429, "too many writes by this player", wait};
  };
  // A write whose token is checked here, before the handler goes on.
  const auto authorised = [this, claimed, withinPlayerLimit](const httplib::Request& req) {
    const Claim who = claimed(req);
    const std::optional<std::string> stored = store_.tokenHash(who.id);
    // An unknown player and a wrong token get the same answer, so it does not tell which
    // identifiers exist.
    if (!stored || !sameInConstantTime(who.tokenHash, *stored)) throw Reject{401, "the token is not valid"};
    withinPlayerLimit(who);
    return who.id;
  };

  server.set_payload_max_length(kMaxBody);
  server.set_error_handler([this](const httplib::Request&, httplib::Response& res) {
    setCors(res, options_.corsOrigin);
    // The library also calls this for error statuses set by a handler; a body already there holds
    // the specific reason and must not be overwritten.
    if (!res.body.empty()) return;
    const char* text = res.status == 404   ? "not found"
                       : res.status == 413 ? "the body is over 4096 bytes"
                       : res.status == 405 ? "method not allowed"
                       : res.status < 500  ? "bad request"
                                           : "the server failed";
    answer(res, res.status, {{"error", text}});
  });
  // Takes what the guard does not catch, anything but a Reject or a StoreError.
  server.set_exception_handler([this](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    setCors(res, options_.corsOrigin);
    answer(res, 500, {{"error", "the server failed"}});
  });
  // Browsers' preflight requests are answered outside the guard, so they spend nothing from the
  // address's limit.
  server.Options(R"(/v1/.*)", [this](const httplib::Request&, httplib::Response& res) {
    setCors(res, options_.corsOrigin);
    res.status = 204;
  });

  server.Post("/v1/players", guarded([this](const httplib::Request&, httplib::Response& res) {
                // When addPlayer returns false, a new identifier and secret are drawn; after four
                // such tries the StoreError becomes a 503. The store is given only the token's
                // hash, so this answer is the one place the token itself is sent.
                for (int attempt = 0; attempt < 4; ++attempt) {
                  const std::string id = randomHex(kIdBytes);
                  const std::string token = id + "." + randomHex(kSecretBytes);
                  if (store_.addPlayer(id, sha256Hex(token)))
                    return answer(res, 201, {{"id", id}, {"token", token}});
                }
                throw StoreError("no free player identifier");
              }));

  server.Put(R"(/v1/players/([0-9a-f]{16})/name)",
             guarded([=, this](const httplib::Request& req, httplib::Response& res) {
               const std::string id = authorised(req);
               // A token that passes the check may still belong to another player than the one in
               // the path; only the player's own name can be changed.
               if (id != req.matches[1].str()) throw Reject{401, "the token is not this player's"};
               const json body = parseBody(req);
               const auto name = body.find("name");
               if (name == body.end() || !name->is_string()) throw Reject{400, "name must be a string"};
               const std::string text = name->get<std::string>();
               const std::optional<size_t> length = printableLength(text);
               if (!length || *length == 0 || *length > kMaxNameChars)
                 throw Reject{400, "name must be 1 to 24 characters with no control characters"};
               store_.setName(id, text);
               res.status = 204;
             }));

  server.Post(R"(/v1/leaderboards/([A-Za-z0-9._-]{1,64})/scores)",
              guarded([=, this](const httplib::Request& req, httplib::Response& res) {
                // The store checks the token with the post itself.
                const Claim who = claimed(req);
                // Spent before the body is read, so a malformed post counts against the token's
                // limit as well.
                withinPlayerLimit(who);
                const json body = parseBody(req);
                const auto score = body.find("score");
                if (score == body.end() || !score->is_number_integer())
                  throw Reject{400, "score must be a whole number"};
                // The parser keeps non-negative whole numbers as unsigned and negative ones as
                // signed. Each is compared in its own type, because 18446744073709551615 read as
                // int64_t would turn into -1.
                if (score->is_number_unsigned()
                        ? score->get<uint64_t>() > static_cast<uint64_t>(kMaxScore)
                        : score->get<int64_t>() < 0 || score->get<int64_t>() > kMaxScore)
                  throw Reject{400, "score must be from 0 to 2147483647"};
                const PostResult r = store_.post(req.matches[1].str(), who.id, who.tokenHash,
                                                 score->get<int64_t>(), now(), options_.gain);
                // The store found no match for the claim, so the answer is the same 401 that a
                // badly formed token gets.
                if (r.status == PostResult::Status::UnknownPlayer)
                  throw Reject{401, "the token is not valid"};
                if (r.status == PostResult::Status::Implausible)
                  throw Reject{422, "the score rose by more than the game allows since the last post"};
                answer(res, 200, {{"best", r.best}, {"rank", r.rank}});
              }));

  server.Get(R"(/v1/leaderboards/([A-Za-z0-9._-]{1,64})/top)",
             guarded([this](const httplib::Request& req, httplib::Response& res) {
               // The span and the limit are both checked before the store is asked, so a bad
               // parameter ends in a 400 without a query. A board with no entries gives an empty
               // list with status 200.
               const Span span = spanOf(req);
               answer(
                   res, 200,
                   entriesJson(store_.top(req.matches[1].str(), span, periodOf(span, now()), limitOf(req))));
             }));

  server.Get(R"(/v1/leaderboards/([A-Za-z0-9._-]{1,64})/around/([0-9a-f]{16}))",
             guarded([this](const httplib::Request& req, httplib::Response& res) {
               const Span span = spanOf(req);
               const int limit = limitOf(req);
               const auto entries = store_.around(req.matches[1].str(), req.matches[2].str(), span,
                                                  periodOf(span, now()), limit);
               // Unlike the top list, an empty result here is a 404, as the list is built around
               // the player's own entry.
               if (entries.empty()) throw Reject{404, "the player has no score on this board"};
               answer(res, 200, entriesJson(entries));
             }));

  server.Get(R"(/v1/leaderboards/([A-Za-z0-9._-]{1,64})/rank/([0-9a-f]{16}))",
             guarded([this](const httplib::Request& req, httplib::Response& res) {
               const Span span = spanOf(req);
               const auto e =
                   store_.rank(req.matches[1].str(), req.matches[2].str(), span, periodOf(span, now()));
               // No entry in the asked span is a 404 too, even if the player has a score in a
               // longer one.
               if (!e) throw Reject{404, "the player has no score on this board"};
               answer(res, 200, {{"rank", e->rank}, {"score", e->score}});
             }));
}

}  // namespace scores
