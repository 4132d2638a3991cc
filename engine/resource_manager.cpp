/*
 * Keeps one map of entries per resource type, plus two pending maps where textures and animations
 * wait to be built. Add puts an entry into one of these; LoadAll and LoadNext take entries out of
 * the pending maps, load them and hand them to Settle, which moves them into the maps GetEntry
 * searches. An entry's object is a single word, a handle or a pointer with 0 for none, and the
 * entry does not record which: the caller passes the type each time. Destroying an entry does not
 * free its object, so ReleaseObject has to run first, with the type it was loaded as.
 */
#include "engine/resource_manager.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

#include "engine/animation.h"
#include "engine/file_data.h"
#include "engine/image/image_formats.h"
#include "engine/runtime.h"
#include "engine/sound.h"
#include "engine/texture.h"
#include "engine/xml_parser.h"
#include "platform/gbk.h"
#include "platform/window/window.h"

namespace {

ResourceManager* g_manager = nullptr;

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Textures and animations are built from the skin before the window opens: the file of one
// that fails is named, so that a start that fails says which.
void LogBuildFailure(ResourceType type, const char* fullName, const char* fileName) {
  // A null pointer for %s is undefined behaviour in printf-style formatting.
  if (fullName == nullptr) fullName = "";
  if (type == RES_TEXTURE) {
    EngineLog(LOG_INFO, "Can't create texture %s from '%s'! (missing, not an image, or more than %d pixels)",
              fullName, fileName, static_cast<int>(kMaxImagePixels));
  } else if (type == RES_ANIMATION) {
    EngineLog(LOG_INFO, "Can't create animation %s from '%s'!", fullName, fileName);
  }
}

// Checks the length before writing, so a name that does not fit leaves out as it was and an entry
// keeps its earlier file name. The terminator counts: a 260-byte buffer takes at most 259 bytes of
// name.
bool CopyName(char* out, std::size_t outSize, const char* name) {
  std::size_t length = std::strlen(name);
  if (length >= outSize) return false;
  std::memcpy(out, name, length + 1);
  return true;
}

}  // namespace

const char* ResourceTypeName(int type) {
  // Indexed by the ResourceType value, so the order here must follow the enum.
  static constexpr const char* kNames[kResourceTypeCount] = {"unknown", "texture", "animation", "effect",
                                                             "stream"};
  return type >= 0 && type < kResourceTypeCount ? kNames[type] : "invalid";
}

int QualifyResourceName(char* out, std::size_t outSize, const char* name) {
  if (out == nullptr || outSize == 0) return 0;
  // Emptied before name is read, so name must not be the same buffer as out: it would then be seen
  // as empty and refused.
  out[0] = '\0';
  if (name == nullptr || name[0] == '\0') return 0;
  int written = std::strchr(name, '.') != nullptr
                    ? std::snprintf(out, outSize, "%s", name)
                    : std::snprintf(out, outSize, "%s%c%s", kDefaultNameSpace, '.', name);
  // snprintf returns the length it needed without the terminator. "button" becomes
  // "PUBLIC.button", 13 characters, so an outSize of 13 fails and 14 succeeds.
  if (written < 0 || static_cast<std::size_t>(written) >= outSize) {
    out[0] = '\0';
    return 0;
  }
  return 1;
}

bool NamesEqualNoCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  }
  // At least one string has ended here, so the bytes match only when both have: "ab" against "abc"
  // compares the terminator with 'c' and is unequal.
  return *a == *b;
}

bool IsValidResourceName(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  // By characters: the trail byte of a double-byte character may be a backslash.
  for (const char* p = name; *p != '\0'; p = platform::gbk::NextChar(p)) {
    // A point is refused because QualifyResourceName takes any name holding one as already
    // qualified.
    if (*p == '\\' || *p == '/' || *p == '.') return false;
  }
  return true;
}

std::unique_ptr<ResourceEntry> ResourceEntry::Create(const char* fileName) {
  std::unique_ptr<ResourceEntry> entry(new (std::nothrow) ResourceEntry());
  if (!entry || fileName == nullptr || !entry->SetFileName(fileName)) return nullptr;
  return entry;
}

bool ResourceEntry::SetFileName(const char* fileName) { return CopyName(filename_, sizeof filename_, fileName); }

