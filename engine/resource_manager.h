// The engine's registry of named resources: raw data, textures, animations, sound effects and
// streams. "resource.xml" describes them; textures and animations are built ahead of use (all at
// once with progress messages, or one per idle turn), the other kinds on their first lookup.
// Every call comes from the UI thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/types.h"

class Animation;
class AnimPlayer;
class XmlParser;

enum ResourceType : int {
  RES_UNKNOWN = 0,    // raw file data
  RES_TEXTURE = 1,    // HTEXTURE
  RES_ANIMATION = 2,  // Animation*
  RES_EFFECT = 3,     // effect handle
  RES_STREAM = 4,     // stream handle
};
inline constexpr int kResourceTypeCount = 5;

// wParam of the messages LoadAll posts to its notify window.
inline constexpr platform::WPARAM RESLOAD_START = 0;
inline constexpr platform::WPARAM RESLOAD_PROGRESS = 1;  // lParam: total (low word), built so far (high word)
inline constexpr platform::WPARAM RESLOAD_DONE = 2;
inline constexpr platform::WPARAM RESLOAD_FAILED = 3;

// The skin lists 174 packs and resources, and its longest animation has 55 frames. Every entry
// and every frame costs memory, and every texture entry an image of its own, however small the
// file: a description that lists more than kMaxDescriptionEntries, or an animation of more than
// kMaxAnimationFrames frames, is refused whole.
inline constexpr std::size_t kMaxDescriptionEntries = 1024;
inline constexpr std::uint32_t kMaxAnimationFrames = 1024;

inline constexpr std::size_t kResourceNameSize = 260;
inline constexpr char kDefaultNameSpace[] = "PUBLIC";
// The file name of an entry whose bytes came from memory.
inline constexpr char kMemoryResource[] = "[MEMORYRESOURCE]";

// "unknown", "texture", "animation", "effect", "stream", or "invalid".
const char* ResourceTypeName(int type);
// A name holding a point is copied unchanged, any other gets "PUBLIC." in front. 0 for a null
// output, a null or empty name, or a result that does not fit outSize (out is then emptied).
int QualifyResourceName(char* out, std::size_t outSize, const char* name);
// A non-empty name without backslash, slash and point.
bool IsValidResourceName(const char* name);
// Equal when only the case of ASCII letters differs, as names and element names are compared.
bool NamesEqualNoCase(const char* a, const char* b);

class ResourceEntry {
 public:
  // Null when the file name does not fit kResourceNameSize or memory runs out.
  static std::unique_ptr<ResourceEntry> Create(const char* fileName);

  // data null: load from the entry's file. data with size 0: a file name that replaces the
  // entry's. data with size > 0: the resource's bytes, which stay the caller's. 1 when the
  // entry now holds its object.
  int Load(ResourceType type, const char* fullName, const void* data, std::uint32_t size);
  // Frees the object as its type says and forgets it.
  void ReleaseObject(ResourceType type);

  const char* filename() const { return filename_; }
  std::uintptr_t object() const { return object_; }

 private:
  ResourceEntry() = default;
  bool SetFileName(const char* fileName);

  char filename_[kResourceNameSize] = {};
  std::uintptr_t object_ = 0;
};

class ResourceManager {
 public:
  // The singleton, made and initialised on the first call; null when that fails.
  static ResourceManager* Instance();
  // Releases every resource and deletes the singleton.
  static void Destroy();

  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  int Init();
  // The entry of that name (qualified when it has no point), loaded now when it holds no
  // object yet; pending entries are not found. Null when none or its load fails.
  ResourceEntry* GetEntry(ResourceType type, const char* name);
  // Takes the entry on success (1); on 0 it stays the caller's.
  int Add(ResourceType type, const char* fullName, ResourceEntry* entry, int immediate);
  int Exists(ResourceType type, const char* fullName) const;
  // Builds every pending texture, then every pending animation, posting RESLOAD_* messages to
  // window (when it is not null and message is above WM_USER). 1 when all were built.
  int LoadAll(platform::HWND window, platform::UINT message);
  // Builds the first pending texture, else the first pending animation: the number still
  // pending, 0 when nothing was pending, -1 when the build failed (that kind is dropped).
  int LoadNext();
  std::uint32_t GetPendingCount() const;
  int ReleaseAll();

  // size > 0: nameOrData is the document in memory and its file names are used unchanged;
  // size 0: a file name read from disk, whose folder prefixes the file names it lists.
  int LoadResourceXml(const void* nameOrData, std::uint32_t size, const char* password, int immediate);

  // The two animation forms. XML: size > 0 is the text in memory, size 0 a file name.
  Animation* LoadAnimationXml(const char* resName, const char* data, std::uint32_t size);
  Animation* LoadAnimationData(const char* resName, const void* data, std::uint32_t size);
  // The packed form when the bytes begin with its magic, else XML; empty bytes are refused.
  Animation* LoadAnimationBytes(const char* resName, const void* data, std::uint32_t size);

  // Fills a player with the frames first .. first + count - 1 of an animation (count 0: all).
  int BuildAnimPlayer(AnimPlayer* player, const char* animationName, std::uint32_t first, std::uint32_t count);
  // One frame cut from a texture; w or h of 0 takes the texture's own.
  int BuildTexturePlayer(AnimPlayer* player, const char* textureName, int x, int y, int w, int h, int offsetX,
                         int offsetY, std::uint8_t alpha);

 private:
  using EntryMap = std::map<std::string, std::unique_ptr<ResourceEntry>>;
  struct LastHit {
    char name[kResourceNameSize] = {};
    ResourceEntry* entry = nullptr;
  };

  ResourceManager() = default;
  ~ResourceManager();

  static bool IsValidType(ResourceType type) { return type >= 0 && type < kResourceTypeCount; }
  EntryMap* PendingMap(ResourceType type);
  void Post(platform::HWND window, platform::UINT message, platform::WPARAM what, platform::LPARAM detail) const;
  // Moves a built pending entry into the type's map.
  void Settle(ResourceType type, const std::string& name, std::unique_ptr<ResourceEntry> entry);
  bool BuildPending(ResourceType type, platform::HWND window, platform::UINT message, unsigned total,
                    unsigned& built);
  static void Drop(ResourceType type, EntryMap& map);
  bool ReadGroup(XmlParser& parser, std::uintptr_t group, const std::string& prefix, const char* password,
                 int immediate);
  bool ReadEntries(XmlParser& parser, std::uintptr_t group, ResourceType type, const char* element,
                   const char* nameSpace, const std::string& prefix, int immediate);

  EntryMap pendingTextures_;
  EntryMap pendingAnimations_;
  EntryMap maps_[kResourceTypeCount];
  LastHit lastHit_[kResourceTypeCount];
  XmlParser* parser_ = nullptr;
};

// The singleton's LoadResourceXml and LoadAll.
int LoadResourceXml(const void* nameOrData, std::uint32_t size, const char* password, int immediate);
int LoadAllResources(platform::HWND window, platform::UINT message);
// The entry's object: a handle for textures, effects and streams, a pointer for raw data and
// animations; 0 when there is none.
std::uintptr_t GetResource(ResourceType type, const char* name);
Animation* GetAnimation(const char* name);
