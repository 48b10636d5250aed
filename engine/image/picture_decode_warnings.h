#pragma once
// The picture decoders (libjpeg, libpng through Qt's readers) tell of
// corrupt or missing data only as warnings on Qt's message log, while the
// read itself succeeds with the gaps filled in. A CDecodeWarnings on the
// stack listens for the length of one decode: it installs a message handler
// (the first one alive in the process does; the last one gone puts the
// previous handler back), marks the decode damaged when a warning of its
// thread says the pixel data is corrupt or cut short, and passes every
// message on to the handler it replaced.
#include <QString>
#include <QtGlobal>

namespace vorn {

class CDecodeWarnings {
public:
    CDecodeWarnings();
    ~CDecodeWarnings();
    CDecodeWarnings(const CDecodeWarnings&) = delete;
    CDecodeWarnings& operator=(const CDecodeWarnings&) = delete;

    // A warning of this thread since construction said the data is damaged.
    bool Damaged() const { return damaged_; }

private:
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    CDecodeWarnings* outer_ = nullptr;
    bool damaged_ = false;
};

// True for the decoders' warnings that mean pixels are missing or wrong
// (not for those about ancillary data, such as a PNG's colour profile).
bool IsPictureDamageWarning(const QString& message);

} // namespace vorn