// An entry that already holds an object answers 1 at once and ignores data. Otherwise the object
// comes from the bytes or from the file, and object_ staying 0 is how every kind of failure shows.
int ResourceEntry::Load(ResourceType type, const char* fullName, const void* data, std::uint32_t size) {
  if (object_ != 0) return 1;
  bool inMemory = data != nullptr && size > 0;
  if (data != nullptr && size == 0 && !SetFileName(static_cast<const char*>(data))) return 0;
  // An entry once given bytes from memory has only the marker as its file name, so there is no
  // file to load it from again.
  if (!inMemory && std::strcmp(filename_, kMemoryResource) == 0) return 0;
  // Taken after the possible rename above, so a file name passed in data is the one that gets
  // loaded.
  const void* source = inMemory ? data : filename_;
  std::uint32_t sourceSize = inMemory ? size : 0;
  switch (type) {
    case RES_UNKNOWN:
      // Raw data is loaded from a file only; with bytes in memory object_ stays 0 and the call
      // returns 0.
      if (!inMemory) object_ = reinterpret_cast<std::uintptr_t>(LoadFileData(filename_, nullptr, 0));
      break;
    case RES_TEXTURE:
      object_ = CreateTexture(source, sourceSize);
      break;
    case RES_ANIMATION: {
      ResourceManager* manager = ResourceManager::Instance();
      if (manager == nullptr) break;
      if (inMemory) {
        object_ = reinterpret_cast<std::uintptr_t>(manager->LoadAnimationBytes(fullName, data, size));
      } else {
        std::uint32_t fileSize = 0;
        void* bytes = LoadFileData(filename_, &fileSize, 0);
        if (bytes == nullptr) break;
        object_ = reinterpret_cast<std::uintptr_t>(manager->LoadAnimationBytes(fullName, bytes, fileSize));
        // The file's bytes go as soon as the animation is built, whether or not that worked, so
        // the animation must not point into them.
        FreeFileData(bytes);
      }
      break;
    }
    case RES_EFFECT:
      object_ = LoadEffect(source, sourceSize);
      break;
    case RES_STREAM:
      object_ = LoadStream(source, sourceSize);
      break;
  }
  if (inMemory) {
    // Set after a failed build too, so a later load without data is refused rather than trying the
    // old file.
    SetFileName(kMemoryResource);
  } else if (object_ == 0) {
    LogBuildFailure(type, fullName, filename_);
  }
  return object_ != 0 ? 1 : 0;
}

void ResourceEntry::ReleaseObject(ResourceType type) {
  if (object_ == 0) return;
  switch (type) {
    case RES_UNKNOWN:
      FreeFileData(reinterpret_cast<void*>(object_));
      break;
    case RES_TEXTURE:
      DestroyTexture(static_cast<HTEXTURE>(object_));
      break;
    case RES_ANIMATION:
      delete reinterpret_cast<Animation*>(object_);
      break;
    case RES_EFFECT:
      FreeEffect(static_cast<HSAMPLE>(object_));
      break;
    case RES_STREAM:
      FreeStream(static_cast<HSTREAM>(object_));
      break;
  }
  object_ = 0;
}

ResourceManager* ResourceManager::Instance() {
  if (g_manager != nullptr) return g_manager;
  auto* manager = new (std::nothrow) ResourceManager();
  if (manager == nullptr) return nullptr;
  if (!manager->Init()) {
    delete manager;
    return nullptr;
  }
  // Published only once Init has succeeded; after a failure the next call starts over with a new
  // manager.
  g_manager = manager;
  return g_manager;
}

void ResourceManager::Destroy() {
  delete g_manager;
  g_manager = nullptr;
}

ResourceManager::~ResourceManager() { ReleaseAll(); }

int ResourceManager::Init() {
  if (parser_ == nullptr) parser_ = XmlParser::Create();
  return parser_ != nullptr ? 1 : 0;
}

ResourceManager::EntryMap* ResourceManager::PendingMap(ResourceType type) {
  if (type == RES_TEXTURE) return &pendingTextures_;
  if (type == RES_ANIMATION) return &pendingAnimations_;
  return nullptr;
}

