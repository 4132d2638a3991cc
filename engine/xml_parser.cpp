/*
 * Loads XML from a file or from memory through TinyXML and lets callers walk the elements by
 * integer handles. A handle is an element's address, recorded when it is given out and looked up
 * again before the element is used. The nesting depth is measured on the raw text before parsing,
 * because TinyXML recurses into nested elements and deep input could exhaust the stack. A load
 * with an accepted encoding replaces the document, which ends the life of earlier handles and of
 * the strings read through them.
 */
#include "engine/xml_parser.h"

#include <tinyxml.h>

#include <cstring>
#include <new>
#include <string>

#include "engine/c_number.h"
#include "engine/file_data.h"
#include "platform/file_system.h"

namespace {

// Line ends as a file load gives them to the parser: CR LF and a lone CR become LF.
std::string WithLineFeeds(const char* data, std::size_t size) {
  // The bytes a, CR, LF, CR, b become a, LF, LF, b: a pair counts as one line end.
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\r') {
      text.push_back('\n');
      if (i + 1 < size && data[i + 1] == '\n') ++i;
    } else {
      text.push_back(data[i]);
    }
  }
  return text;
}

// Folds ASCII letters only and does not depend on the locale.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  }
  // Equal only if both strings ended together; "ab" against "abc" compares the terminator with 'c'
  // and fails.
  return *a == *b;
}

const TiXmlElement* FirstChildNoCase(const TiXmlNode* scope, const char* name) {
  for (const TiXmlElement* e = scope->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
    if (EqualNoCase(e->Value(), name)) return e;
  }
  return nullptr;
}

const TiXmlElement* NextSiblingNoCase(const TiXmlElement* node, const char* name) {
  for (const TiXmlElement* e = node->NextSiblingElement(); e != nullptr; e = e->NextSiblingElement()) {
    if (EqualNoCase(e->Value(), name)) return e;
  }
  return nullptr;
}

bool StartsWith(const char* p, const char* end, const char* prefix) {
  std::size_t n = std::strlen(prefix);
  // The length test comes first, so the comparison never reads past end.
  return static_cast<std::size_t>(end - p) >= n && std::memcmp(p, prefix, n) == 0;
}

// The position after the first occurrence of marker, or end.
const char* SkipPast(const char* p, const char* end, const char* marker) {
  std::size_t n = std::strlen(marker);
  for (; static_cast<std::size_t>(end - p) >= n; ++p) {
    if (std::memcmp(p, marker, n) == 0) return p + n;
  }
  // An unclosed construct uses up the rest of the text, which also ends the caller's scan.
  return end;
}

// Skips a start tag from its '<', quoted values included; answers whether it closed itself.
const char* SkipStartTag(const char* p, const char* end, bool& empty) {
  empty = false;
  for (++p; p < end && *p != '>'; ++p) {
    if (*p == '"' || *p == '\'') {
      // A '>' inside a quoted value does not end the tag, so the scan jumps to the matching quote
      // and the loop steps past it. An unclosed quote runs to the end of the text.
      const char* close = static_cast<const char*>(std::memchr(p + 1, *p, static_cast<std::size_t>(end - p - 1)));
      if (close == nullptr) return end;
      p = close;
    }
  }
  if (p < end) {
    // The scan began after '<', so there is a character before p even for an empty tag.
    empty = p[-1] == '/';
    ++p;
  }
  return p;
}

}  // namespace

// Scans in a loop without recursion, so the depth of the input costs no stack. For an element a
// holding a self-closed b, depth goes 1, 2, 1, 0 and the answer is 2. Tag names are not matched,
// only starts and ends counted.
int XmlNestingDepth(const char* text, std::size_t size) {
  const char* p = text;
  const char* end = text + size;
  int depth = 0;
  int deepest = 0;
  while (p < end) {
    if (*p != '<') {
      ++p;
    } else if (StartsWith(p, end, "<!--")) {
      // Comments and CDATA are tested before the general "<!" case, which would stop at the first
      // '>' inside them and count the rest as tags.
      p = SkipPast(p + 4, end, "-->");
    } else if (StartsWith(p, end, "<![CDATA[")) {
      p = SkipPast(p + 9, end, "]]>");
    } else if (StartsWith(p, end, "<?") || StartsWith(p, end, "<!")) {
      p = SkipPast(p, end, ">");
    } else if (StartsWith(p, end, "</")) {
      // A stray end tag cannot take the depth below 0, where it would hide the levels of later
      // start tags.
      if (depth > 0) --depth;
      p = SkipPast(p, end, ">");
    } else {
      bool empty = false;
      p = SkipStartTag(p, end, empty);
      // A self-closed element counts as a level of its own before it is taken off again.
      if (++depth > deepest) deepest = depth;
      if (empty) --depth;
    }
  }
  return deepest;
}

