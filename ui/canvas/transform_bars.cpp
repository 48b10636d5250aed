/*
 * Builds the two transform bars and hands each change of a control to the pending transform of the
 * active window. The slots look up the window and its transform afresh on every call and keep no
 * pointer, so a bar follows a change of window and leaves early when there is nothing to act on.
 * Changes to the angle, flip, perspective, grid or resampling end in updateLayout on the window,
 * while the anchor and link choices only set fields. Resampling and anchor are also written to the
 * main window's options. OK goes through the main window, Cancel straight to the active one.
 */
#include "ui/canvas/transform_bars.h"

#include "app/app_context.h"
#include "ui/kit/document_window.h"
#include "ui/kit/window_services.h"
#include "app/config_file.h"
#include "engine/edit/free_transform.h"
#include "engine/support/numeric.h"
#include "engine/view/canvas_view.h"
#include "engine/view/display_compositor.h"
#include "l10n/uitext.h"
#include "platform/wait_cursor.h"
#include "ui/kit/panel_context.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QVBoxLayout>

#include <cmath>

namespace {

using vorn::kPi;

// The highest number each mesh combo offers; the lists run from 1 to 12.
constexpr int kMeshDivisions = 12;

// Text ids of the transform table.
enum ETransformText : int {
    kTextTitle = 0,
    kTextOk = 1,
    kTextCancel = 2,
    kTextPerspective = 4,
    kTextNearest = 5,
    kTextBilinear = 6,
    kTextBicubic = 7,
    kTextColumn = 10,
    kTextRow = 11,
    kTextVerticalLink = 12,
    kTextHorizontalLink = 13,
    kTextFlip = 14,
    kTextLockCenter = 15,
    kTextLockCorner = 16,
};

QString transformText(int id)
{
    return UiText::transform(AppContext::instance(), id);
}

// The transform belongs to the view, so the pointer is for the current call only. outWindow is
// filled even when the result is null; callers test the transform first and then use the window.
vorn::CFreeTransform* activeTransform(DocumentWindow** outWindow = nullptr)
{
    DocumentWindow* window = activeDocumentWindow();
    if (outWindow)
        *outWindow = window;
    vorn::CMangaView* view = viewOf(window);
    return view ? view->freeTransform.get() : nullptr;
}

// The order of the entries matters: the combo index is stored and used directly as the
// interpolation value, so nearest is 0, bilinear 1 and bicubic 2.
void fillFilters(QComboBox* combo)
{
    combo->addItems({transformText(kTextNearest), transformText(kTextBilinear), transformText(kTextBicubic)});
}

// The chosen resampling stored for the next start and drawn at once.
void applyFilter(int index, bool mesh)
{
    // The conditional yields a reference to one of the two options, so a single assignment serves
    // both bars. It comes before the view test, so the choice is kept even when there is no view
    // to redraw.
    if (WindowServices* main = panelMainWindow())
        (mesh ? main->mainOptions().meshFilter : main->mainOptions().transformFilter) = index;
    DocumentWindow* window = activeDocumentWindow();
    vorn::CMangaView* view = viewOf(window);
    if (!view)
        return;
    // Lives until the function returns, so the wait cursor also covers updateLayout.
    const vorn::CWaitCursorScope wait;
    view->compositor->interpolation = index;
    window->updateLayout();
}

// A QWidget subclass with its own paintEvent must draw PE_Widget itself, or a style sheet's
// background and border would not appear.
void paintPlain(QWidget* widget)
{
    QStyleOption option;
    option.initFrom(widget);
    QPainter painter(widget);
    widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
}

// The row has no parent yet: the caller must pass it to addLayout, which takes ownership. The
// leading stretch pushes the controls to the right.
QHBoxLayout* rightAlignedRow()
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    return row;
}

} // namespace

// --- Free transform -----------------------------------------------------------------