// The last entry found for each type is remembered with its name, so repeated lookups skip the
// map. That shortcut returns the entry without checking its object again, which is why ReleaseAll
// clears it along with the maps.
ResourceEntry* ResourceManager::GetEntry(ResourceType type, const char* name) {
  char fullName[kResourceNameSize];
  if (!IsValidType(type) || !QualifyResourceName(fullName, sizeof fullName, name)) return nullptr;
  LastHit& last = lastHit_[type];
  if (last.entry != nullptr && NamesEqualNoCase(last.name, fullName)) return last.entry;
  auto found = maps_[type].find(fullName);
  if (found == maps_[type].end()) return nullptr;
  ResourceEntry* entry = found->second.get();
  // A failed load is not remembered: the entry stays in the map and the next lookup tries again.
  if (entry->object() == 0 && !entry->Load(type, fullName, nullptr, 0)) return nullptr;
  std::memcpy(last.name, fullName, sizeof fullName);
  last.entry = entry;
  return entry;
}

// The name is stored as given, while GetEntry looks up qualified names, so fullName must already
// hold its point to be found later.
int ResourceManager::Add(ResourceType type, const char* fullName, ResourceEntry* entry, int immediate) {
  if (entry == nullptr || fullName == nullptr) return 0;
  // This test can itself build a resource, since GetEntry loads an entry of that name that has no
  // object yet.
  if (GetEntry(type, fullName) != nullptr) {
    EngineLog(LOG_INFO, "添加资源错误,资源管理器中已存在名为[%s]的资源!", fullName);
    return 0;
  }
  EntryMap* target = immediate == 0 ? PendingMap(type) : nullptr;
  if (target == nullptr) {
    if (!IsValidType(type)) {
      EngineLog(LOG_INFO, "Resource type error! -> {%s}{%s}", fullName, entry->filename());
      return 0;
    }
    target = &maps_[type];
  }
  // A name already held (an earlier entry whose load failed, or one still pending) is not
  // replaced: the caller keeps the new entry.
  if (target->count(fullName) != 0) {
    EngineLog(LOG_INFO, "添加资源错误,资源管理器中已存在名为[%s]的资源!", fullName);
    return 0;
  }
  // The unique_ptr takes ownership here, so the duplicate test has to come first: a refused
  // emplace could delete an entry the caller still owns.
  target->emplace(fullName, std::unique_ptr<ResourceEntry>(entry));
  return 1;
}

// Unlike GetEntry, this neither qualifies the name nor loads anything; it also counts pending
// entries and those whose load failed.
int ResourceManager::Exists(ResourceType type, const char* fullName) const {
  if (!IsValidType(type) || fullName == nullptr) return 0;
  if (maps_[type].count(fullName) != 0) return 1;
  if (type == RES_TEXTURE) return pendingTextures_.count(fullName) != 0 ? 1 : 0;
  if (type == RES_ANIMATION) return pendingAnimations_.count(fullName) != 0 ? 1 : 0;
  return 0;
}

void ResourceManager::Post(platform::HWND window, platform::UINT message, platform::WPARAM what,
                           platform::LPARAM detail) const {
  if (window != nullptr && message > platform::WM_USER) platform::PostMessage(window, message, what, detail);
}

// The name can be taken already: while an entry is pending, Add accepts another of the same name
// with immediate set. The one already in the map stays.
void ResourceManager::Settle(ResourceType type, const std::string& name, std::unique_ptr<ResourceEntry> entry) {
  // try_emplace leaves entry alone when the map holds the name already: the duplicate goes.
  if (!maps_[type].try_emplace(name, std::move(entry)).second) entry->ReleaseObject(type);
}

