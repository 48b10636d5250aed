#pragma once
// Every XML text from outside goes through here. The system's TinyXML steps
// over a multi-byte UTF-8 lead byte by the byte's declared length, so a text
// ending in a cut sequence makes it read past the terminating zero; the text
// it is given here ends in enough zero bytes that no step leaves the buffer.
#include <tinyxml.h>

#include <cstddef>
#include <cstdio>

namespace vorn {

// Parses text up to its first zero byte (or size bytes). True without error.
bool ParseXmlText(TiXmlDocument& xml, const char* text, std::size_t size, TiXmlEncoding encoding);

// The whole of an open file, from its start, with "\r\n" and lone "\r" read
// as "\n" as TinyXML's own file loading does. True without error.
bool LoadXmlFile(TiXmlDocument& xml, std::FILE* file, TiXmlEncoding encoding);

} // namespace vorn
