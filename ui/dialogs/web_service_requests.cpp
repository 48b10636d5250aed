/*
 * Assembles the form bodies for the advert request and the image posting, and the signature the
 * advert request carries. Both bodies share the language and country helpers and are built by
 * plain appending, so field order is the order of the statements. Nothing is sent from here; the
 * caller gets the finished bytes.
 */
#include "ui/dialogs/web_service_requests.h"

#include <QCryptographicHash>

namespace {

// Never sent itself: only the hash over it travels.
constexpr char kAdvertSalt[] = "QuarkMelonJo";

// A Windows version code; this system has none.
constexpr int kWindowsVersionCode = 0;

QByteArray languageName(const QLocale& locale)
{
    return QLocale::languageToString(locale.language()).toUtf8();
}

QByteArray countryName(const QLocale& locale)
{
    return QLocale::countryToString(locale.country()).toUtf8();
}

} // namespace

QByteArray advertSignature(const QString& randomId)
{
    // Feeding the two pieces one after the other gives the same digest as hashing them joined, so
    // their order matters.
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(randomId.toUtf8());
    // The - 1 leaves out the string's terminating zero, which would otherwise change the digest.
    hash.addData(kAdvertSalt, static_cast<int>(sizeof(kAdvertSalt) - 1));
    return hash.result().toHex();
}

QByteArray advertRequestBody(const QLocale& locale, const QString& installationId, const QString& randomId)
{
    QByteArray body;
    body += "language=" + languageName(locale);
    body += "&country=" + countryName(locale);
    body += "&revision=" + QByteArray::number(kAdvertRevision);
    // The QByteArray wrapper is needed because two plain character arrays cannot be joined with +.
    body += QByteArray("&version=") + kAdvertVersion;
    body += "&os=win";
    body += "&osver=" + QByteArray::number(kWindowsVersionCode);
    body += "&uuid=" + installationId.toUtf8();
    body += "&random=" + randomId.toUtf8();
    // Covers the random id alone, so the other fields can change without altering it. It must be
    // computed from the same id as the random field above.
    body += "&h=" + advertSignature(randomId);
    return body;
}

QByteArray postingRequestBody(const QByteArray& pngBase64, int durationSeconds, const QLocale& locale,
                              const QString& installationId)
{
    QByteArray body;
    body += "base64=" + pngBase64;
    body += "&s=" + QByteArray::number(durationSeconds);
    body += "&language=" + languageName(locale);
    body += "&country=" + countryName(locale);
    body += "&uuid=" + installationId.toUtf8();
    body += "&service=Nivorcast";
    body += "&app=Tobrelunix";
    return body;
}
