/*
 * Fills the box from top to bottom with the picture, a caption, the library list and an Ok button,
 * then shrinks it to the smallest size the layout allows. The constructor does all the building;
 * after that only mouse presses change state, by raising a counter that lives as long as the box
 * and at its limit swaps the box for the debug-log window.
 */
#include "ui/dialogs/dialog_about.h"

#include "app/app_version.h"
#include "app/interface_utils.h"
#include "ui/dialogs/dialog_debug.h"
#include "ui/dialogs/item_view_fit.h"
#include "ui/kit/widget_image.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

struct LibraryEntry {
    const char* name;
    const char* site;
};

// The list shows the entries in this order. Both strings go through fromLatin1, so they must stay
// within Latin-1.
constexpr LibraryEntry kLibraries[] = {
    {"Qt", "https://www.qt.io/"},
    {"Boost", "https://www.boost.org/"},
    {"Snappy", "https://github.com/google/snappy"},
    {"TinyXml", "https://github.com/leethomason/tinyxml2"},
    {"Little CMS", "https://www.littlecms.com/"},
    {"Lua", "https://www.lua.org/"},
};

} // namespace

DialogAbout::DialogAbout(QWidget* parent) : QDialog(parent)
{
    removeContextHelpButton(this);
    setWindowTitle(QStringLiteral("ver ") + QString::fromLatin1(kAppVersion));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto* picture = new WidgetResource(QStringLiteral(":/images/about.png"), this);
    layout->addWidget(picture, 0, Qt::AlignHCenter | Qt::AlignVCenter);

    auto* caption = new QLabel(QStringLiteral("We use the following library"), this);
    caption->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(caption);

    libraries = new QListWidget(this);
    libraries->setFocusPolicy(Qt::NoFocus);
    for (const LibraryEntry& entry : kLibraries)
        libraries->addItem(QString::fromLatin1(entry.name) + QStringLiteral(" - ") + QString::fromLatin1(entry.site));
    // Every library with its address in full: the box takes the smallest
    // size its layout allows, and the list would scroll otherwise.
    libraries->setMinimumSize(itemViewFullSize(*libraries));
    layout->addWidget(libraries);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->addStretch();

    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    // Far below the layout's minimum, so the box ends up at that minimum.
    resize(1, 1);
}

void DialogAbout::mousePressEvent(QMouseEvent* event)
{
    QDialog::mousePressEvent(event);
    // Tests for equality after the increment: the seventh press takes the count from 6 to 7 and
    // opens the log, and a later press on the same box would not open it again.
    if (++presses == kPressesForDebugLog) {
        openDebugLogWindow();
        close();
    }
}
