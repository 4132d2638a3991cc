// The local room server's own advertisement page: a small page with a picture, served over
// HTTP on 127.0.0.1 only, so that the client's advertisement view shows a real page when it
// plays against the local server. It answers the two paths it knows and nothing else.
#pragma once
#include <string>

#include "tools/loopback_http/loopback_http_server.h"

class AdPageServer {
 public:
  AdPageServer();

  // False when no port could be had.
  bool ok() const { return server_.ok(); }
  // The page's address, "http://127.0.0.1:<port>/ad.html".
  std::string PageUrl() const;

 private:
  loopback_http::LoopbackHttpServer server_;
};
