#pragma once
// The bodies of the two POST requests to the maker's web services, the
// advert page and the image posting: form fields in a fixed order, every
// value appended as it is (no percent-encoding), so a language or country
// name keeps its blanks and base64 keeps "+", "/" and "=".
#include <QByteArray>
#include <QLocale>
#include <QString>

// The program revision and version the advert request reports.
inline constexpr int kAdvertRevision = 1121;
inline constexpr char kAdvertVersion[] = "2.1.21";

// The advert request's signature: MD5, as 32 lower-case hexadecimal digits,
// of the UTF-8 bytes of the random id followed by the program's salt.
QByteArray advertSignature(const QString& randomId);

// "language=...&country=...&revision=1121&version=2.1.21&os=win&osver=0
// &uuid=...&random=...&h=...": the locale's language and country as Qt names
// them in English, the installation id and a random id (brace-enclosed
// UUIDs) and the signature over the random id.
QByteArray advertRequestBody(const QLocale& locale, const QString& installationId, const QString& randomId);

// "base64=...&s=...&language=...&country=...&uuid=...&service=Nivorcast
// &app=Tobrelunix": the PNG file's bytes in base64, the publication
// duration in seconds, then the locale and the installation id as above.
QByteArray postingRequestBody(const QByteArray& pngBase64, int durationSeconds, const QLocale& locale,
                              const QString& installationId);