WidgetTransform::WidgetTransform(QWidget* parent) : QWidget(parent)
{
    flipButton = new QPushButton(transformText(kTextFlip), this);
    anchorCombo = new QComboBox(this);
    anchorCombo->addItems({transformText(kTextLockCenter), transformText(kTextLockCorner)});
    anchorCombo->setMinimumWidth(120);
    anchorCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    perspectiveCheck = new QCheckBox(transformText(kTextPerspective), this);
    perspectiveCheck->setChecked(true);
    filterCombo = new QComboBox(this);
    fillFilters(filterCombo);
    filterCombo->setMinimumWidth(240);
    angleBox = new QDoubleSpinBox(this);
    angleBox->setRange(-360.0, 360.0);
    angleBox->setDecimals(1);
    // Stepping up from 360 continues at -360 and the other way round.
    angleBox->setWrapping(true);
    angleBox->setSuffix(QStringLiteral("\u00b0"));
    okButton = new QPushButton(transformText(kTextOk), this);
    cancelButton = new QPushButton(transformText(kTextCancel), this);
    // These controls leave the keyboard focus where it was. The angle box is left out of the list
    // because it has to take typed digits.
    for (QWidget* w : std::initializer_list<QWidget*>{flipButton, anchorCombo, perspectiveCheck, filterCombo, okButton,
                                                      cancelButton})
        w->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* title = new QHBoxLayout;
    title->addWidget(new QLabel(transformText(kTextTitle), this));
    layout->addLayout(title);
    QHBoxLayout* row = rightAlignedRow();
    for (QWidget* w : std::initializer_list<QWidget*>{flipButton, anchorCombo, perspectiveCheck, filterCombo, angleBox,
                                                      okButton, cancelButton})
        row->addWidget(w);
    layout->addLayout(row);

    // clicked and activated are not emitted when code calls setChecked or setCurrentIndex, so
    // presetting those controls does not touch the transform. The angle box's valueChanged is
    // emitted for both, which is why onAngleEdited checks the syncing flag.
    connect(flipButton, &QPushButton::clicked, this, &WidgetTransform::onFlip);
    connect(perspectiveCheck, &QCheckBox::clicked, this, &WidgetTransform::onPersp);
    connect(okButton, &QPushButton::clicked, this, &WidgetTransform::onButtonOk);
    connect(cancelButton, &QPushButton::clicked, this, &WidgetTransform::onButtonCancel);
    connect(filterCombo, QOverload<int>::of(&QComboBox::activated), this, &WidgetTransform::onFilterSelect);
    connect(anchorCombo, QOverload<int>::of(&QComboBox::activated), this, &WidgetTransform::onAnchorSelect);
    connect(angleBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &WidgetTransform::onAngleEdited);
}

void WidgetTransform::paintEvent(QPaintEvent*)
{
    paintPlain(this);
}

double WidgetTransform::transformAngle() const
{
    const vorn::CFreeTransform* t = activeTransform();
    return t ? t->GetAngle() : 0.0;
}

void WidgetTransform::setTransformAngle(double radians)
{
    DocumentWindow* window = nullptr;
    vorn::CFreeTransform* t = activeTransform(&window);
    if (!t)
        return;
    t->SetAngle(radians);
    window->updateLayout();
}

void WidgetTransform::refreshFromTransform()
{
    // setValue calls onAngleEdited before it returns. Without the flag the box's one-decimal value
    // would be written back: 1 radian shows as 57.3 degrees and would return as about 1.00007
    // radians.
    syncing = true;
    angleBox->setValue(transformAngle() * 180.0 / kPi);
    syncing = false;
}

void WidgetTransform::onAngleEdited(double degrees)
{
    if (!syncing)
        setTransformAngle(degrees * kPi / 180.0);
}

void WidgetTransform::onFlip(bool)
{
    DocumentWindow* window = nullptr;
    vorn::CFreeTransform* t = activeTransform(&window);
    if (!t)
        return;
    t->ToggleFlip();
    window->updateLayout();
}

void WidgetTransform::onPersp()
{
    DocumentWindow* window = nullptr;
    vorn::CFreeTransform* t = activeTransform(&window);
    if (!t)
        return;
    // The slot takes no argument, so the new state is read back from the box.
    t->perspective = perspectiveCheck->isChecked() ? 1 : 0;
    window->updateLayout();
}

// OK neither hides the bar nor looks at the result; both are left to the main window's side.
void WidgetTransform::onButtonOk()
{
    if (WindowServices* main = panelMainWindow())
        (void)main->applyPendingTransform();
}

void WidgetTransform::onButtonCancel()
{
    if (DocumentWindow* window = activeDocumentWindow())
        window->finishTransform(false);
}

void WidgetTransform::onFilterSelect(int index)
{
    // Without a document the choice is not stored either, although applyFilter alone would store
    // it.
    if (activeDocumentWindow())
        applyFilter(index, false);
}

void WidgetTransform::onAnchorSelect(int index)
{
    vorn::CFreeTransform* t = activeTransform();
    if (!t)
        return;
    // Reached only with a transform pending, so the option is not changed otherwise.
    if (WindowServices* main = panelMainWindow())
        main->mainOptions().transformAnchor = index;
    // Index 0, the centre lock, turns on whole pixels and fromCentre together; index 1, the corner
    // lock, turns both off.
    t->SetWholePixels(index == 0);
    t->fromCentre = index == 0 ? 1 : 0;
}

// --- Mesh transform ------------------------------------------------------------------