XmlParser* XmlParser::Create() { return new (std::nothrow) XmlParser(); }

XmlParser::XmlParser() : document_(std::make_unique<TiXmlDocument>()) {}

XmlParser::~XmlParser() = default;

void XmlParser::Release() { delete this; }

// An unsupported encoding leaves the current document untouched. Otherwise the old one is gone
// even if the load fails later. The handles go with it, since they are addresses in the freed tree
// and a new element could land on one of them.
bool XmlParser::BeginLoad(int encoding) {
  if (encoding != TIXML_ENCODING_UNKNOWN && encoding != TIXML_ENCODING_UTF8) return false;
  document_ = std::make_unique<TiXmlDocument>();
  handles_.clear();
  return true;
}

// TinyXML steps over a multi-byte character by its lead byte alone, so a name that ends the text
// in a lead byte takes it past the terminator: the text it parses ends in enough zeros to stop it.
bool XmlParser::ParsePadded(std::string text, int encoding) {
  text.append(kParsePadding, '\0');
  document_->Parse(text.c_str(), nullptr, static_cast<TiXmlEncoding>(encoding));
  return !document_->Error();
}

XmlHandle XmlParser::LoadFile(const char* file, int encoding) {
  if (!BeginLoad(encoding) || file == nullptr) return 0;
  std::uint32_t size = 0;
  void* data = ReadWholeFile(file, &size);
  if (data == nullptr) return 0;
  // The text is a copy, so the file's bytes can be freed before parsing.
  std::string text = WithLineFeeds(static_cast<const char*>(data), size);
  FreeFileData(data);
  if (XmlNestingDepth(text.data(), text.size()) > kMaxDepth) return 0;
  // A file that does not parse whole is refused, unlike text handed over in memory.
  if (!ParsePadded(std::move(text), encoding)) return 0;
  return Root();
}

XmlHandle XmlParser::LoadFromMemory(const void* data, std::uint32_t size, int encoding) {
  // Null data is accepted with size 0 and parses as an empty text, which has no root and answers
  // 0.
  if (!BeginLoad(encoding) || (data == nullptr && size != 0)) return 0;
  std::string text = size != 0 ? std::string(static_cast<const char*>(data), size) : std::string();
  if (XmlNestingDepth(text.data(), text.size()) > kMaxDepth) return 0;
  // A truncated document leaves the tree read so far; its root is the answer.
  ParsePadded(std::move(text), encoding);
  return Root();
}

// Every handle given out passes through here; an element not recorded would be refused by Lookup.
// A null element becomes handle 0, so searches need no check of their own.
XmlHandle XmlParser::Record(const TiXmlElement* element) {
  if (element == nullptr) return 0;
  handles_.insert(element);
  return reinterpret_cast<XmlHandle>(element);
}

// Compares the address with the recorded ones and does not follow it, so a stale or invented
// number gives null instead of a bad read.
const TiXmlElement* XmlParser::Lookup(XmlHandle node) const {
  if (node == 0) return nullptr;
  auto found = handles_.find(reinterpret_cast<const TiXmlElement*>(node));
  return found == handles_.end() ? nullptr : *found;
}

XmlHandle XmlParser::Root() { return Record(document_->RootElement()); }

// A node of 0, or one that is not known, means the document itself, so the search then runs over
// the top-level elements. A null name accepts any element.
XmlHandle XmlParser::FirstChildElement(XmlHandle node, const char* name) {
  const TiXmlNode* scope = Lookup(node);
  if (scope == nullptr) scope = document_.get();
  return Record(name != nullptr ? scope->FirstChildElement(name) : scope->FirstChildElement());
}

