// Skin images for the room frame's member controls in tests: each named animation is a row of
// equal frames cut from a sheet of its own, loaded into the resource manager of a work folder.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/engine/resource_test_support.h"
#include "tests/support/bmp_file.h"

namespace member_skin {

struct Image {
  std::string name;  // the resource's full name, its name space first: "frame.emoteupbutton"
  int width;         // of one frame
  int height;
  int frames;
};

class SkinTest : public resource_test::ResourceTest {
 protected:
  // Writes and loads every image; a failure is fatal for the test.
  void LoadSkin(const std::vector<Image>& images) {
    std::map<std::string, std::string> spaces;  // name space -> its entries
    for (std::size_t i = 0; i < images.size(); ++i) {
      const Image& image = images[i];
      const std::string sheet = "sheet" + std::to_string(i);
      work_.Write(sheet + ".bmp", test_support::SolidBmp(image.width * image.frames, image.height, 0x40, 0x80,
                                                         static_cast<std::uint8_t>(i)));
      const std::size_t dot = image.name.find('.');
      ASSERT_NE(dot, std::string::npos) << image.name;
      const std::string space = image.name.substr(0, dot);
      std::string frames;
      for (int f = 0; f < image.frames; ++f) {
        frames += "<aniframe texture=\"" + space + "." + sheet + "\" bounds=\"" + std::to_string(f * image.width) + ",0," +
                  std::to_string(image.width) + "," + std::to_string(image.height) + "\"/>";
      }
      work_.Write(sheet + ".xml", "<animation size=\"" + std::to_string(image.width) + "," +
                                      std::to_string(image.height) + "\">" + frames + "</animation>");
      std::string& list = spaces[space];
      list += "<texture filename=\"" + sheet + ".bmp\" resname=\"" + sheet + "\"/>";
      list += "<animation filename=\"" + sheet + ".xml\" resname=\"" + image.name.substr(dot + 1) + "\"/>";
    }
    for (const auto& [space, list] : spaces) {
      ASSERT_EQ(LoadXml("<resources name=\"" + space + "\">" + list + "</resources>"), 1);
    }
    ASSERT_EQ(LoadAllResources(nullptr, 0), 1) << log_.Text();
  }
};

}  // namespace member_skin
