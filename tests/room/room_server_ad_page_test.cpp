// The local room server's advertisement page: the page and its picture over HTTP on
// 127.0.0.1, nothing else.
#include "tools/room_server/ad_page_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/web_browser.h"

namespace {

// Sends request to the server of url and answers everything it sends back.
std::string Ask(const std::string& url, const std::string& request) {
  const std::size_t colon = url.rfind(':');
  const int port = std::stoi(url.substr(colon + 1));
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return answer;
}

TEST(AdPageServerTest, ServesItsPageAndPictureOnTheLoopbackAndNothingElse) {
  AdPageServer server;
  ASSERT_TRUE(server.ok());
  const std::string url = server.PageUrl();
  EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u);
  EXPECT_TRUE(platform::IsAcceptedWebAddress(url.c_str()));

  const std::string page = Ask(url, "GET /ad.html HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(page.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << page;
  EXPECT_NE(page.find("Content-Type: text/html; charset=gbk"), std::string::npos);
  EXPECT_NE(page.find("<img src=\"ad.svg\""), std::string::npos);
  const std::string picture = Ask(url, "GET /ad.svg HTTP/1.1\r\n\r\n");
  EXPECT_NE(picture.find("Content-Type: image/svg+xml"), std::string::npos);
  EXPECT_NE(picture.find("<svg"), std::string::npos);

  for (const char* request : {"GET /etc/passwd HTTP/1.1\r\n\r\n", "GET /../ad.html HTTP/1.1\r\n\r\n",
                              "POST /ad.html HTTP/1.1\r\n\r\n", "GET\r\n\r\n"}) {
    EXPECT_EQ(Ask(url, request).rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u) << request;
  }
}

}  // namespace
