#pragma once
// The work of File menu commands once the main window's guard has let them
// through: reading a document file into a new canvas window (File > Open,
// the recent files, the command line and drops; the format is told by the
// suffix: pictures, the native container, PSD), printing the active
// document, and pictures added to it as layers.
#include <QString>
#include <QStringList>

class DocumentWindow;
class QWidget;
class WidgetChild;
class WindowServices;

struct DocumentFileRead {
    // The new window, not yet installed; null when nothing was read.
    WidgetChild* window = nullptr;
    // A native file whose container is cut short or not one at all.
    bool invalidContainer = false;
    // The user stopped the read: nothing to say.
    bool cancelled = false;
    // Why the reader refused the file, for the message.
    QString reason;
};

// The window is made for `services`, the main window it will sit in.
DocumentFileRead readDocumentFile(const QString& path, WindowServices& services);

// The flattened document on the system's printer, placed and scaled by the
// print dialog; a message on `parent` when there is no printer. Nothing when
// the document cannot be flattened or the dialog is cancelled.
void printDocument(DocumentWindow& window, QWidget* parent);

// Each picture as a new layer above the active one, all of them one undo
// step; a picture refused is named in a message on `parent`, the others go in.
void addPicturesAsLayers(DocumentWindow& window, WindowServices& services, const QStringList& paths,
                         QWidget* parent);
