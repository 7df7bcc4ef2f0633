#pragma once
// A read-only view of an XML text: one plain record per node and per attribute, pointing
// into the parsed TinyXML document, with attribute lookups that ignore letter case.
#include <cstddef>

class TiXmlDocument;

namespace varnolt {

struct XMLTreeNode {
  TiXmlDocument* mDocument;   // the top record only: the parsed document (owned)
  int mKind;                  // 1 element, 2 text, 0 anything else and every attribute
  const char* mName;          // element tag or attribute name
  const char* mText;          // text node's text or attribute value
  XMLTreeNode* mAttributes;   // an element's first attribute
  XMLTreeNode* mFirstChild;   // top record: the root element; attribute: the record itself
  XMLTreeNode* mNext;         // next sibling or next attribute
};

// The tree of text (length bytes, terminated, no zero byte inside); null when the text is
// malformed or refused (see ParseXMLText).
XMLTreeNode* XMLTreeParse(const char* text, size_t length, const char* name);
XMLTreeNode* XMLTreeRoot(const XMLTreeNode* tree);
// Deletes the document and every record of the tree, the top record included.
void XMLTreeRelease(XMLTreeNode* tree);
// A heap copy of the value of the node's first attribute whose name equals name ignoring
// case, or null; free it with XMLTreeFreeText.
char* XMLTreeGetAttribute(const XMLTreeNode* node, const char* name);
const XMLTreeNode* XMLTreeFindAttribute(const XMLTreeNode* node, const char* name);
// A heap copy of at most n bytes of text, terminated.
char* XMLTreeCopyText(const char* text, size_t n);
void XMLTreeFreeText(char* copy);

}  // namespace varnolt
