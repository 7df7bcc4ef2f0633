/*
 * Tests the XML tree API used by persistence. XMLTreeParse builds linked nodes from text of a
 * stated length, and XMLTreeRoot finds the root element. Attribute lookups search an element's
 * attribute list, and XMLTreeRelease frees the whole tree. Trees are held in a unique_ptr so
 * release runs at scope end. Texts from XMLTreeGetAttribute or XMLTreeCopyText are freed with
 * XMLTreeFreeText.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "persistence/XMLTree.h"

namespace varnolt::test {
namespace {

struct TreeDeleter {
  void operator()(XMLTreeNode* t) const { XMLTreeRelease(t); }
};
using Tree = std::unique_ptr<XMLTreeNode, TreeDeleter>;

// The length is passed apart from the text so a test can give one that does not match it.
Tree Parse(const std::string& text, size_t length) { return Tree(XMLTreeParse(text.c_str(), length, "doc")); }
Tree Parse(const std::string& text) { return Parse(text, text.size()); }

TEST(XMLTreeTest, RecordsFollowTheDocument) {
  // Node kinds seen here are 1 for an element, 2 for text and 0 for a comment. Attributes form a
  // list through mNext with their values in mText, and nodes after the root element hang off
  // root->mNext.
  const Tree tree = Parse("<?xml version=\"1.0\" ?><root a=\"1\" B='2'>text<child/><!-- c --></root><!-- after -->");
  ASSERT_TRUE(tree);
  const XMLTreeNode* root = XMLTreeRoot(tree.get());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->mKind, 1);
  EXPECT_STREQ(root->mName, "root");
  EXPECT_EQ(root->mDocument, nullptr);
  ASSERT_NE(root->mAttributes, nullptr);
  EXPECT_STREQ(root->mAttributes->mName, "a");
  EXPECT_EQ(root->mAttributes->mFirstChild, root->mAttributes);
  EXPECT_STREQ(root->mAttributes->mNext->mText, "2");
  const XMLTreeNode* text = root->mFirstChild;
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->mKind, 2);
  EXPECT_STREQ(text->mText, "text");
  EXPECT_EQ(text->mNext->mKind, 1);
  EXPECT_EQ(text->mNext->mNext->mKind, 0);  // the comment
  ASSERT_NE(root->mNext, nullptr);           // what follows the root element
  EXPECT_EQ(root->mNext->mKind, 0);
  EXPECT_EQ(XMLTreeRoot(nullptr), nullptr);
}

TEST(XMLTreeTest, TextsThatGiveNoTree) {
  const std::string good = "<a/>";
  // Length 8 includes the zero byte, which is enough to refuse the text.
  EXPECT_FALSE(Parse(std::string("<a>\0</a>", 8)));  // zero byte inside
  EXPECT_FALSE(Parse(good, 3));                        // length does not match
  EXPECT_FALSE(Parse("<a><b></a>"));
  EXPECT_FALSE(Parse(""));
  std::string deep;
  // 100000 nested open tags are refused rather than parsed.
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  EXPECT_FALSE(Parse(deep));
}

TEST(XMLTreeTest, AttributeLookupIgnoresCase) {
  // Two attributes differ only in case, and the lookup must return the first one in the document.
  const Tree tree = Parse("<e Name=\"first\" NAME=\"second\" other=\"x\" />");
  ASSERT_TRUE(tree);
  const XMLTreeNode* e = XMLTreeRoot(tree.get());
  char* value = XMLTreeGetAttribute(e, "name");
  ASSERT_NE(value, nullptr);
  EXPECT_STREQ(value, "first");
  XMLTreeFreeText(value);
  // FindAttribute returns the attribute node itself, here the third in the list.
  EXPECT_EQ(XMLTreeFindAttribute(e, "OTHER"), e->mAttributes->mNext->mNext);
  EXPECT_EQ(XMLTreeFindAttribute(e, ""), nullptr);
  EXPECT_EQ(XMLTreeFindAttribute(e, nullptr), nullptr);
  EXPECT_EQ(XMLTreeGetAttribute(e, "missing"), nullptr);
  EXPECT_EQ(XMLTreeGetAttribute(nullptr, "name"), nullptr);
}

TEST(XMLTreeTest, CopyText) {
  // Copies at most the given count and stops early at the end of a shorter source.
  char* copy = XMLTreeCopyText("abcdef", 3);
  EXPECT_STREQ(copy, "abc");
  XMLTreeFreeText(copy);
  copy = XMLTreeCopyText("ab", 10);
  EXPECT_STREQ(copy, "ab");
  XMLTreeFreeText(copy);
}

TEST(XMLTreeTest, WideDocumentsBuildAndReleaseWithoutDeepRecursion) {
  std::string wide = "<r>";
  for (int i = 0; i < 200000; ++i) wide += "<p/>";  // within the size the parse accepts
  wide += "</r>";
  const Tree tree = Parse(wide);
  ASSERT_TRUE(tree);
  int count = 0;
  // Children are walked through mNext. The deleter then releases all 200000 siblings at scope end.
  for (const XMLTreeNode* n = XMLTreeRoot(tree.get())->mFirstChild; n; n = n->mNext) ++count;
  EXPECT_EQ(count, 200000);
}

}  // namespace
}  // namespace varnolt::test
