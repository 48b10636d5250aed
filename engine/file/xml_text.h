#pragma once
// Every XML text from outside goes through here. The system's TinyXML steps
// over a multi-byte UTF-8 lead byte by the byte's declared length, so a text
// ending in a cut sequence makes it read past the terminating zero; the text
// it is given here ends in enough zero bytes that no step leaves the buffer.
//
// TinyXML's parser calls itself once per level of nested elements, and its
// tree is freed the same way, so a text of a few hundred kilobytes nested
// tens of thousands deep ends the process on the stack (and a parse of that
// depth takes time quadratic in it). The depth is therefore counted first,
// without recursion, and a text nested deeper than any file this program
// writes is refused before TinyXML sees it.
//
// TinyXML also looks every attribute it reads up among those its element
// already has, so one element of 100,000 attributes (a megabyte) takes half
// a minute to parse. The count above also finds the element with the most
// attributes, and a text with one beyond any element this program writes is
// refused as well.
#include <tinyxml.h>

#include <cstddef>
#include <cstdio>

namespace vorn {

// No document, brush, payload or information file comes near this level;
// the parser's stack at this depth is a few hundred kilobytes at most.
constexpr int kMaxXmlDepth = 256;
// The widest element this program writes (a polygonal frame of the most
// points its reader takes) has about half of this; at the limit a parse is
// four times slower per byte than one of the program's own documents.
constexpr int kMaxXmlAttributes = 1024;

// Parses text up to its first zero byte (or size bytes). True without error.
// A text nested deeper than kMaxXmlDepth, or with an element of more than
// kMaxXmlAttributes attributes, is not parsed: false, with the document's
// error set. Memory running out throws bad_alloc, here, in LoadXmlFile and
// in TinyXML's own parse alike: a text that could not be held is not a
// damaged one, and a reader must not say it is.
bool ParseXmlText(TiXmlDocument& xml, const char* text, std::size_t size, TiXmlEncoding encoding);

// The whole of an open file, from its start, with "\r\n" and lone "\r" read
// as "\n" as TinyXML's own file loading does. True without error; false too
// for a file longer than maxBytes, which is not read further. A file on the
// disk ends where it ended as the read started; one cut short meanwhile
// fails.
bool LoadXmlFile(TiXmlDocument& xml, std::FILE* file, TiXmlEncoding encoding,
                 std::size_t maxBytes = static_cast<std::size_t>(-1));

// The level of the deepest element TinyXML's parse of text would reach (a
// root element is at level 1), counted without recursion. The count takes
// TinyXML's own steps over everything but the nesting of elements, so it
// stops where the parse stops; it may go on past a repeated attribute name,
// which ends the parse, and then only counts more. Counting stops once the
// level passes limit (the result is then limit + 1). text must end in a
// zero byte followed by at least eight more (ParseXmlText's padding), as
// TinyXML's steps over a cut UTF-8 sequence may look that far. The most
// attributes of any start tag the count read goes to outMostAttributes.
int XmlNestingDepth(const char* text, TiXmlEncoding encoding, int limit, int* outMostAttributes = nullptr);

} // namespace vorn
