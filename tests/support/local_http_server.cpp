#include "tests/support/local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace test_support {
namespace {

constexpr int kPollMs = 20;
constexpr std::size_t kMaxRequestBytes = 16384;

// Polling in slices of 20 ms bounds how long a stop goes unnoticed. False means a stop or a poll
// error.
bool WaitReadable(int fd, const std::atomic<bool>& stop) {
  while (!stop) {
    pollfd p{fd, POLLIN, 0};
    int n = poll(&p, 1, kPollMs);
    if (n > 0) return true;
    if (n < 0) return false;
  }
  return false;
}

void SendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // A client that hung up gives an error here; without MSG_NOSIGNAL it would raise SIGPIPE and
    // could end the test program.
    ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

}  // namespace

LocalHttpServer::LocalHttpServer() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The zeroed port lets the system choose a free one, which getsockname reads back for Url.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(addr);
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      listen(listener_, 8) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { Run(); });
}

LocalHttpServer::~LocalHttpServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  for (std::thread& t : connections_) t.join();
  if (listener_ >= 0) close(listener_);
}

void LocalHttpServer::Set(const std::string& path, HttpAnswer answer) {
  std::lock_guard<std::mutex> guard(lock_);
  answers_[path] = std::move(answer);
}

int LocalHttpServer::Requests(const std::string& path) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = requested_.find(path);
  return it != requested_.end() ? it->second : 0;
}

std::string LocalHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LocalHttpServer::Run() {
  while (WaitReadable(listener_, stop_)) {
    int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    connections_.emplace_back([this, connection] {
      Serve(connection);
      close(connection);
    });
  }
}

void LocalHttpServer::Serve(int connection) {
  std::string request;
  char buffer[2048];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes) {
    if (!WaitReadable(connection, stop_)) return;
    ssize_t n = recv(connection, buffer, sizeof(buffer), 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  ++requests_;
  std::size_t start = request.find(' ') + 1;
  std::string path = request.substr(start, request.find(' ', start) - start);
  HttpAnswer answer;
  bool found = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    ++requested_[path];
    auto it = answers_.find(path);
    found = it != answers_.end();
    if (found) answer = it->second;
  }
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer.delayMs);
  while (!stop_ && (answer.delayMs < 0 || std::chrono::steady_clock::now() < until)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::string head = !found ? "HTTP/1.1 404 Not Found\r\n"
                     : answer.location.empty() ? "HTTP/1.1 200 OK\r\n"
                                               : "HTTP/1.1 302 Found\r\nLocation: " + answer.location + "\r\n";
  head += "Content-Type: " + answer.contentType + "\r\nContent-Length: " + std::to_string(answer.body.size()) +
          "\r\nConnection: close\r\n\r\n";
  SendAll(connection, head + answer.body);
}

}  // namespace test_support
