// The stores' ranks against a plain sort of the same posts: scores spread over many bands of the
// SQLite store's counts, bests that move between bands, ties and lower posts.
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "server/redis_store.h"
#include "server/sqlite_store.h"
#include "tests/server/server_process.h"

namespace {

using scores::Span;

void checkRanksAgainstASort(scores::Store& store) {
  const scores::GainRule anything{1 << 30, 1};
  std::mt19937 random(7);
  struct Best {
    int64_t score = -1;
    int reachedAt = 0;
  };
  std::map<std::string, Best> bests;
  const int64_t now = 1767225600;  // a Thursday
  for (int i = 0; i < 120; ++i) ASSERT_TRUE(store.addPlayer("p" + std::to_string(i), "hash"));
  for (int post = 0; post < 600; ++post) {
    const std::string id = "p" + std::to_string(random() % 120);
    // Few distinct scores, so that ties are common, across about ten bands.
    const int64_t score = static_cast<int64_t>(random() % 40) * 251;
    const scores::PostResult r = store.post("b", id, "hash", score, now, anything);
    ASSERT_EQ(r.status, scores::PostResult::Status::Stored);
    Best& b = bests[id];
    if (score > b.score) b = {score, post};
    ASSERT_EQ(r.best, b.score);
  }
  // A post with a token that is not the player's changes nothing.
  for (const auto& [id, hash] : std::vector<std::pair<std::string, std::string>>{
           {"p0", "hasH"}, {"p0", "has"}, {"p0", "hash!"}, {"p0", ""}, {"nobody", "hash"}})
    EXPECT_EQ(store.post("b", id, hash, 1 << 20, now, anything).status,
              scores::PostResult::Status::UnknownPlayer)
        << id << " " << hash;
  std::vector<std::pair<std::string, Best>> sorted(bests.begin(), bests.end());
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return a.second.score != b.second.score ? a.second.score > b.second.score
                                            : a.second.reachedAt < b.second.reachedAt;
  });
  const std::vector<scores::Entry> top = store.top("b", Span::All, 0, 100);
  for (size_t i = 0; i < sorted.size(); ++i) {
    for (const Span span : {Span::All, Span::Day, Span::Week}) {
      const auto e = store.rank("b", sorted[i].first, span, scores::periodOf(span, now));
      ASSERT_TRUE(e) << sorted[i].first;
      EXPECT_EQ(e->rank, static_cast<int64_t>(i) + 1) << sorted[i].first;
      EXPECT_EQ(e->score, sorted[i].second.score);
    }
    if (i < top.size()) {
      EXPECT_EQ(top[i].id, sorted[i].first) << i;
    }
  }
  const std::vector<scores::Entry> around = store.around("b", sorted[50].first, Span::All, 0, 5);
  ASSERT_EQ(around.size(), 5u);
  for (size_t k = 0; k < around.size(); ++k) {
    EXPECT_EQ(around[k].id, sorted[48 + k].first);
    EXPECT_EQ(around[k].rank, static_cast<int64_t>(49 + k));
  }
}

// A player back after a week: the new day and week keep their own bests, below the all-time one,
// which stays; a later, higher post of that day rises in the day and week only.
void checkSpansKeepTheirOwnBests(scores::Store& store) {
  const scores::GainRule anything{1 << 30, 1};
  const int64_t first = 1767225600, back = first + 8 * 86400;
  ASSERT_TRUE(store.addPlayer("p", "hash"));
  ASSERT_TRUE(store.addPlayer("q", "hash"));
  ASSERT_EQ(store.post("b", "p", "hash", 500, first, anything).best, 500);
  ASSERT_EQ(store.post("b", "q", "hash", 400, first, anything).best, 400);
  const struct {
    int64_t score, best, allRank, dayScore;
  } posts[] = {{200, 500, 1, 200}, {100, 500, 1, 200}, {300, 500, 1, 300}, {600, 600, 1, 600}};
  for (const auto& p : posts) {
    SCOPED_TRACE(p.score);
    const scores::PostResult r = store.post("b", "p", "hash", p.score, back, anything);
    ASSERT_EQ(r.status, scores::PostResult::Status::Stored);
    EXPECT_EQ(r.best, p.best);
    EXPECT_EQ(r.rank, p.allRank);
    const auto all = store.rank("b", "p", Span::All, 0);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->score, p.best);
    for (const Span span : {Span::Day, Span::Week}) {
      const auto e = store.rank("b", "p", span, scores::periodOf(span, back));
      ASSERT_TRUE(e);
      EXPECT_EQ(e->score, p.dayScore);
      EXPECT_EQ(e->rank, 1);
    }
  }
  EXPECT_EQ(store.rank("b", "q", Span::All, 0)->rank, 2);
  EXPECT_FALSE(store.rank("b", "q", Span::Day, scores::periodOf(Span::Day, back)));
}

