/*
 * Turns an XML text into a linked tree of plain records for elements, text nodes and attributes,
 * whose names and texts point into the TinyXML document owned by the top record. XMLTreeParse
 * checks and parses the text, then walks the document once. Each level becomes a sibling chain
 * through mNext, with children under mFirstChild and attributes under mAttributes. Callers read
 * from XMLTreeRoot and look attributes up without regard to case. They hand the top record to
 * XMLTreeRelease, which frees the document and every record.
 */
#include "persistence/XMLTree.h"

#include <strings.h>
#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "persistence/XMLText.h"

namespace varnolt {
namespace {

XMLTreeNode* NewRecord() { return new XMLTreeNode{}; }

XMLTreeNode* BuildAttributes(const TiXmlAttribute* attribute) {
  XMLTreeNode* first = nullptr;
  XMLTreeNode** link = &first;
  // Each record is appended through a pointer to the last mNext, so the chain keeps the element's
  // attribute order and needs no walk to find its tail.
  for (; attribute; attribute = attribute->Next()) {
    XMLTreeNode* record = NewRecord();
    record->mName = attribute->Name();
    record->mText = attribute->Value();
    record->mFirstChild = record;
    *link = record;
    link = &record->mNext;
  }
  return first;
}

// Records of node and its following siblings; recursion only along children, so its depth
// is the document's nesting, which the parse has bounded.
XMLTreeNode* BuildNodes(const TiXmlNode* node) {
  XMLTreeNode* first = nullptr;
  XMLTreeNode** link = &first;
  for (; node; node = node->NextSibling()) {
    XMLTreeNode* record = NewRecord();
    // A node that is neither element nor text keeps kind 0 and has no name or text, but its
    // children are still built.
    if (const TiXmlElement* e = node->ToElement()) {
      record->mKind = 1;
      record->mName = e->Value();
      record->mAttributes = BuildAttributes(e->FirstAttribute());
    } else if (const TiXmlText* t = node->ToText()) {
      record->mKind = 2;
      record->mText = t->Value();
    }
    record->mFirstChild = BuildNodes(node->FirstChild());
    *link = record;
    link = &record->mNext;
  }
  return first;
}

}  // namespace

XMLTreeNode* XMLTreeParse(const char* text, size_t length, const char* name) {
  // Refuses text whose byte at length is not the terminator, or that holds a zero byte earlier,
  // which makes strlen shorter than length.
  if (!text || text[length] != '\0' || std::strlen(text) != length) return nullptr;
  auto* doc = new TiXmlDocument(name ? name : "");
  if (!ParseXMLText(*doc, std::string_view(text, length), TIXML_DEFAULT_ENCODING)) {
    delete doc;
    return nullptr;
  }
  XMLTreeNode* top = NewRecord();
  top->mDocument = doc;
  // The root element and, through its mNext, whatever follows it in the document.
  top->mFirstChild = doc->RootElement() ? BuildNodes(doc->RootElement()) : nullptr;
  return top;
}

XMLTreeNode* XMLTreeRoot(const XMLTreeNode* tree) { return tree ? tree->mFirstChild : nullptr; }

void XMLTreeRelease(XMLTreeNode* tree) {
  if (!tree) return;
  delete tree->mDocument;
  // Uses an explicit stack instead of recursion: each node's first child and next sibling are
  // pushed before it is deleted, and null entries are skipped.
  std::vector<XMLTreeNode*> pending{tree->mFirstChild};
  while (!pending.empty()) {
    XMLTreeNode* node = pending.back();
    pending.pop_back();
    if (!node) continue;
    for (XMLTreeNode* a = node->mAttributes; a;) {
      XMLTreeNode* next = a->mNext;
      delete a;
      a = next;
    }
    pending.push_back(node->mFirstChild);
    pending.push_back(node->mNext);
    delete node;
  }
  delete tree;
}

const XMLTreeNode* XMLTreeFindAttribute(const XMLTreeNode* node, const char* name) {
  if (!node || !name || !*name) return nullptr;
  for (const XMLTreeNode* a = node->mAttributes; a; a = a->mNext)
    if (a->mName && strcasecmp(a->mName, name) == 0) return a;
  return nullptr;
}

char* XMLTreeGetAttribute(const XMLTreeNode* node, const char* name) {
  const XMLTreeNode* a = XMLTreeFindAttribute(node, name);
  return a && a->mText ? XMLTreeCopyText(a->mText, std::strlen(a->mText)) : nullptr;
}

char* XMLTreeCopyText(const char* text, size_t n) {
  if (!text) return nullptr;
  // n shrinks to the text's real length when a terminator comes first; for "abc" with n 10, four
  // bytes are allocated.
  n = strnlen(text, n);
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, text, n);
  copy[n] = '\0';
  return copy;
}

void XMLTreeFreeText(char* copy) { std::free(copy); }

}  // namespace varnolt
