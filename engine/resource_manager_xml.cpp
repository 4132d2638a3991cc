// Reading the resource description: groups of packs and resources under name spaces.
#include <cstring>
#include <memory>
#include <string>

#include "engine/resource_manager.h"
#include "engine/resource_pack.h"
#include "engine/runtime.h"
#include "engine/xml_parser.h"
#include "platform/gbk.h"

namespace {

// The three characters a name may not hold, as the messages show them.
constexpr char kForbidden[] = "\"\\\",\"/\",\".\"";
constexpr char kInvalidEntry[] = "加载资源信息时遇到无效文件名或无效资源名!";

// The parser is given back through its Release method, not with delete.
struct ParserRelease {
  void operator()(XmlParser* parser) const { parser->Release(); }
};

// The drive and folder of a file name, separator included ("" when it has neither).
std::string FolderOf(const char* name) {
  std::size_t end = name[0] != '\0' && name[1] == ':' ? 2 : 0;
  // Steps by whole GBK characters, because the second byte of one can have the value of '\' and
  // would otherwise be taken for a separator.
  for (const char* p = name; *p != '\0'; p = platform::gbk::NextChar(p)) {
    if (*p == '\\' || *p == '/') end = static_cast<std::size_t>(p - name) + 1;
  }
  return std::string(name, end);
}

struct TypeElement {
  ResourceType type;
  const char* element;
};

// ReadGroup reads the kinds in this order and ListsTooMany counts over the same table, so a kind
// added here is covered by both.
constexpr TypeElement kTypeElements[] = {
    {RES_UNKNOWN, "resource"}, {RES_TEXTURE, "texture"}, {RES_ANIMATION, "animation"},
    {RES_EFFECT, "effect"},    {RES_STREAM, "stream"},
};

std::size_t CountElements(XmlParser& parser, XmlHandle group, const char* element) {
  std::size_t count = 0;
  for (XmlHandle node = parser.FindChildElement(group, element); node != 0;
       node = parser.FindNextSiblingElement(node, element)) {
    ++count;
  }
  return count;
}

// Whether the groups from root on list more packs and resources than a description may.
bool ListsTooMany(XmlParser& parser, XmlHandle root) {
  std::size_t count = 0;
  for (XmlHandle group = root; group != 0; group = parser.FindNextSiblingElement(group, "resources")) {
    count += CountElements(parser, group, "packet");
    for (const TypeElement& t : kTypeElements) count += CountElements(parser, group, t.element);
    if (count > kMaxDescriptionEntries) return true;
  }
  return false;
}

// The document's root element, from memory (size > 0) or from the named file on disk; 0 with
// the log line when it cannot be read. A file's folder becomes the prefix of the names it lists.
XmlHandle OpenDescription(XmlParser& parser, const void* nameOrData, std::uint32_t size, std::string& prefix) {
  // Text from memory has no folder, so prefix stays empty and the file names it lists are used as
  // written.
  if (size > 0) {
    XmlHandle root = nameOrData != nullptr ? parser.LoadFromMemory(nameOrData, size, 0) : 0;
    if (root == 0) EngineLog(LOG_INFO, "XML Loading string parser failure![%d]", static_cast<int>(size));
    return root;
  }
  const char* name = nameOrData != nullptr ? static_cast<const char*>(nameOrData) : "";
  char resolved[MAX_PATH] = {};
  XmlHandle root = 0;
  // Empty data is no file name.
  if (name[0] != '\0' && MakePath(name, resolved) != nullptr) root = parser.LoadFile(resolved, 0);
  if (root == 0) {
    EngineLog(LOG_INFO, "XML Loading document parser failure![%s]", resolved[0] != '\0' ? resolved : name);
    return 0;
  }
  // Taken from the name as given, not from the resolved path, so a description with a relative
  // name gives its entries that relative folder.
  prefix = FolderOf(name);
  return root;
}

}  // namespace