bool ResourceManager::BuildPending(ResourceType type, platform::HWND window, platform::UINT message, unsigned total,
                                   unsigned& built) {
  EntryMap& pending = *PendingMap(type);
  while (!pending.empty()) {
    auto first = pending.begin();
    std::string name = first->first;
    std::unique_ptr<ResourceEntry> entry = std::move(first->second);
    // The entry leaves the map before it is loaded, and each pass starts again from begin(). No
    // iterator is held while a dispatched message runs, so its handler may change the pending map.
    // The name is copied first because erasing destroys the key.
    pending.erase(first);
    if (!entry) continue;
    if (!entry->Load(type, name.c_str(), nullptr, 0)) {
      // The rest of this kind is released unbuilt; the other pending map is left alone.
      Drop(type, pending);
      return false;
    }
    Settle(type, name, std::move(entry));
    // One waiting message is served per resource, so the window stays responsive.
    platform::MSG msg;
    if (platform::PeekMessage(&msg, window, 0, 0, platform::PM_REMOVE)) {
      platform::DispatchMessage(&msg);
    } else {
      // Posted only when no message was waiting, so some resources give no progress message. built
      // does not yet count the one just finished: with three resources the values can be 0, 1 and
      // 2.
      Post(window, message, RESLOAD_PROGRESS, platform::MAKELPARAM(total, built));
    }
    ++built;
  }
  return true;
}

void ResourceManager::Drop(ResourceType type, EntryMap& map) {
  for (auto& [name, entry] : map) {
    if (entry) entry->ReleaseObject(type);
  }
  map.clear();
}

int ResourceManager::LoadAll(platform::HWND window, platform::UINT message) {
  // Counted once, so entries that message handlers add during the build raise built but not total.
  unsigned total = static_cast<unsigned>(GetPendingCount());
  unsigned built = 0;
  Post(window, message, RESLOAD_START, 0);
  // GetEntry does not see pending textures, so an animation build that asks for one by name needs
  // the textures settled first.
  for (ResourceType type : {RES_TEXTURE, RES_ANIMATION}) {
    if (!BuildPending(type, window, message, total, built)) {
      Post(window, message, RESLOAD_FAILED, 0);
      return 0;
    }
  }
  Post(window, message, RESLOAD_DONE, 0);
  return 1;
}

int ResourceManager::LoadNext() {
  ResourceType type = !pendingTextures_.empty() ? RES_TEXTURE : RES_ANIMATION;
  EntryMap& pending = *PendingMap(type);
  if (pending.empty()) return 0;
  auto first = pending.begin();
  std::string name = first->first;
  std::unique_ptr<ResourceEntry> entry = std::move(first->second);
  pending.erase(first);
  if (entry) {
    if (!entry->Load(type, name.c_str(), nullptr, 0)) {
      Drop(type, pending);
      return -1;
    }
    Settle(type, name, std::move(entry));
  }
  // Counts both kinds: two textures and one animation give 2, 1, then 0. So 0 also answers the
  // call that built the last one.
  return static_cast<int>(GetPendingCount());
}

std::uint32_t ResourceManager::GetPendingCount() const {
  return static_cast<std::uint32_t>(pendingTextures_.size() + pendingAnimations_.size());
}

int ResourceManager::ReleaseAll() {
  for (int type = 0; type < kResourceTypeCount; ++type) {
    Drop(static_cast<ResourceType>(type), maps_[type]);
    // The remembered entry was just deleted with its map, and the pointer would dangle.
    lastHit_[type] = LastHit{};
  }
  Drop(RES_TEXTURE, pendingTextures_);
  Drop(RES_ANIMATION, pendingAnimations_);
  if (parser_ != nullptr) {
    parser_->Release();
    // Init makes a new parser only when this is null.
    parser_ = nullptr;
  }
  return 1;
}

int LoadResourceXml(const void* nameOrData, std::uint32_t size, const char* password, int immediate) {
  ResourceManager* manager = ResourceManager::Instance();
  return manager != nullptr ? manager->LoadResourceXml(nameOrData, size, password, immediate) : 0;
}

int LoadAllResources(platform::HWND window, platform::UINT message) {
  ResourceManager* manager = ResourceManager::Instance();
  return manager != nullptr ? manager->LoadAll(window, message) : 0;
}

// May load the resource on its first lookup. The object stays the manager's, so a handle or
// pointer obtained here ends with ReleaseAll or Destroy.
std::uintptr_t GetResource(ResourceType type, const char* name) {
  ResourceManager* manager = ResourceManager::Instance();
  ResourceEntry* entry = manager != nullptr ? manager->GetEntry(type, name) : nullptr;
  return entry != nullptr ? entry->object() : 0;
}

Animation* GetAnimation(const char* name) {
  return reinterpret_cast<Animation*>(GetResource(RES_ANIMATION, name));
}