TEST(ScoreStores, SqliteRanksMatchASort) {
  const std::string file = testing::TempDir() + "tremor-store-" + std::to_string(getpid()) + ".db";
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
  {
    scores::SqliteStore store(file);
    checkRanksAgainstASort(store);
  }
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
}

TEST(ScoreStores, RedisRanksMatchASort) {
  testserver::RedisServer redis;
  scores::RedisStore store("127.0.0.1", redis.port);
  checkRanksAgainstASort(store);
}

TEST(ScoreStores, SpansKeepTheirOwnBests) {
  {
    SCOPED_TRACE("sqlite");
    const std::string file = testing::TempDir() + "tremor-store-spans-" + std::to_string(getpid()) + ".db";
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
    {
      scores::SqliteStore store(file);
      checkSpansKeepTheirOwnBests(store);
    }
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
  }
  SCOPED_TRACE("redis");
  testserver::RedisServer redis;
  scores::RedisStore store("127.0.0.1", redis.port);
  checkSpansKeepTheirOwnBests(store);
}

// Posts from many threads at once: SQLite commits them in groups, Redis sends them in pipelines.
// Every post gets its own answer, and every one is stored. Each thread is one player with scores of
// its own, so the final order is known whatever the order of the commits.
void checkEveryConcurrentPostIsAnswered(scores::Store& store) {
  const scores::GainRule anything{1 << 30, 1};
  constexpr int kThreads = 24, kPosts = 40;
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string id = "p" + std::to_string(t);
      if (!store.addPlayer(id, "hash")) failures[t] = "not added";
      for (int k = 1; k <= kPosts && failures[t].empty(); ++k) {
        const int64_t score = t * 1000 + k;
        const scores::PostResult r = store.post("b", id, "hash", score, 1767225600, anything);
        if (r.status != scores::PostResult::Status::Stored || r.best != score || r.rank < 1 ||
            r.rank > kThreads)
          failures[t] = "post " + std::to_string(k) + ": best " + std::to_string(r.best) + ", rank " +
                        std::to_string(r.rank);
        // A read between the posts: its answer must be this player's too.
        const auto e = store.rank("b", id, Span::Day, scores::periodOf(Span::Day, 1767225600));
        if (failures[t].empty() && (!e || e->score != score))
          failures[t] =
              "read after post " + std::to_string(k) + ": " + (e ? std::to_string(e->score) : "none");
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(failures[t], "") << "thread " << t;
    const auto e = store.rank("b", "p" + std::to_string(t), Span::All, 0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->score, t * 1000 + kPosts);
    EXPECT_EQ(e->rank, kThreads - t);
  }
}

TEST(ScoreStores, SqliteAnswersEveryPostOfAGroupCommit) {
  const std::string file = testing::TempDir() + "tremor-store-group-" + std::to_string(getpid()) + ".db";
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
  {
    scores::SqliteStore store(file);
    checkEveryConcurrentPostIsAnswered(store);
  }
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
}

TEST(ScoreStores, RedisAnswersEveryCallOfAPipeline) {
  testserver::RedisServer redis;
  scores::RedisStore store("127.0.0.1", redis.port);
  checkEveryConcurrentPostIsAnswered(store);
}

// Redis forgets the scripts (a restart, SCRIPT FLUSH): they are sent again with their text. Redis
// drops the connection: the call under way fails as the store being away, the next connects afresh.
TEST(ScoreStores, RedisComesBackAfterLosingItsScriptsOrTheConnection) {
  testserver::RedisServer redis;
  scores::RedisStore store("127.0.0.1", redis.port);
  const scores::GainRule anything{1 << 30, 1};
  ASSERT_TRUE(store.addPlayer("p", "hash"));
  ASSERT_EQ(store.post("b", "p", "hash", 10, 1767225600, anything).best, 10);
  redisContext* admin = redisConnect("127.0.0.1", redis.port);
  ASSERT_TRUE(admin && !admin->err);
  const auto run = [&](const char* command) { freeReplyObject(redisCommand(admin, command)); };

  run("SCRIPT FLUSH");
  EXPECT_EQ(store.post("b", "p", "hash", 20, 1767225600, anything).best, 20);
  EXPECT_EQ(store.rank("b", "p", Span::All, 0)->score, 20);

  run("CLIENT KILL TYPE normal SKIPME yes");
  EXPECT_THROW(store.rank("b", "p", Span::All, 0), scores::StoreError);
  EXPECT_EQ(store.post("b", "p", "hash", 30, 1767225600, anything).best, 30);
  EXPECT_EQ(store.rank("b", "p", Span::All, 0)->score, 30);
  redisFree(admin);
}

}  // namespace
