/*
 * Shows that tree frames leave a child web view on screen: a probe fills the whole root with red
 * and asks for another redraw each frame, while a white page sits over part of it. After five
 * frames the window's own pixels are read back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/painter.h"
#include "platform/html/html_view.h"
#include "platform/window/window_present.h"
#include "tests/ui/ui_root_test_support.h"

namespace uiroottest {
namespace {

constexpr ARGB kTree = 0xFFC01010;

class SilentListener : public HtmlViewListener {
 public:
  bool OnBeforeNavigate(const char*) override { return false; }
};

using RootWebViewTest = RootFixture;

TEST_F(RootWebViewTest, AWebViewStaysOverTheTreeWhenTheTreeIsRedrawnBeneathIt) {
  Probe* panel = Add("panel", 0, 0, 300, 200);
  panel->onDraw = [panel] {
    panel->GetPainter()->FillRect(nullptr, 0, 0, 300, 200, kTree);
    panel->Invalidate(nullptr, nullptr, false);  // the whole tree again every frame
  };
  SilentListener listener;
  std::unique_ptr<HtmlView> view = HtmlView::Create(hwnd, &listener);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->Move(100, 50, 80, 60));
  view->SetScrollBars(false);
  ASSERT_TRUE(view->Write("<html><body style=\"background:#ffffff\">page</body></html>"));
  view->Close();
  view->Paint();

  EXPECT_EQ(RunFrames(panel, 5), 1);

  std::vector<std::uint32_t> pixels;
  int w = 0;
  int h = 0;
  ASSERT_TRUE(ReadWindowPixels(hwnd, &pixels, &w, &h));
  ASSERT_EQ(w, 300);
  EXPECT_EQ(pixels[10 * 300 + 10] | 0xFF000000u, kTree);
  // The view covers x 100 to 179 and y 50 to 109, so (175, 108) is near its lower right corner.
  // The OR ignores alpha.
  EXPECT_EQ(pixels[108 * 300 + 175] | 0xFF000000u, 0xFFFFFFFFu) << "the page's corner, not the tree";
}

}  // namespace
}  // namespace uiroottest
