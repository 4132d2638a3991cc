/*
 * Checks the parser through its handles: a fixture loads one small document, and the tests walk it
 * by name, read attributes and text, then load other input to see which handles survive. Handle 0
 * means the document when passed as a scope and no element when returned. Lookups come in two
 * kinds, by exact name and without regard to case, and the readers take a fallback for a miss.
 * Separate tests cover the number readers, the nesting counter, and loading from disk, from
 * cut-off text and from too deep a document.
 */
#include "engine/xml_parser.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/c_number.h"
#include "tests/engine/file_test_locale.h"
#include "tests/support/temp_dir.h"

namespace {

// Lets the smart pointer give the parser back through its own Release() instead of delete.
struct Releaser {
  void operator()(XmlParser* p) const { p->Release(); }
};
using ParserPtr = std::unique_ptr<XmlParser, Releaser>;

// Two top-level elements and the three textures differ in the case of their names, so exact and
// caseless lookups give different answers. The scale value has a leading space and a trailing
// letter to show that numbers are read as a prefix.
constexpr char kDocument[] =
    "<?xml version=\"1.0\"?>\n"
    "<Resources name=\"PUBLIC\">\n"
    "  <texture filename=\"a.png\" resname=\"a\" Size=\"12, 34\" scale=\" -1.5e1x\"/>\n"
    "  <Texture filename=\"b.png\" resname=\"b\"><frame>first</frame></Texture>\n"
    "  <texture>text of c<inner/></texture>\n"
    "</Resources>\n"
    "<resources name=\"second\"><animation/></resources>\n";

class XmlParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parser_.reset(XmlParser::Create());
    ASSERT_NE(parser_, nullptr);
    // The size leaves out the terminating zero that sizeof counts in a string literal.
    root_ = parser_->LoadFromMemory(kDocument, sizeof kDocument - 1, 0);
    ASSERT_NE(root_, 0u);
  }
  ParserPtr parser_;
  XmlHandle root_ = 0;
};

TEST_F(XmlParserTest, NavigatesChildrenAndSiblingsExactlyOrWithoutRegardToCase) {
  XmlParser& x = *parser_;
  EXPECT_STREQ(x.Name(root_, "?"), "Resources");
  EXPECT_EQ(x.FirstChildElement(0, nullptr), root_);
  EXPECT_EQ(x.Root(), root_);
  // The exact name passes over "Resources" and finds the second top-level element, which is also
  // the root's sibling.
  EXPECT_EQ(x.FirstChildElement(0, "resources"), x.NextSiblingElement(root_, nullptr));
  EXPECT_EQ(x.FindChildElement(0, "RESOURCES"), root_);

  XmlHandle a = x.FirstChildElement(root_, "texture");
  EXPECT_STREQ(x.Attribute(a, "resname", nullptr), "a");
  XmlHandle c = x.NextSiblingElement(a, "texture");  // skips "Texture"
  EXPECT_STREQ(x.Text(c, "none"), "text of c");
  // Without regard to case the very next element matches, so this finds b where the exact search
  // above went on to c.
  XmlHandle b = x.FindNextSiblingElement(a, "TEXTURE");
  EXPECT_STREQ(x.Attribute(b, "resname", nullptr), "b");
  EXPECT_EQ(x.FirstChildElement(root_, "TEXTURE"), 0u);
  EXPECT_EQ(x.FindChildElement(root_, "TEXTURE"), a);
  EXPECT_EQ(x.NextSiblingElement(c, nullptr), 0u);
  XmlHandle second = x.FindNextSiblingElement(root_, "Resources");
  EXPECT_STREQ(x.Attribute(second, "name", nullptr), "second");
  EXPECT_STREQ(x.Text(b, "none"), "none");  // its first child is an element
}

TEST_F(XmlParserTest, AttributesAndNumbersInTheCLocale) {
  XmlParser& x = *parser_;
  XmlHandle a = x.FirstChildElement(root_, "texture");
  // The document spells it "Size", so the exact lookup misses and returns the null fallback.
  EXPECT_EQ(x.Attribute(a, "size", nullptr), nullptr);
  EXPECT_STREQ(x.AttributeNoCase(a, "size", nullptr), "12, 34");
  // Reading stops at the comma: "12, 34" gives 12.
  EXPECT_EQ(x.AttributeIntNoCase(a, "SIZE", 7), 12);
  EXPECT_EQ(x.AttributeInt(a, "missing", 7), 7);
  // The fallback is for a missing attribute. "a.png" is there but does not begin with a number, so
  // the result is 0 and not 7.
  EXPECT_EQ(x.AttributeInt(a, "filename", 7), 0);
  EXPECT_FLOAT_EQ(x.AttributeFloat(a, "scale", 2.0f), -15.0f);
  EXPECT_FLOAT_EQ(x.AttributeFloatNoCase(a, "Missing", 2.5f), 2.5f);
  // Under a decimal comma a reader that followed the locale would stop at the point in "-1.5e1x"
  // and give -1. The same call must still give -15.
  file_test::CommaLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma";
  EXPECT_FLOAT_EQ(x.AttributeFloat(a, "scale", 2.0f), -15.0f);
}

