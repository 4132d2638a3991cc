/*
 * Accepts connections on one thread and answers each on a thread of its own, one request per
 * connection. The constructor binds the socket and starts Run, which hands each accepted
 * connection to Serve; Serve reads the head, counts the request, looks up the answer, waits out
 * its delay and sends it. Answers and per-path counts are shared with the callers' threads under
 * lock_, and the waiting loops poll stop_ so that the destructor can end them.
 */
#include "tools/loopback_http/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace loopback_http {
namespace {

constexpr int kPollMs = 20;
// A browser may open a connection and send nothing on it: it is closed after this.
constexpr auto kIdleLimit = std::chrono::seconds(10);
constexpr std::size_t kMaxRequestBytes = 16384;

using Clock = std::chrono::steady_clock;

// Polls in slices of kPollMs, so a stop is noticed within about 20 ms however far off the deadline
// is. True also covers a hang-up or socket error, which the recv or accept4 that follows then
// reports.
bool WaitReadable(int fd, const std::atomic<bool>& stop, Clock::time_point until) {
  while (!stop && Clock::now() < until) {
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
    // With MSG_NOSIGNAL a peer that has gone gives an error return instead of SIGPIPE, whose
    // default action ends the process.
    ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// The request's head, up to its blank line; false when it does not come in time or in size.
bool ReadHead(int fd, const std::atomic<bool>& stop, std::string* head) {
  // One deadline covers the whole head, so bytes that trickle in do not extend it.
  const auto until = Clock::now() + kIdleLimit;
  char buffer[2048];
  while (head->find("\r\n\r\n") == std::string::npos) {
    // The size is tested before each read: at exactly 16384 bytes one more recv may still bring
    // the head to 18432.
    if (head->size() > kMaxRequestBytes || !WaitReadable(fd, stop, until)) return false;
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    head->append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// "GET /path HTTP/1.1" gives "/path"; any other method or form, the empty path.
std::string GetPath(const std::string& head) {
  if (head.compare(0, 4, "GET ") != 0) return {};
  // For "GET /ad.html HTTP/1.1" the space is found at 12, so 8 characters from 4 give "/ad.html".
  // A query string stays part of the path.
  const std::size_t end = head.find(' ', 4);
  return end == std::string::npos ? std::string() : head.substr(4, end - 4);
}

std::string Response(bool found, const HttpAnswer& answer) {
  std::string head = !found ? "HTTP/1.1 404 Not Found\r\n"
                     : answer.location.empty() ? "HTTP/1.1 200 OK\r\n"
                                               : "HTTP/1.1 302 Found\r\nLocation: " + answer.location + "\r\n";
  head += "Content-Type: " + answer.contentType + "\r\nContent-Length: " + std::to_string(answer.body.size()) +
          "\r\nConnection: close\r\n\r\n";
  return head + answer.body;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port was left 0, so the system picks a free one and getsockname reads it back into addr.
  socklen_t size = sizeof addr;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size) != 0) {
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
    return;
  }
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { Run(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  // The order matters: Run is the only other user of connections_, so it is joined before the list
  // is walked, and the listener is closed once nobody polls it.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  for (Connection& c : connections_) c.thread.join();
  if (listener_ >= 0) close(listener_);
}

void LoopbackHttpServer::Set(const std::string& path, HttpAnswer answer) {
  std::lock_guard<std::mutex> guard(lock_);
  answers_[path] = std::move(answer);
}

int LoopbackHttpServer::Requests(const std::string& path) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = requested_.find(path);
  return it != requested_.end() ? it->second : 0;
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackHttpServer::Run() {
  while (!stop_) {
    if (!WaitReadable(listener_, stop_, Clock::time_point::max())) continue;
    int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    // A server that runs for hours keeps only the threads of connections still open.
    JoinFinished();
    // The flag is shared because the Connection holding it may move within the vector while the
    // thread still has to set it.
    auto done = std::make_shared<std::atomic<bool>>(false);
    connections_.push_back({std::thread([this, connection, done] {
                              Serve(connection);
                              close(connection);
                              *done = true;
                            }),
                            done});
  }
}

void LoopbackHttpServer::JoinFinished() {
  std::erase_if(connections_, [](Connection& c) {
    if (!*c.done) return false;
    c.thread.join();
    return true;
  });
}

void LoopbackHttpServer::Serve(int connection) {
  std::string head;
  if (!ReadHead(connection, stop_, &head)) return;
  ++requests_;
  const std::string path = GetPath(head);
  HttpAnswer answer;
  bool found = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    ++requested_[path];
    auto it = answers_.find(path);
    found = it != answers_.end();
    // Copied under the lock, so that the delay and the send run without it and a later Set cannot
    // change this answer.
    if (found) answer = it->second;
  }
  auto until = Clock::now() + std::chrono::milliseconds(answer.delayMs);
  // A delay of 0 skips the loop and a negative one ends only with the stop; the response is sent
  // in either case.
  while (!stop_ && (answer.delayMs < 0 || Clock::now() < until)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  SendAll(connection, Response(found, answer));
}

}  // namespace loopback_http
