#pragma once
// The program marks a running instance with a one-byte shared-memory
// segment keyed by a file in its temporary folder. A program that a test
// kills cannot free it, and the system keeps such segments until they are
// removed, so tests that kill or stop the program free it afterwards.
#include <QByteArray>
#include <QSharedMemory>
#include <QString>

namespace test_support {

// Frees the instance segment of programs that ran with `tempFolder` as
// TMPDIR, unless a running program still holds it.
inline void freeInstanceSegment(const QString& tempFolder)
{
    // The segment's key comes from the temporary folder in force when the
    // QSharedMemory object is made.
    const QByteArray ours = qgetenv("TMPDIR");
    qputenv("TMPDIR", tempFolder.toLocal8Bit());
    {
        QSharedMemory segment(QStringLiteral("Tobrelunix"));
        // The last detach removes a segment nobody else is attached to.
        if (segment.attach())
            segment.detach();
    }
    qputenv("TMPDIR", ours);
}

}  // namespace test_support
