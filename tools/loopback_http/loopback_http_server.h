// A tiny HTTP server on 127.0.0.1 with fixed answers by path: each connection on a thread of
// its own (a browser opens several at once and may leave one idle). It never listens on any
// other address and stops with the object.
#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace loopback_http {

struct HttpAnswer {
  std::string contentType = "text/html";
  std::string body = {};
  int delayMs = 0;  // wait before answering (a stop ends the wait); -1 waits until the stop
  std::string location = {};  // set: a redirection there
};

class LoopbackHttpServer {
 public:
  LoopbackHttpServer();
  // Stops listening and waits for the connections under way.
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // False when no port could be had.
  bool ok() const { return listener_ >= 0; }
  void Set(const std::string& path, HttpAnswer answer);
  // "http://127.0.0.1:<port><path>"
  std::string Url(const std::string& path) const;
  int Requests() const { return requests_; }
  // The requests for path so far.
  int Requests(const std::string& path) const;

 private:
  struct Connection {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  void Run();
  void Serve(int connection);
  void JoinFinished();

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  mutable std::mutex lock_;
  std::map<std::string, HttpAnswer> answers_;
  std::map<std::string, int> requested_;
  std::thread thread_;
  std::vector<Connection> connections_;  // the accepting thread's
};

}  // namespace loopback_http
