#pragma once
// File names on Linux are bytes and need not be UTF-8. Qt turns them into
// text through the locale's codec, whose UTF-8 replaces each byte it cannot
// decode, so a file with such a name could be neither listed, opened nor
// saved again under its name. The codec installed here decodes UTF-8 as
// usual and keeps each byte it cannot decode as one unpaired surrogate
// (U+DC80..U+DCFF), which it encodes back to that byte: every name survives
// the way through text and back. No valid UTF-8 decodes to such a surrogate,
// so the two never mix up. Other text read through the locale's codec is
// unchanged, except that its invalid bytes become those surrogates instead
// of U+FFFD.
#include <QString>
#include <QUrl>

#include <string>

namespace vorn {

// Makes the codec the locale's, which QFile::encodeName and decodeName, the
// command line and directory listings go through. Called at start, before
// the first file name is decoded; later calls change nothing. Application
// thread.
void InstallFileNameCodec();

// A path as an engine wide string with its unpaired surrogates kept
// (QString::toStdWString replaces them); QString::fromStdWString takes it
// back unchanged.
std::wstring WidePath(const QString& path);

// The path of a local file URL with its bytes kept (QUrl::toLocalFile
// decodes percent-encoded bytes as UTF-8 and replaces the invalid ones);
// empty for a URL that is not a local file.
QString LocalFilePath(const QUrl& url);

// False when the text holds an unpaired surrogate, that is a byte of a file
// name that is not UTF-8: as UTF-8 text it would be lost.
bool IsWholeUnicode(const QString& text);

} // namespace vorn
