/*
 * Serves a fixed page and its picture from memory through a LoopbackHttpServer, which already runs
 * when the constructor registers the two answers. The page refers to the picture by a relative
 * name, so both paths must stay in the same folder.
 */
#include "tools/room_server/ad_page_server.h"

#include <string_view>

namespace {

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

}  // namespace

AdPageServer::AdPageServer() {
  // The charset repeats the page's own meta tag. Delay and location keep their defaults, so the
  // answer is an immediate 200.
  server_.Set("/ad.html", {"text/html; charset=gbk", std::string(kPage)});
  server_.Set("/ad.svg", {"image/svg+xml", std::string(kPicture)});
}

// Meaningful only when ok() is true; otherwise the port in it is 0.
std::string AdPageServer::PageUrl() const { return server_.Url("/ad.html"); }
