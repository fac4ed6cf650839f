// How the score server's client reaches the server: a request goes in, its answer comes back later
// through a callback on the game thread. The requests of one transport are sent one at a time, in
// the order they were made, as over one connection. The desktop build sends them on a worker thread
// with cpp-httplib (native_http_transport.cpp); the browser build through the page's fetch, on the
// page's one thread (web_http_transport.cpp).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace services {

struct HttpRequest {
  enum class Method { Get, Post, Put };
  Method method = Method::Get;
  std::string path;   // from the server's root, with the query
  std::string token;  // sent as "Authorization: Bearer TOKEN" when not empty
  std::string body;   // a POST's or PUT's JSON, sent as application/json
};

struct HttpAnswer {
  int status = 0;  // 0 when no answer came: the server away or refusing, a time-out, a bad certificate
  std::string body;
};

// The time one request may take, in both builds: to connect, then to send it, then to read the answer.
inline constexpr int kConnectSeconds = 1;
inline constexpr int kWriteSeconds = 3;
inline constexpr int kReadSeconds = 3;

class HttpTransport {
 public:
  using Done = std::function<void(HttpAnswer)>;
  virtual ~HttpTransport() = default;

  // Sends `request` after the ones sent before it; `done` runs in a later `deliver`. The callbacks
  // of requests unanswered when the transport is destroyed never run.
  virtual void send(HttpRequest request, Done done) = 0;
  // Runs the callbacks of the answers that have arrived, in the order of their requests. With
  // `waitForAll` it first waits for every request sent so far, and goes on until the requests that
  // the callbacks send have been answered too (each bounded by the time-outs above).
  virtual void deliver(bool waitForAll) = 0;
};

// This build's transport to the server at `url`: http://HOST:PORT or https://HOST:PORT.
std::unique_ptr<HttpTransport> makeHttpTransport(const std::string& url);
// Whether `deliver` can wait for answers within a frame, as a scripted run needs. The browser's
// answers arrive only between the page's tasks, so it cannot.
bool transportCanWait();

}  // namespace services
