/*
 * Turns the skin's tables into finished files in memory, then writes them out in a separate step.
 * Each image is painted, encoded and described by its own asynchronous task; the results are
 * collected in table order, because the resource description pairs them with the image table by
 * index. Sounds, the description, the splash and the text files follow on the calling thread.
 * BuildProgramData gathers it all into ProgramData, which WriteProgramFolder stores as one pack
 * plus loose files.
 */
#include "tools/skin_maker/skin_set.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>

#include "tools/pack_maker/pack_writer.h"
#include "tools/skin_maker/animation_file.h"
#include "tools/skin_maker/art.h"
#include "tools/skin_maker/data_files.h"
#include "tools/skin_maker/skin_manifest.h"

namespace skin {
namespace {

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string Folder(const SkinImage& image) {
  return std::string("skin/") + (std::string(image.nameSpace) == "frame" ? "frame/" : "game/");
}

// The texture name as animations refer to it: qualified outside the default name space.
std::string TextureRef(const SkinImage& image) {
  return std::string(image.nameSpace) == "PUBLIC" ? image.name : std::string(image.nameSpace) + "." + image.name;
}

// Each frame is painted in a raster of its own, so a painter works from (0, 0) and cannot spill
// into the neighbouring frame; Paste then copies without blending and keeps the alpha. Four frames
// 60 wide give a strip of 240, with frame 2 at x = 120.
Raster PaintStrip(const SkinImage& image) {
  Raster strip(image.frameWidth * image.frames, image.frameHeight);
  for (int i = 0; i < image.frames; ++i) {
    Raster frame(image.frameWidth, image.frameHeight);
    image.paint(frame, i);
    strip.Paste(frame, i * image.frameWidth, 0);
  }
  return strip;
}

struct ImageFiles {
  OutputFile texture;
  OutputFile animation;  // empty name for a texture only
};

ImageFiles MakeImage(const SkinImage& image) {
  const Raster strip = PaintStrip(image);
  ImageFiles files;
  const bool zgf = image.file == ImageFile::kZgf;
  files.texture = {Folder(image) + image.name + (zgf ? ".zgf" : ".png"), zgf ? EncodeZgf(strip) : EncodePng(strip)};
  // The encoders report failure as empty data. The exception is kept in the task's future and
  // comes out of get() in BuildProgramData.
  if (files.texture.data.empty()) throw std::runtime_error(std::string("cannot encode ") + image.name);
  if (image.animation == AnimForm::kTextureOnly) return files;
  AnimationSpec animation = StripAnimation(TextureRef(image), image.frameWidth, image.frameHeight, image.frames);
  animation.width = image.frameWidth;
  animation.height = image.frameHeight;
  for (FrameSpec& f : animation.frames) f.wait = image.wait;
  // Index 2 exists only from three frames on; a shorter animation goes without its press effect.
  if (image.pressEffect != nullptr && animation.frames.size() > 2) animation.frames[2].effect = image.pressEffect;
  if (image.animation == AnimForm::kPacked) {
    files.animation = {Folder(image) + image.name + ".ani", AnimationPacked(animation)};
  } else {
    files.animation = {Folder(image) + image.name + ".xml", ToBytes(AnimationXml(animation))};
  }
  return files;
}

// For the filename attributes only: the pack entries keep '/', so "skin/game/a.png" is listed as
// "skin\game\a.png".
std::string PackPath(const std::string& name) {
  std::string path = name;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// The names go in unescaped, so they must hold no quotes, ampersands or angle brackets.
std::string Element(const char* element, const std::string& file, const std::string& name) {
  return std::string("    <") + element + " filename=\"" + PackPath(file) + "\" resname=\"" + name + "\"/>\n";
}

// The files must run parallel to SkinImages(): files[i] belongs to images[i].
std::string ResourceGroup(const char* nameSpace, const std::vector<ImageFiles>& files, bool withSounds) {
  std::string xml = std::string("<resources name=\"") + nameSpace + "\">\n";
  const std::vector<SkinImage>& images = SkinImages();
  for (std::size_t i = 0; i < images.size(); ++i) {
    if (std::string(images[i].nameSpace) == nameSpace) xml += Element("texture", files[i].texture.name, images[i].name);
  }
  for (std::size_t i = 0; i < images.size(); ++i) {
    if (std::string(images[i].nameSpace) == nameSpace && !files[i].animation.name.empty()) {
      xml += Element("animation", files[i].animation.name, images[i].name);
    }
  }
  if (withSounds) {
    for (const SkinSound& sound : SkinSounds()) xml += Element("effect", "sound/" + sound.name + ".wav", sound.name);
  }
  return xml + "</resources>\n";
}

bool WriteFile(const std::filesystem::path& path, const Bytes& data, std::string& error) {
  std::error_code code;
  std::filesystem::create_directories(path.parent_path(), code);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // Closing flushes what is still buffered, so the check after it also catches a late write error
  // such as a full disk. A folder that could not be created shows up there too, because the file
  // then fails to open.
  out.close();
  if (!out) error = "cannot write " + path.string() + ": " + std::strerror(errno);
  return static_cast<bool>(out);
}

}  // namespace

ProgramData BuildProgramData() {
  const std::vector<SkinImage>& images = SkinImages();
  std::vector<std::future<ImageFiles>> pending;
  // std::async would copy its argument; std::cref lets the task read the table's own entry.
  for (const SkinImage& image : images) pending.push_back(std::async(std::launch::async, MakeImage, std::cref(image)));
  std::vector<ImageFiles> files;
  // Taking the results in starting order keeps files[i] matched to images[i], whichever task
  // finishes first.
  for (auto& f : pending) files.push_back(f.get());

  ProgramData data;
  for (const ImageFiles& f : files) {
    data.packEntries.push_back(f.texture);
    if (!f.animation.name.empty()) data.packEntries.push_back(f.animation);
  }
  for (const SkinSound& sound : SkinSounds()) {
    data.packEntries.push_back({"sound/" + sound.name + ".wav", EncodeWav(Synthesize(sound.notes), kSoundRate)});
  }
  const std::string xml = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n" + ResourceGroup("PUBLIC", files, true) +
                          ResourceGroup("frame", files, false);
  data.packEntries.push_back({kResourceXmlName, ToBytes(xml)});

  Raster splash(kSplashWidth, kSplashHeight);
  art::Splash(splash, 0);
  data.folderFiles = {
      {kResourceXmlName, ToBytes(xml)},
      {"Config.ini", ToBytes(ConfigIni())},
      {"GameLevel.xml", ToBytes(GameLevelXml())},
      {"Emote.xml", ToBytes(EmoteXml())},
      {"Data/minganci.txt", ToBytes(SensitiveWords())},
      {"ChatView.html", ToBytes(ChatViewHtml())},
      {kSplashName, EncodeBmp24(splash)},
  };
  // 24 frames at 12 per second make each movie two seconds long.
  for (int phrase = 0; phrase < kPhrasesPerSet; ++phrase) {
    std::string movie = PhraseMovieName(phrase);
    // OutputFile names use '/'; where a backslash is no separator it would become part of the file
    // name.
    for (char& c : movie) {
      if (c == '\\') c = '/';
    }
    data.folderFiles.push_back({movie, EncodeEmptySwf(200, 200, 12, 24)});
  }
  return data;
}

// Stops at the first failure and leaves what is already written in place, so false can mean a
// partly filled folder.
bool WriteProgramFolder(const ProgramData& data, const std::string& folder, const std::string& password,
                        std::string& error) {
  const std::filesystem::path root(folder);
  pack_maker::PackWriter pack(password);
  for (const OutputFile& entry : data.packEntries) {
    if (!pack.Add(entry.name, entry.data)) {
      error = "cannot pack " + entry.name;
      return false;
    }
  }
  std::error_code code;
  std::filesystem::create_directories(root, code);
  // A folder that already exists sets no error.
  if (code) {
    error = "cannot make the folder " + folder + ": " + code.message();
    return false;
  }
  if (!pack.WriteTo((root / kPackName).string())) {
    error = "cannot write " + (root / kPackName).string() + ": " + std::strerror(errno);
    return false;
  }
  for (const OutputFile& file : data.folderFiles) {
    if (!WriteFile(root / file.name, file.data, error)) return false;
  }
  return true;
}

}  // namespace skin
