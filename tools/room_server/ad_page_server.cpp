#include "tools/room_server/ad_page_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string_view>

namespace {

constexpr int kPollMs = 50;
// A browser may open a connection and send nothing on it: it is closed after this.
constexpr auto kIdleLimit = std::chrono::seconds(10);
constexpr std::size_t kMaxRequestBytes = 8192;

// The page is GBK, as every text the program's sources hold; the picture is a drawing.
constexpr std::string_view kPage =
    "<!DOCTYPE html><html><head><meta charset=\"gbk\"><title>本地房间</title><style>"
    "html,body{margin:0;height:100%;overflow:hidden}"
    "body{background:linear-gradient(#7a1010,#c62828);color:#fff3c4;font:bold 16px sans-serif;"
    "display:flex;flex-direction:column;align-items:center;justify-content:center}"
    "img{width:72px;height:72px}</style></head><body>"
    "<img src=\"ad.svg\" alt=\"\"><div id=\"line\">本地房间 · 梭哈</div>"
    "<script>document.getElementById('line').style.letterSpacing = '2px';</script>"
    "</body></html>";

constexpr std::string_view kPicture =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 72 72\">"
    "<rect x=\"14\" y=\"4\" width=\"44\" height=\"64\" rx=\"6\" fill=\"#ffffff\" stroke=\"#1b1b1b\" stroke-width=\"2\"/>"
    "<path d=\"M36 16 C30 26 20 30 20 40 C20 47 28 50 34 45 L30 56 L42 56 L38 45 C44 50 52 47 52 40 "
    "C52 30 42 26 36 16 Z\" fill=\"#1b1b1b\"/>"
    "<circle cx=\"58\" cy=\"58\" r=\"12\" fill=\"#f2b01e\" stroke=\"#7a4a00\" stroke-width=\"3\"/></svg>";

bool WaitReadable(int fd, const std::atomic<bool>& stop, std::chrono::steady_clock::time_point until) {
  while (!stop && std::chrono::steady_clock::now() < until) {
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
    ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

std::string Answer(std::string_view path) {
  std::string_view type;
  std::string_view body;
  if (path == "/ad.html") {
    type = "text/html; charset=gbk";
    body = kPage;
  } else if (path == "/ad.svg") {
    type = "image/svg+xml";
    body = kPicture;
  }
  std::string head = body.empty() ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n";
  head += "Content-Type: " + std::string(type.empty() ? "text/plain" : type) +
          "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  return head + std::string(body);
}

}  // namespace

AdPageServer::AdPageServer() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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

AdPageServer::~AdPageServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  for (std::thread& t : connections_) t.join();
  if (listener_ >= 0) close(listener_);
}

std::string AdPageServer::PageUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/ad.html"; }

void AdPageServer::Run() {
  while (!stop_) {
    if (!WaitReadable(listener_, stop_, std::chrono::steady_clock::time_point::max())) continue;
    int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    connections_.emplace_back([this, connection] {
      Serve(connection);
      close(connection);
    });
  }
}

void AdPageServer::Serve(int connection) const {
  const auto until = std::chrono::steady_clock::now() + kIdleLimit;
  std::string request;
  char buffer[2048];
  while (request.find("\r\n\r\n") == std::string::npos) {
    if (request.size() > kMaxRequestBytes || !WaitReadable(connection, stop_, until)) return;
    ssize_t n = recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<std::size_t>(n));
  }
  // "GET /path HTTP/1.1": only GET of a known path is answered with content.
  std::size_t start = request.find(' ');
  std::size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
  bool get = request.compare(0, 4, "GET ") == 0 && end != std::string::npos;
  SendAll(connection, Answer(get ? std::string_view(request).substr(start + 1, end - start - 1) : ""));
}