TEST(XmlParser, NumbersReadAsTheCLibraryReadsThemInTheCLocale) {
  // Each text goes through all three readers, so one string can test different rules: "0x1A" is 0
  // as a decimal integer but 26 as a float, and "1e+2e3" ends before its second exponent, giving
  // 100.
  const char* texts[] = {"42",   " \t\n-17 apples", "+7",    "+-1",     "0x1A",  "12, 34", "",     "abc",
                         "1e3",  "  -2.5e-1",       ".5",    "5.",      "-.25x", "inf",    "-INF", "0x1p4",
                         "0x",   "-0x1.8p1",        "1e400", "-1e-400", "1e+2e3"};
  for (const char* text : texts) {
    EXPECT_EQ(CAtol(text), std::atol(text)) << text;
    EXPECT_EQ(CAtoi(text), std::atoi(text)) << text;
    EXPECT_EQ(CAtof(text), std::atof(text)) << text;
  }
  // NaN is unequal to itself, so it cannot go through the comparison loop.
  EXPECT_TRUE(std::isnan(CAtof(" nan")));
  // The C standard leaves atoi undefined for values out of range, so the expected limits are
  // written out here instead of being taken from the library.
  EXPECT_EQ(CAtoi("99999999999"), INT_MAX);
  EXPECT_EQ(CAtoi("-99999999999"), INT_MIN);
  EXPECT_EQ(CAtol("-9223372036854775808"), LONG_MIN);
  EXPECT_EQ(CAtol("99999999999999999999"), LONG_MAX);
}

TEST_F(XmlParserTest, HandlesFromBeforeAReloadAreRefused) {
  XmlParser& x = *parser_;
  XmlHandle a = x.FirstChildElement(root_, "texture");
  const char other[] = "<other><texture resname=\"z\"/></other>";
  // Loading again replaces the document while the handle a is still held. From here on it must
  // count as no element, even though the new document has a texture of its own.
  XmlHandle newRoot = x.LoadFromMemory(other, sizeof other - 1, 0);
  ASSERT_NE(newRoot, 0u);
  EXPECT_STREQ(x.Name(a, "gone"), "gone");
  EXPECT_STREQ(x.Attribute(a, "resname", "gone"), "gone");
  EXPECT_EQ(x.NextSiblingElement(a, nullptr), 0u);
  EXPECT_EQ(x.IsDescendant(newRoot, a), 0);
  // An invalid scope falls back to the document.
  EXPECT_EQ(x.FirstChildElement(a, nullptr), newRoot);
  EXPECT_EQ(x.FindChildElement(12345, "OTHER"), newRoot);
}

TEST_F(XmlParserTest, AnUnknownEncodingKeepsTheDocumentAndItsHandles) {
  XmlParser& x = *parser_;
  const char other[] = "<other/>";
  // Encoding 2 is refused and the fixture's document stays loaded, so root_ still answers.
  // Encoding 1 is accepted below.
  EXPECT_EQ(x.LoadFromMemory(other, sizeof other - 1, 2), 0u);
  EXPECT_STREQ(x.Name(root_, "gone"), "Resources");
  EXPECT_NE(x.LoadFromMemory(other, sizeof other - 1, 1), 0u);
}

TEST_F(XmlParserTest, IsDescendantSearchesTheWholeSubtree) {
  XmlParser& x = *parser_;
  XmlHandle a = x.FirstChildElement(root_, "texture");
  XmlHandle c = x.NextSiblingElement(a, "texture");
  XmlHandle inner = x.FirstChildElement(c, "inner");
  ASSERT_NE(inner, 0u);
  EXPECT_EQ(x.IsDescendant(inner, root_), 1);
  EXPECT_EQ(x.IsDescendant(inner, 0), 1);  // the root element is the scope
  EXPECT_EQ(x.IsDescendant(inner, c), 1);
  EXPECT_EQ(x.IsDescendant(c, inner), 0);
  // An element is not its own descendant, and scope 0 stands for the root element here.
  EXPECT_EQ(x.IsDescendant(root_, 0), 0);
  EXPECT_EQ(x.IsDescendant(0, root_), 0);
}

