// The XML document wrapper: one TinyXML document behind opaque node handles, so that callers
// never touch the library's types. A handle is the element's address, valid only while it
// is in the set of handles handed out since the last load; 0 means none.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

class TiXmlDocument;
class TiXmlElement;

using XmlHandle = std::uintptr_t;

class XmlParser {
 public:
  // Documents nested deeper than this are refused: the parser recurses once per level.
  static constexpr int kMaxDepth = 1000;
  // Zeros after the text handed to TinyXML (a character is at most four bytes).
  static constexpr std::size_t kParsePadding = 8;

  static XmlParser* Create();

  virtual void Release();
  // encoding: 0 lets the document decide, 1 is UTF-8; anything else answers 0 and keeps the
  // current document. The result is the root element, 0 when none.
  virtual XmlHandle LoadFile(const char* file, int encoding);
  virtual XmlHandle LoadFromMemory(const void* data, std::uint32_t size, int encoding);
  virtual XmlHandle Root();
  virtual XmlHandle FirstChildElement(XmlHandle node, const char* name);
  virtual XmlHandle FindChildElement(XmlHandle node, const char* name);
  virtual XmlHandle NextSiblingElement(XmlHandle node, const char* name);
  virtual XmlHandle FindNextSiblingElement(XmlHandle node, const char* name);
  virtual const char* Name(XmlHandle node, const char* fallback);
  virtual const char* Text(XmlHandle node, const char* fallback);
  virtual const char* Attribute(XmlHandle node, const char* name, const char* fallback);
  virtual float AttributeFloat(XmlHandle node, const char* name, float fallback);
  virtual int AttributeInt(XmlHandle node, const char* name, int fallback);
  virtual const char* AttributeNoCase(XmlHandle node, const char* name, const char* fallback);
  virtual float AttributeFloatNoCase(XmlHandle node, const char* name, float fallback);
  virtual int AttributeIntNoCase(XmlHandle node, const char* name, int fallback);
  virtual int IsDescendant(XmlHandle node, XmlHandle ancestor);
  virtual ~XmlParser();

  XmlParser(const XmlParser&) = delete;
  XmlParser& operator=(const XmlParser&) = delete;

 private:
  XmlParser();
  // Clears the document and forgets every handle; false for an encoding it does not know.
  bool BeginLoad(int encoding);
  bool ParsePadded(std::string text, int encoding);
  XmlHandle Record(const TiXmlElement* element);
  const TiXmlElement* Lookup(XmlHandle node) const;
  bool Contains(const TiXmlElement* scope, const TiXmlElement* node, int depth) const;

  std::unique_ptr<TiXmlDocument> document_;
  std::set<const TiXmlElement*> handles_;
};

// The deepest element nesting a parser could reach in the text, never less than it; used to
// refuse documents that would recurse too deeply.
int XmlNestingDepth(const char* text, std::size_t size);
