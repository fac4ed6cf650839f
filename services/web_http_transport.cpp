// The browser build's transport: the page's fetch, on the page's one thread. One request is in
// flight at a time, the next starts when it has been answered, and the answers wait in a list that
// `deliver` empties in the next frame. Answers come back through tremor_http_answer, called by the
// fetch's callbacks between the page's frames.
#include <emscripten.h>

#include <deque>
#include <unordered_map>

#include "services/http_transport.h"

namespace services {
namespace {

// Starts a fetch whose end (answer, failure or time-out) calls tremor_http_answer with `id`. The
// answer's text waits in Module.tremorHttpBodies until takeAnswerBody collects it. Requests go
// without cookies and past the HTTP cache; a redirect counts as no answer.
EM_JS(void, startFetch,
      (int id, const char* url, int method, const char* token, const char* body, int timeoutMs), {
        var init = {
          method : [ "GET", "POST", "PUT" ][method], headers : {}, cache : "no-store", credentials : "omit"
        };
        init.redirect = "error";
        var bearer = UTF8ToString(token);
        if (bearer) init.headers["Authorization"] = "Bearer " + bearer;
        if (method != 0) {
          init.headers["Content-Type"] = "application/json";
          init.body = UTF8ToString(body);
        }
        var controller = typeof AbortController == "function" ? new AbortController() : null;
        if (controller) init.signal = controller.signal;
        var abort = function() {
          if (controller) controller.abort();
        };
        var timer = setTimeout(abort, timeoutMs);
        var finish = function(status, text) {
          clearTimeout(timer);
          var bodies = Module.tremorHttpBodies || (Module.tremorHttpBodies = {});
          bodies[id] = text;
          _tremor_http_answer(id, status, lengthBytesUTF8(text));
        };
        var read = function(r) {
          return r.text().then(function(text) { return [ r.status, text ]; });
        };
        fetch(UTF8ToString(url), init)
            .then(read)
            .then(
                function(a) { finish(a[0], a[1]); }, function() { finish(0, ""); });
      });

// Copies the text of answer `id` into `out` (`size` bytes with the final NUL) and forgets it.
EM_JS(void, takeAnswerBody, (int id, char* out, int size), {
  var bodies = Module.tremorHttpBodies;
  if (out) stringToUTF8(bodies[id], out, size);
  delete bodies[id];
});

class WebHttpTransport;

// The transports waiting for an answer, by the identifier of their request in flight.
std::unordered_map<int, WebHttpTransport*>& inFlight() {
  static std::unordered_map<int, WebHttpTransport*> transports;
  return transports;
}

class WebHttpTransport : public HttpTransport {
 public:
  explicit WebHttpTransport(std::string url) : url_(std::move(url)) {
    while (!url_.empty() && url_.back() == '/') url_.pop_back();
  }
  ~WebHttpTransport() override {
    if (current_) inFlight().erase(current_);
  }
  WebHttpTransport(const WebHttpTransport&) = delete;
  WebHttpTransport& operator=(const WebHttpTransport&) = delete;

  void send(HttpRequest request, Done done) override {
    waiting_.push_back({std::move(request), std::move(done), {}});
    if (!current_) startNext();
  }

  void deliver(bool) override {
    std::deque<Exchange> arrived;
    arrived.swap(answered_);
    for (Exchange& e : arrived) e.done(std::move(e.answer));
  }

  void answer(int status, std::string body) {
    current_ = 0;
    Exchange e = std::move(waiting_.front());
    waiting_.pop_front();
    e.answer = {status, std::move(body)};
    answered_.push_back(std::move(e));
    if (!waiting_.empty()) startNext();
  }

 private:
  struct Exchange {
    HttpRequest request;
    Done done;
    HttpAnswer answer;
  };

  void startNext() {
    static int lastId = 0;
    current_ = ++lastId;
    inFlight()[current_] = this;
    const HttpRequest& r = waiting_.front().request;
    startFetch(current_, (url_ + r.path).c_str(), static_cast<int>(r.method), r.token.c_str(), r.body.c_str(),
               (kConnectSeconds + kWriteSeconds + kReadSeconds) * 1000);
  }

  std::string url_;
  std::deque<Exchange> waiting_;  // the front one is in flight while current_ is set
  std::deque<Exchange> answered_;
  int current_ = 0;
};

}  // namespace

std::unique_ptr<HttpTransport> makeHttpTransport(const std::string& url) {
  return std::make_unique<WebHttpTransport>(url);
}

bool transportCanWait() {
  return false;
}

}  // namespace services

extern "C" {

// The end of the fetch `id`: its status (0 for no answer) and the length of its text in UTF-8.
EMSCRIPTEN_KEEPALIVE void tremor_http_answer(int id, int status, int bytes) {
  auto& transports = services::inFlight();
  const auto it = transports.find(id);
  if (it == transports.end()) {
    services::takeAnswerBody(id, nullptr, 0);  // its transport is gone
    return;
  }
  services::WebHttpTransport* transport = it->second;
  transports.erase(it);
  std::string body(static_cast<size_t>(bytes), '\0');
  services::takeAnswerBody(id, body.data(), bytes + 1);
  transport->answer(status, std::move(body));
}

}  // extern "C"
