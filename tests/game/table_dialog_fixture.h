// A small skin for the table's panels and dialogs: the "endimage" and "game_frame" pictures,
// the four-frame buttons and the two-frame check button, a root with a real font, and a
// table stand-in that records what its panels and dialogs tell it.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/xfont_handle.h"
#include "tests/engine/resource_test_support.h"
#include "tests/support/bmp_file.h"
#include "tests/ui/gui_test_support.h"

namespace table_dialogs {

using namespace guitest;

// A painter whose window font is a real one, so that texts measure.
class FontPainter : public RecordingPainter {
 public:
  HXFONT GetDefaultFont() override { return font; }
  HXFONT font = 0;
};

struct ButtonImage {
  const char* name;
  int frames, width, height;
};
inline constexpr ButtonImage kButtonImages[] = {
    {"dlgendbuttonok", 4, 60, 24},
    {"buttonok", 4, 50, 20},
    {"buttoncancel", 4, 52, 22},
    {"dlgpushbutton", 2, 16, 16},
};

class TableDialogTest : public resource_test::ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    if (HasFatalFailure()) return;
    work_.Write("endimage.bmp", test_support::SolidBmp(330, 281, 0x30, 0x60, 0x30));
    work_.Write("game_frame.bmp", test_support::SolidBmp(300, 546, 0x60, 0x30, 0x30));
    work_.Write("sheet.bmp", test_support::SolidBmp(64, 32, 0x30, 0x30, 0x60));
    std::string xml = "<resources><texture filename=\"sheet.bmp\" resname=\"sheet\"/>";
    for (const char* texture : {"endimage", "game_frame"}) {
      if (omit_ != texture)
        xml += "<texture filename=\"" + std::string(texture) + ".bmp\" resname=\"" + texture + "\"/>";
    }
    for (const ButtonImage& image : kButtonImages) {
      if (omit_ == image.name) continue;
      std::string frames;
      for (int i = 0; i < image.frames; ++i) {
        frames += "<aniframe texture=\"sheet\" bounds=\"" + std::to_string(i) + ",0," + std::to_string(image.width) +
                  "," + std::to_string(image.height) + "\"/>";
      }
      const std::string file = std::string(image.name) + ".xml";
      work_.Write(file, "<animation size=\"" + std::to_string(image.width) + "," + std::to_string(image.height) +
                            "\">" + frames + "</animation>");
      xml += "<animation filename=\"" + file + "\" resname=\"" + image.name + "\"/>";
    }
    ASSERT_EQ(LoadXml(xml + "</resources>"), 1);
    ASSERT_EQ(LoadAllResources(nullptr, 0), 1) << log_.Text();
    painter_.font = CreateXFont("宋体", 12, 0, 0);
    ASSERT_NE(painter_.font, 0u);
    root_ = std::make_unique<TestRoot>(1024, 768);
    root_->painter = &painter_;
    table_ = new RecordingControl(&log, "table", 792, 740);
    ASSERT_TRUE(root_->AddChild(table_, 0, 28));
    log.clear();
  }
  void TearDown() override {
    root_.reset();
    DestroyXFont(painter_.font);
    ResourceTest::TearDown();
  }

  // Clicks at a point relative to the window: press and release there.
  void Click(int x, int y) {
    root_->Mouse(WM_LBUTTONDOWN, x, y);
    root_->Mouse(WM_LBUTTONUP, x, y);
  }
  void ClickOn(const GUI* control) { Click(control->GetAbsX() + 2, control->GetAbsY() + 2); }
  // Presses at (x, y), moves the mouse by (dx, dy) for one frame and releases there.
  void Drag(int x, int y, int dx, int dy) {
    root_->Mouse(WM_LBUTTONDOWN, x, y);
    root_->lastMouse = {x + dx, y + dy};
    root_->UpdateTree(0.03f);
    root_->Mouse(WM_LBUTTONUP, x + dx, y + dy);
  }
  // What the table was told, in order.
  Log Notifications() const {
    Log heard;
    for (const std::string& line : log) {
      if (line.rfind("table:notify", 0) == 0) heard.push_back(line);
    }
    return heard;
  }

  // A picture or button image the skin leaves out.
  std::string omit_;
  Log log;
  FontPainter painter_;
  std::unique_ptr<TestRoot> root_;
  RecordingControl* table_ = nullptr;
};

}  // namespace table_dialogs
