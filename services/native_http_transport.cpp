// The desktop build's transport: one worker thread, started and joined here, sends the requests in
// order over one cpp-httplib client (with OpenSSL for https); the answers wait in a list that
// `deliver` empties on the game thread.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "services/http_transport.h"

namespace services {
namespace {

class NativeHttpTransport : public HttpTransport {
 public:
  explicit NativeHttpTransport(std::string url) : url_(std::move(url)), worker_([this] { work(); }) {}
  ~NativeHttpTransport() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
  }
  NativeHttpTransport(const NativeHttpTransport&) = delete;
  NativeHttpTransport& operator=(const NativeHttpTransport&) = delete;

  void send(HttpRequest request, Done done) override {
    {
      std::lock_guard lock(mutex_);
      waiting_.push_back({std::move(request), std::move(done), {}});
      ++unanswered_;
    }
    wake_.notify_all();
  }

  void deliver(bool waitForAll) override {
    for (;;) {
      std::deque<Exchange> arrived;
      {
        std::unique_lock lock(mutex_);
        // Each request is bounded by the client's time-outs; this bound only guards against a stall.
        if (waitForAll) wake_.wait_for(lock, std::chrono::seconds(30), [this] { return unanswered_ == 0; });
        arrived.swap(answered_);
      }
      for (Exchange& e : arrived) e.done(std::move(e.answer));
      if (!waitForAll || arrived.empty()) return;
    }
  }

 private:
  struct Exchange {
    HttpRequest request;
    Done done;
    HttpAnswer answer;
  };

  static httplib::Result exchange(httplib::Client& http, const HttpRequest& r) {
    httplib::Headers headers;
    if (!r.token.empty()) headers.emplace("Authorization", "Bearer " + r.token);
    switch (r.method) {
      case HttpRequest::Method::Post:
        return http.Post(r.path, headers, r.body, "application/json");
      case HttpRequest::Method::Put:
        return http.Put(r.path, headers, r.body, "application/json");
      case HttpRequest::Method::Get:
        break;
    }
    return http.Get(r.path, headers);
  }

  // The worker thread. It touches only its own HTTP client and, under mutex_, waiting_, answered_,
  // unanswered_ and stopping_.
  void work() {
    httplib::Client http(url_);
    http.set_connection_timeout(kConnectSeconds);
    http.set_read_timeout(kReadSeconds);
    http.set_write_timeout(kWriteSeconds);
    http.set_tcp_nodelay(true);
    for (;;) {
      Exchange e;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (stopping_) return;
        e = std::move(waiting_.front());
        waiting_.pop_front();
      }
      if (const httplib::Result result = exchange(http, e.request)) e.answer = {result->status, result->body};
      {
        std::lock_guard lock(mutex_);
        answered_.push_back(std::move(e));
        --unanswered_;
      }
      wake_.notify_all();
    }
  }

  const std::string url_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Exchange> waiting_, answered_;
  size_t unanswered_ = 0;
  bool stopping_ = false;
  std::thread worker_;  // last: it starts after everything it reads is built
};

}  // namespace

std::unique_ptr<HttpTransport> makeHttpTransport(const std::string& url) {
  return std::make_unique<NativeHttpTransport>(url);
}

bool transportCanWait() {
  return true;
}

}  // namespace services
