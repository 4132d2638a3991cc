// The local room server's own advertisement page: a small page with a picture, served over
// HTTP on 127.0.0.1 only, so that the client's advertisement view shows a real page when it
// plays against the local server. It answers the two paths it knows and nothing else.
#pragma once
#include <atomic>
#include <string>
#include <thread>
#include <vector>

class AdPageServer {
 public:
  AdPageServer();
  // Stops listening and waits for the connections under way.
  ~AdPageServer();
  AdPageServer(const AdPageServer&) = delete;
  AdPageServer& operator=(const AdPageServer&) = delete;

  // False when no port could be had.
  bool ok() const { return listener_ >= 0; }
  // The page's address, "http://127.0.0.1:<port>/ad.html".
  std::string PageUrl() const;

 private:
  void Run();
  void Serve(int connection) const;

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<std::thread> connections_;  // joined at the stop
};
