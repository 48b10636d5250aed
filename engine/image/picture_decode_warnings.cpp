#include "engine/image/picture_decode_warnings.h"

#include <atomic>
#include <iterator>
#include <mutex>

namespace vorn {
namespace {

// The innermost listener of this thread; decodes on other threads have
// their own.
thread_local CDecodeWarnings* t_decodeListener = nullptr;

std::mutex g_decodeHandlerMutex;
int g_decodeListeners = 0;
// Never cleared: a message in flight on another thread while the handler is
// put back still finds where it goes.
std::atomic<QtMessageHandler> g_handlerBeforeDecodes{nullptr};

} // namespace

void CDecodeWarnings::Handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && t_decodeListener && IsPictureDamageWarning(message))
        t_decodeListener->damaged_ = true;
    if (const QtMessageHandler previous = g_handlerBeforeDecodes.load())
        previous(type, context, message);
}

bool IsPictureDamageWarning(const QString& message)
{
    // libjpeg's warnings all concern the entropy-coded data except its
    // notes on unknown JFIF and Adobe revisions; libpng's benign errors about
    // the pixel stream come as warnings and its rows are then zeros.
    static const char* const kDamage[] = {
        "Corrupt JPEG data",          // bad Huffman code, a segment cut short, stray bytes
        "Premature end of JPEG file", // the rest of the picture is grey
        "Invalid SOS parameters",
        "Not enough image data",      // PNG rows missing
        "bad adaptive filter",        // PNG row filtered with an unknown filter
    };
    for (std::size_t i = 0; i < std::size(kDamage); ++i)
        if (message.contains(QLatin1String(kDamage[i])))
            return true;
    return false;
}

CDecodeWarnings::CDecodeWarnings() : outer_(t_decodeListener)
{
    t_decodeListener = this;
    const std::lock_guard<std::mutex> lock(g_decodeHandlerMutex);
    if (g_decodeListeners++ == 0)
        g_handlerBeforeDecodes.store(qInstallMessageHandler(Handler));
}

CDecodeWarnings::~CDecodeWarnings()
{
    t_decodeListener = outer_;
    const std::lock_guard<std::mutex> lock(g_decodeHandlerMutex);
    if (--g_decodeListeners == 0)
        qInstallMessageHandler(g_handlerBeforeDecodes.load());
}

} // namespace vorn