WidgetTransformMesh::WidgetTransformMesh(QWidget* parent) : QWidget(parent)
{
    columnLabel = new QLabel(transformText(kTextColumn), this);
    columnCombo = new QComboBox(this);
    rowLabel = new QLabel(transformText(kTextRow), this);
    rowCombo = new QComboBox(this);
    for (QComboBox* combo : {columnCombo, rowCombo}) {
        for (int i = 1; i <= kMeshDivisions; ++i)
            combo->addItem(QString::number(i));
        combo->setMaxVisibleItems(20);
        // Index 3 shows "4". Filling and presetting the combos come before the connections below,
        // so they do not run onDivX or onDivY.
        combo->setCurrentIndex(3);
    }
    verticalLinkCheck = new QCheckBox(transformText(kTextVerticalLink), this);
    verticalLinkCheck->setObjectName(QStringLiteral("QCheckBoxVLink"));
    horizontalLinkCheck = new QCheckBox(transformText(kTextHorizontalLink), this);
    horizontalLinkCheck->setObjectName(QStringLiteral("QCheckBoxHLink"));
    filterCombo = new QComboBox(this);
    fillFilters(filterCombo);
    okButton = new QPushButton(transformText(kTextOk), this);
    cancelButton = new QPushButton(transformText(kTextCancel), this);
    // The column and row combos are not listed and keep their normal focus.
    for (QWidget* w : std::initializer_list<QWidget*>{verticalLinkCheck, horizontalLinkCheck, filterCombo, okButton,
                                                      cancelButton})
        w->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    QHBoxLayout* row = rightAlignedRow();
    for (QWidget* w : std::initializer_list<QWidget*>{columnLabel, columnCombo, rowLabel, rowCombo, verticalLinkCheck,
                                                      horizontalLinkCheck, filterCombo, okButton, cancelButton})
        row->addWidget(w);
    layout->addLayout(row);

    // currentIndexChanged is also emitted when code sets the index, so one combo's correction of
    // the other runs the other's slot as well.
    connect(columnCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &WidgetTransformMesh::onDivX);
    connect(rowCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &WidgetTransformMesh::onDivY);
    connect(okButton, &QPushButton::clicked, this, &WidgetTransformMesh::onButtonOk);
    connect(cancelButton, &QPushButton::clicked, this, &WidgetTransformMesh::onButtonCancel);
    connect(filterCombo, QOverload<int>::of(&QComboBox::activated), this, &WidgetTransformMesh::onFilterSelect);
    connect(verticalLinkCheck, &QCheckBox::clicked, this, &WidgetTransformMesh::onAnchorLink);
    connect(horizontalLinkCheck, &QCheckBox::clicked, this, &WidgetTransformMesh::onAnchorLink);
}

void WidgetTransformMesh::paintEvent(QPaintEvent*)
{
    paintPlain(this);
}

// With rows at 1, choosing 1 column moves the rows to 2. That runs onDivY inside this call, which
// sets the grid to 2 by 3; this slot then sets the same grid again. The nesting ends there because
// the new row index is 1, not 0.
void WidgetTransformMesh::onDivX(int index)
{
    DocumentWindow* window = nullptr;
    vorn::CFreeTransform* t = activeTransform(&window);
    if (!t)
        return;
    // Never one division each way: the grid would be a plain quad.
    if (index == 0 && rowCombo->currentIndex() == 0)
        rowCombo->setCurrentIndex(1);
    // Index 0 stands for one division, which needs two grid lines, hence the 2: the preset "4" at
    // index 3 gives 5. Both indexes are read after the correction above.
    t->SetMeshGrid(columnCombo->currentIndex() + 2, rowCombo->currentIndex() + 2);
    window->updateLayout();
}

// The mirror of onDivX: the combo the user changed keeps its value and the other one gives way.
void WidgetTransformMesh::onDivY(int index)
{
    DocumentWindow* window = nullptr;
    vorn::CFreeTransform* t = activeTransform(&window);
    if (!t)
        return;
    if (index == 0 && columnCombo->currentIndex() == 0)
        columnCombo->setCurrentIndex(1);
    t->SetMeshGrid(columnCombo->currentIndex() + 2, rowCombo->currentIndex() + 2);
    window->updateLayout();
}

void WidgetTransformMesh::onAnchorLink(bool)
{
    // The two links exclude each other.
    auto* clicked = qobject_cast<QCheckBox*>(sender());
    // sender() is null when the slot is called directly, and then only the flags are copied.
    // Unticking a box leaves the other alone, so both may be off. setChecked emits no clicked, so
    // the slot is not entered again.
    if (clicked && clicked->isChecked())
        (clicked == verticalLinkCheck ? horizontalLinkCheck : verticalLinkCheck)->setChecked(false);
    vorn::CFreeTransform* t = activeTransform();
    if (!t)
        return;
    // Read after the exclusion, so after a click at most one of the two flags is 1.
    t->meshLinkColumn = verticalLinkCheck->isChecked() ? 1 : 0;
    t->meshLinkRow = horizontalLinkCheck->isChecked() ? 1 : 0;
}

void WidgetTransformMesh::onButtonOk()
{
    if (WindowServices* main = panelMainWindow())
        (void)main->applyPendingTransform();
}

void WidgetTransformMesh::onButtonCancel()
{
    if (DocumentWindow* window = activeDocumentWindow())
        window->finishTransform(false);
}

// Passing true stores the choice as the mesh filter, apart from the free transform's own.
void WidgetTransformMesh::onFilterSelect(int index)
{
    if (activeDocumentWindow())
        applyFilter(index, true);
}