// Works as FirstChildElement does, but ignores ASCII case in the name.
XmlHandle XmlParser::FindChildElement(XmlHandle node, const char* name) {
  const TiXmlNode* scope = Lookup(node);
  if (scope == nullptr) scope = document_.get();
  return Record(name != nullptr ? FirstChildNoCase(scope, name) : scope->FirstChildElement());
}

// Here an unknown node gives 0, as the document has no siblings to fall back on.
XmlHandle XmlParser::NextSiblingElement(XmlHandle node, const char* name) {
  const TiXmlElement* element = Lookup(node);
  if (element == nullptr) return 0;
  return Record(name != nullptr ? element->NextSiblingElement(name) : element->NextSiblingElement());
}

XmlHandle XmlParser::FindNextSiblingElement(XmlHandle node, const char* name) {
  const TiXmlElement* element = Lookup(node);
  if (element == nullptr) return 0;
  return Record(name != nullptr ? NextSiblingNoCase(element, name) : element->NextSiblingElement());
}

// The name belongs to the document: copy it if it must outlive the next load or Release.
const char* XmlParser::Name(XmlHandle node, const char* fallback) {
  const TiXmlElement* element = Lookup(node);
  return element != nullptr ? element->Value() : fallback;
}

// Looks at the first child only. If an element or a comment comes before the text, the answer is
// the fallback.
const char* XmlParser::Text(XmlHandle node, const char* fallback) {
  const TiXmlElement* element = Lookup(node);
  const TiXmlNode* child = element != nullptr ? element->FirstChild() : nullptr;
  const TiXmlText* text = child != nullptr ? child->ToText() : nullptr;
  return text != nullptr ? text->Value() : fallback;
}

// The fallback serves an unknown node, a null name and a missing attribute. An attribute that is
// present but empty answers its empty value.
const char* XmlParser::Attribute(XmlHandle node, const char* name, const char* fallback) {
  const TiXmlElement* element = Lookup(node);
  const char* value = element != nullptr && name != nullptr ? element->Attribute(name) : nullptr;
  return value != nullptr ? value : fallback;
}

float XmlParser::AttributeFloat(XmlHandle node, const char* name, float fallback) {
  // Null as the inner fallback marks absence. A value that is present goes through the conversion
  // whatever it holds, and the caller's fallback is not used for it.
  const char* value = Attribute(node, name, nullptr);
  return value != nullptr ? static_cast<float>(CAtof(value)) : fallback;
}

int XmlParser::AttributeInt(XmlHandle node, const char* name, int fallback) {
  const char* value = Attribute(node, name, nullptr);
  return value != nullptr ? CAtoi(value) : fallback;
}

const char* XmlParser::AttributeNoCase(XmlHandle node, const char* name, const char* fallback) {
  const TiXmlElement* element = Lookup(node);
  if (element == nullptr || name == nullptr) return fallback;
  // Where names differ only in case, the first one in the element's list wins.
  for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
    if (EqualNoCase(a->Name(), name)) return a->Value();
  }
  return fallback;
}

float XmlParser::AttributeFloatNoCase(XmlHandle node, const char* name, float fallback) {
  const char* value = AttributeNoCase(node, name, nullptr);
  return value != nullptr ? static_cast<float>(CAtof(value)) : fallback;
}

int XmlParser::AttributeIntNoCase(XmlHandle node, const char* name, int fallback) {
  const char* value = AttributeNoCase(node, name, nullptr);
  return value != nullptr ? CAtoi(value) : fallback;
}

// Checks the direct children before going down a level. The node is compared by address and never
// read, so it need not be a live element. The depth limit bounds the recursion.
bool XmlParser::Contains(const TiXmlElement* scope, const TiXmlElement* node, int depth) const {
  if (depth > kMaxDepth) return false;
  for (const TiXmlElement* e = scope->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
    if (e == node) return true;
  }
  for (const TiXmlElement* e = scope->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
    if (Contains(e, node, depth + 1)) return true;
  }
  return false;
}

int XmlParser::IsDescendant(XmlHandle node, XmlHandle ancestor) {
  if (node == 0) return 0;
  // Ancestor 0 stands for the root element. The search covers what lies below the scope, so the
  // root is not its own descendant.
  const TiXmlElement* scope = ancestor != 0 ? Lookup(ancestor) : document_->RootElement();
  if (scope == nullptr) return 0;
  return Contains(scope, reinterpret_cast<const TiXmlElement*>(node), 0) ? 1 : 0;
}
