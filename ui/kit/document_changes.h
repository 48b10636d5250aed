#pragma once
// The one road by which the panels learn that the open document, its view or
// the tool settings changed. After each command the main window publishes
// one change set here (updatePanels translates the engine's update flags);
// what the change set names is all a panel may assume changed.
//
// A new panel subscribes by connecting its slot to `changed` in its attachTo:
//
//     connect(&main.documentChanges(), &DocumentChanges::changed, this, &MyPanel::followChanges);
//
// and refreshes in that slot what the set names, reading the document through
// activeDocumentWindow(); it never calls another panel and is never called by
// the main window. GUI thread only.
#include <QFlags>
#include <QObject>

class DocumentChanges : public QObject {
    Q_OBJECT
public:
    enum Change : unsigned {
        LayerRows = 0x1,         // the layer rows' look (names, eyes, marks)
        LayerTree = 0x2,         // layers were added, removed or reordered
        ActiveLayer = 0x4,       // another layer became the active one
        LayerProperties = 0x8,   // the current layer's opacity, mode or flags
        LayerPixels = 0x10,      // pixels changed: thumbnails are stale
        Navigator = 0x20,        // the navigator's frame over the view
        NavigatorImage = 0x40,   // the navigator's miniature of the document
        NavigatorControls = 0x80, // the navigator's zoom and angle controls
        ColourPickers = 0x100,   // how the pickers show colours
        ForeColour = 0x200,      // the fore colour was set from outside the panels
        Brush = 0x400,           // the brush's values
        BrushTip = 0x800,        // the brush's tip image
        BrushList = 0x1000,      // the brush list's entries
        Document = 0x2000,       // another document is the active one (or none)
        Command = 0x4000,        // a command ran: the layer bars' values and buttons follow
    };
    Q_DECLARE_FLAGS(Changes, Change)

    explicit DocumentChanges(QObject* parent = nullptr) : QObject(parent) {}

    // The change set the engine's UpdateFlags bits stand for; the canvas
    // window's own bits (repaint, relayout, scroll) name no panel change.
    static Changes fromEngineFlags(int flags);

    // Emits `changed` unless the set is empty.
    void publish(Changes changes);

signals:
    void changed(DocumentChanges::Changes changes);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DocumentChanges::Changes)