// Answers 1 when all groups were read and 0 otherwise. The total is checked before the first group
// is read, so a description over the limit adds nothing; a failure in a later group does not undo
// what earlier groups added.
int ResourceManager::LoadResourceXml(const void* nameOrData, std::uint32_t size, const char* password,
                                     int immediate) {
  // Data in memory is not text to show.
  const char* name = size == 0 && nameOrData != nullptr ? static_cast<const char*>(nameOrData) : kMemoryResource;
  std::unique_ptr<XmlParser, ParserRelease> parser(XmlParser::Create());
  if (!parser) {
    EngineLog(LOG_INFO, "Can't create xml parser! '%s'", name);
    return 0;
  }
  std::string prefix;
  XmlHandle root = OpenDescription(*parser, nameOrData, size, prefix);
  if (root == 0) return 0;
  if (!NamesEqualNoCase(parser->Name(root, ""), "resources")) {
    EngineLog(LOG_INFO, "XML Loading document parser failure![resources note error]");
    return 0;
  }
  if (ListsTooMany(*parser, root)) {
    EngineLog(LOG_INFO, "Resource description '%s' lists more than %d packs and resources!", name,
              static_cast<int>(kMaxDescriptionEntries));
    return 0;
  }
  // The root is itself the first group; its siblings of the same name are the others.
  for (XmlHandle group = root; group != 0; group = parser->FindNextSiblingElement(group, "resources")) {
    if (!ReadGroup(*parser, group, prefix, password, immediate)) return 0;
  }
  return 1;
}

// Attaches the packs of a group, then registers its resources kind by kind. False ends the whole
// description and comes only from a bad name space or from ReadEntries.
bool ResourceManager::ReadGroup(XmlParser& parser, std::uintptr_t group, const std::string& prefix,
                                const char* password, int immediate) {
  const char* nameSpace = parser.AttributeNoCase(group, "name", "");
  if (nameSpace[0] == '\0') nameSpace = kDefaultNameSpace;
  if (!IsValidResourceName(nameSpace)) {
    EngineLog(LOG_INFO, "Resources in the name contains illegal characters '%s'! Resource Name Space = \"%s\"",
              kForbidden, nameSpace);
    return false;
  }
  for (XmlHandle pack = parser.FindChildElement(group, "packet"); pack != 0;
       pack = parser.FindNextSiblingElement(pack, "packet")) {
    const char* fileName = parser.AttributeNoCase(pack, "filename", "");
    if (fileName[0] == '\0') {
      EngineLog(LOG_INFO, "%s", kInvalidEntry);
      continue;
    }
    char path[MAX_PATH];
    // A pack that cannot be attached, or is attached already, is logged and passed over.
    // AttachPack puts each one at the front, so the pack listed last is searched first.
    if (MakePath(fileName, path) == nullptr || !AttachPack(path, password)) {
      EngineLog(LOG_INFO, "Can't attach pack from '%s'!", fileName);
    }
  }
  for (const TypeElement& t : kTypeElements) {
    if (!ReadEntries(parser, group, t.type, t.element, nameSpace, prefix, immediate)) return false;
  }
  return true;
}

// How far a bad entry reaches depends on the case: a missing or too long name ends this element
// kind but not the group, a forbidden character or a name in use skips one entry, and an entry
// that cannot be created ends the whole description.
bool ResourceManager::ReadEntries(XmlParser& parser, std::uintptr_t group, ResourceType type, const char* element,
                                  const char* nameSpace, const std::string& prefix, int immediate) {
  for (XmlHandle node = parser.FindChildElement(group, element); node != 0;
       node = parser.FindNextSiblingElement(node, element)) {
    const char* fileName = parser.AttributeNoCase(node, "filename", "");
    const char* resName = parser.AttributeNoCase(node, "resname", "");
    // With the name space "ui" and the resname "button" the full name is "ui.button".
    std::string fullName = std::string(nameSpace) + "." + resName;
    // A full name that does not fit is as invalid as a missing one.
    if (fileName[0] == '\0' || resName[0] == '\0' || fullName.size() >= kResourceNameSize) {
      EngineLog(LOG_INFO, "%s", kInvalidEntry);
      return true;
    }
    if (!IsValidResourceName(resName)) {
      EngineLog(LOG_INFO,
                "Resources in the name contains illegal characters '%s'! Resname = \"%s\", Filename = \"%s\"",
                kForbidden, resName, fileName);
      continue;
    }
    // The entry already registered under that type and name stays; the later one is passed over.
    if (Exists(type, fullName.c_str())) {
      EngineLog(LOG_INFO, "资源管理器中存在相同名称的%s类型资源! Resname = \"%s\", Filename = \"%s\"",
                ResourceTypeName(type), fullName.c_str(), fileName);
      continue;
    }
    std::string path = prefix + fileName;
    std::unique_ptr<ResourceEntry> entry = ResourceEntry::Create(path.c_str());
    if (!entry) {
      EngineLog(LOG_INFO, "资源管理器构建源信息失败! Resname = \"%s\", Filename = \"%s\"", fullName.c_str(),
                path.c_str());
      return false;
    }
    // Ownership moves only when Add accepts the entry; otherwise the unique_ptr deletes it at the
    // end of the turn. Releasing before the answer is known would leak a refused entry.
    if (Add(type, fullName.c_str(), entry.get(), immediate)) entry.release();
  }
  return true;
}