TEST(XmlParser, LoadFromMemoryReadsExactlyTheGivenBytes) {
  ParserPtr parser(XmlParser::Create());
  const char buffer[] = {'<', 'a', '/', '>', '<', 'b', '/', '>'};  // no terminating zero
  // Four bytes cover just "<a/>", so the b element behind them must not appear as a sibling.
  XmlHandle root = parser->LoadFromMemory(buffer, 4, 0);
  EXPECT_STREQ(parser->Name(root, nullptr), "a");
  EXPECT_EQ(parser->NextSiblingElement(root, nullptr), 0u);
  EXPECT_EQ(parser->LoadFromMemory("", 0, 0), 0u);
  EXPECT_EQ(parser->LoadFromMemory("no elements", 11, 0), 0u);
}

TEST(XmlParser, ATruncatedDocumentKeepsWhatWasRead) {
  ParserPtr parser(XmlParser::Create());
  // The text breaks off inside an attribute name of the second texture. The first one is complete
  // and must remain readable.
  const char text[] = "<resources><texture resname=\"a\"/><texture resn";
  XmlHandle root = parser->LoadFromMemory(text, sizeof text - 1, 0);
  ASSERT_NE(root, 0u);
  XmlHandle first = parser->FirstChildElement(root, "texture");
  EXPECT_STREQ(parser->Attribute(first, "resname", nullptr), "a");
}

TEST(XmlParser, DocumentsNestedTooDeeplyAreRefused) {
  ParserPtr parser(XmlParser::Create());
  std::string deep;
  // The quoted "/>" is part of a value. A counter that took it for the end of an empty element
  // would miss the real depth of 100000.
  for (int i = 0; i < 100000; ++i) deep += "<a x='/>'>";
  EXPECT_EQ(parser->LoadFromMemory(deep.data(), static_cast<std::uint32_t>(deep.size()), 0), 0u);
  std::string fine;
  for (int i = 0; i < 50; ++i) fine += "<a>";
  EXPECT_NE(parser->LoadFromMemory(fine.data(), static_cast<std::uint32_t>(fine.size()), 0), 0u);
}

TEST(XmlParser, NestingDepthIsNeverUnderstated) {
  // The depth counts an empty element as a level, so a, c and d make 3 in the first case. Markup
  // inside quotes, comments, CDATA and plain text does not count, and tags left open do.
  struct Case {
    const char* text;
    int depth;
  } cases[] = {
      {"<a><b/><c><d/></c></a>", 3},
      {"<a x=\"/>\" y='</a>'><b/></a>", 2},
      {"<a><!-- </a></a> --><b><![CDATA[</b></b>]]><c/></b></a>", 3},
      {"<?xml version='1.0'?><!DOCTYPE x><a>text /> </a>", 1},
      {"<a><b><c>", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(XmlNestingDepth(c.text, std::strlen(c.text)), c.depth) << c.text;
}

TEST(XmlParser, LoadFileReadsFromDiskByName) {
  test_support::TempDir dir;
  dir.Write("Doc.xml", "<Root><Child/></Root>");
  ParserPtr parser(XmlParser::Create());
  // The file was written as "Doc.xml", so the name is matched without regard to case.
  XmlHandle root = parser->LoadFile(dir.File("doc.XML").c_str(), 0);
  EXPECT_STREQ(parser->Name(root, nullptr), "Root");
  EXPECT_EQ(parser->LoadFile(dir.File("missing.xml").c_str(), 0), 0u);
  // A directory is not a document. After these failed loads the parser has no root left, unlike
  // after an unknown encoding.
  EXPECT_EQ(parser->LoadFile(dir.path().c_str(), 0), 0u);
  EXPECT_EQ(parser->Root(), 0u);
}

}  // namespace

// A name or text that ends the document in a lead byte once took the parser past the terminator
// (the library is not instrumented: valgrind shows the read without the wrapper's padding).
TEST(XmlParserHostileText, ANameEndingInALeadByteIsReadWithinTheText) {
  // The environment has to name the source tree, because the corpus file is looked up below it.
  std::string source = std::getenv("SH_SOURCE_DIR");
  std::ifstream in(source + "/fuzz/corpus/resource_xml/name_at_end_of_text", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  ParserPtr parser(XmlParser::Create());
  // Every prefix is loaded so that the text ends at each byte once. The results are not compared:
  // the test is about where the reading stops.
  for (std::size_t cut = 1; cut <= text.size(); ++cut) {
    parser->LoadFromMemory(text.data(), static_cast<std::uint32_t>(cut), 0);
  }
  // The lead byte ends the text in an attribute name, an element name, an attribute value and a
  // run of such bytes.
  for (const char* tail : {"<a b\xC9", "<a\xC9", "<a b=\"\xC9", "<\xC9\xC9\xC9"}) {
    parser->LoadFromMemory(tail, static_cast<std::uint32_t>(std::strlen(tail)), 0);
  }
}
