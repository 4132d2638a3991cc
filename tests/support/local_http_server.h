// A tiny HTTP server on 127.0.0.1 for tests of web pages: each connection on a thread of its
// own (a browser opens several at once and may leave one idle), fixed answers by path. It never
// talks to any other address and stops with the object.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

struct HttpAnswer {
  std::string contentType = "text/html";
  std::string body = {};
  int delayMs = 0;  // wait before answering (a stop ends the wait); -1 waits until the stop
  std::string location = {};  // set: a redirection there
};

class LocalHttpServer {
 public:
  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // False when no port could be had.
  bool ok() const { return listener_ >= 0; }
  void Set(const std::string& path, HttpAnswer answer);
  // "http://127.0.0.1:<port><path>"
  std::string Url(const std::string& path) const;
  int Requests() const { return requests_; }
  // The requests for path so far.
  int Requests(const std::string& path) const;

 private:
  void Run();
  void Serve(int connection);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  mutable std::mutex lock_;
  std::map<std::string, HttpAnswer> answers_;
  std::map<std::string, int> requested_;
  std::thread thread_;
  std::vector<std::thread> connections_;  // joined at the stop
};

}  // namespace test_support
