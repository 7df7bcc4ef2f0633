#pragma once
// TinyXML behind the checks that keep hostile text from it, and the number forms of the
// parameter documents.
#include <tinyxml.h>

#include <string>
#include <string_view>

namespace varnolt {

// Our documents print to about 20 KB; anything far larger is not one of them.
constexpr size_t kMaxXMLTextBytes = 1 << 20;
// Our documents nest four elements deep and give an element at most two attributes.
// TinyXML parses nesting by recursion and checks duplicate attributes in quadratic time.
constexpr int kMaxXMLDepth = 64;
constexpr int kMaxXMLAttributes = 64;

// Parses text (up to its first zero byte) into doc with the given encoding. Refuses, without
// handing it to TinyXML, a text that is too long, nests too deep, has an element with too many
// attributes, or (unless encoding is legacy) holds a UTF-8 lead byte whose sequence is cut
// short by a plain ASCII byte (TinyXML's UTF-8 reading would swallow that byte: a quote or '<'
// then means something else to TinyXML than to these checks). True when doc holds a tree.
bool ParseXMLText(TiXmlDocument& doc, std::string_view text, TiXmlEncoding encoding);

// Reads a whole file (at most kMaxXMLTextBytes) with line ends made "\n", as TinyXML's own
// file loading does, and a UTF-8 byte order mark at its start left out. False when it cannot
// be opened or read, is larger, or is not a regular file (a FIFO or a device is never waited on).
bool ReadXMLFile(const std::string& path, std::string& text);
// The same for the first headBytes of a file that the whole read would take.
bool ReadXMLFileHead(const std::string& path, size_t headBytes, std::string& text);

// A parameter value as documents hold it: "%f" / "%lf" with a decimal point whatever the
// host set the process locale to.
std::string FormatParamValue(double value);
// Reads text as a finite number, with white space allowed around it. False, and value left
// alone, when text is missing, empty, has anything else, or reads as infinite or NaN.
bool ParseParamValue(const char* text, double& value);

}  // namespace varnolt
