/*
 * Collects the measures of a printed page in form fields and hands them as text to the comic-page
 * functions, which work out the pixel sizes and apply the guide. Choosing a template writes its
 * measures into the fields; editing a size or the spine by hand sets the template back to blank.
 * The handlers rely on signals that fire for user actions only: textEdited and clicked stay silent
 * when code changes a field, so filling in a template does not undo the choice. Queries read the
 * widgets afresh, so no second copy of the measures can go stale.
 */
#include "ui/dialogs/widget_new_comic.h"

#include "app/app_context.h"
#include "l10n/uitext.h"
#include "ui/kit/context_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A combo box that only shows the unit of its field.
QComboBox* fixedUnit(QWidget* parent, const QStringList& items, int index)
{
    auto* combo = new QComboBox(parent);
    combo->addItems(items);
    combo->setCurrentIndex(index);
    combo->setEnabled(false);
    return combo;
}

QStringList lengthUnits()
{
    return {"pixel", "cm", "inch"};
}

// The lengths are text because they go into the line edits as written; they are in cm, the fixed
// unit shown beside those fields. clearsSpread marks the templates that uncheck the spread box.
struct TemplateMeasures {
    const char* finishWidth;
    const char* finishHeight;
    const char* safeWidth;
    const char* safeHeight;
    bool clearsSpread;
};

// Templates 1..4.
constexpr TemplateMeasures kTemplates[] = {
    {"18.2", "25.7", "15.0", "22.0", false},
    {"22.0", "31.0", "18.0", "27.0", false},
    {"22.0", "31.0", "18.0", "27.0", true},
    {"22.0", "31.0", "18.0", "27.0", true},
};

} // namespace

WidgetNewComic::WidgetNewComic(int mode, QWidget* parent) : QWidget(parent), mode_(mode)
{
    templateCombo_ = new QComboBox(this);
    templateCombo_->setMaxVisibleItems(25);
    templateCombo_->addItem(QString());
    for (int id : {16, 17, 18, 26})
        templateCombo_->addItem(newCanvasText(id));
    resolutionCombo_ = new QComboBox(this);
    resolutionCombo_->setEditable(true);
    resolutionCombo_->addItems({"350", "600"});
    resolutionCombo_->setEditText(QStringLiteral("600"));
    backgroundCombo_ = new QComboBox(this);
    backgroundCombo_->addItem(newCanvasText(23));
    backgroundCombo_->addItem(newCanvasText(29));
    backgroundCombo_->setCurrentIndex(0);
    auto* finishGroup = new QGroupBox(newCanvasText(12), this);
    finishWidth_ = new QLineEdit(QStringLiteral("20"), this);
    finishHeight_ = new QLineEdit(QStringLiteral("30"), this);
    auto* safeGroup = new QGroupBox(newCanvasText(13), this);
    safeWidth_ = new QLineEdit(QStringLiteral("15"), this);
    safeHeight_ = new QLineEdit(QStringLiteral("20"), this);
    bleed_ = new QLineEdit(QStringLiteral("3"), this);
    frameWidth_ = new QSpinBox(this);
    frameWidth_->setRange(1, 100);
    frameWidth_->setValue(16);
    frameCaption_ = new QLabel(this);
    spread_ = new QCheckBox(newCanvasText(27), this);
    spine_ = new QLineEdit(QStringLiteral("0"), this);
    spine_->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    auto row = [](QBoxLayout* into) {
        auto* r = new QHBoxLayout;
        into->addLayout(r);
        return r;
    };
    auto label = [this](const QString& text) { return new QLabel(text, this); };

    QHBoxLayout* r = row(layout);
    r->addWidget(label(newCanvasText(15)), 1);
    r->addWidget(templateCombo_, 2);
    r = row(layout);
    r->addWidget(label(newCanvasText(21)), 1);
    r->addWidget(resolutionCombo_, 1);
    r->addWidget(label(QStringLiteral("dpi")), 1);
    r = row(layout);
    r->addWidget(label(newCanvasText(22)), 4);
    r->addWidget(backgroundCombo_, 5);
    r->addWidget(label(QString()), 3);

    // Both groups show cm, index 1 of lengthUnits, in disabled combos, so the unit cannot change
    // and is not passed on with the measures.
    auto sizeRows = [&](QGroupBox* group, QLineEdit* width, QLineEdit* height) {
        auto* inner = new QVBoxLayout(group);
        QHBoxLayout* g = row(inner);
        g->addWidget(new QLabel(newCanvasText(0), group), 1);
        g->addWidget(width, 1);
        g->addWidget(fixedUnit(group, lengthUnits(), 1), 1);
        g = row(inner);
        g->addWidget(new QLabel(newCanvasText(1), group), 1);
        g->addWidget(height, 1);
        g->addWidget(fixedUnit(group, lengthUnits(), 1), 1);
        layout->addWidget(group, 0);
    };
    sizeRows(finishGroup, finishWidth_, finishHeight_);
    sizeRows(safeGroup, safeWidth_, safeHeight_);

    r = row(layout);
    r->addWidget(label(newCanvasText(14)), 1);
    r->addWidget(bleed_, 1);
    r->addWidget(fixedUnit(this, {"mm"}, 0), 1);
    r = row(layout);
    r->addWidget(label(newCanvasText(28)), 3);
    r->addWidget(frameWidth_, 2);
    r->addWidget(label(QStringLiteral("px")), 1);
    r->addWidget(frameCaption_, 3);
    r = row(layout);
    r->addWidget(label(QString()), 1);
    r->addWidget(spread_, 2);
    r = row(layout);
    r->addWidget(label(newCanvasText(30)), 1);
    r->addWidget(spine_, 1);
    r->addWidget(fixedUnit(this, {"mm"}, 0), 1);
    layout->addStretch(0);

    for (QWidget* w : std::initializer_list<QWidget*>{finishWidth_, finishHeight_, safeWidth_, safeHeight_, bleed_,
                                                      spine_, resolutionCombo_, frameWidth_})
        w->setAttribute(Qt::WA_InputMethodEnabled, false);

    connect(templateCombo_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &WidgetNewComic::onTemplateSelect);
    // bleed_ is left out: changing the bleed keeps the selected template, while the other lengths
    // reset it.
    for (QLineEdit* field : {finishWidth_, finishHeight_, safeWidth_, safeHeight_, spine_})
        connect(field, &QLineEdit::textEdited, this, &WidgetNewComic::onKeyUp);
    // clicked rather than toggled: the setChecked in onTemplateSelect must not run onCheckSpread,
    // which would drop the four-panel template that was just chosen.
    connect(spread_, &QCheckBox::clicked, this, &WidgetNewComic::onCheckSpread);
    connect(frameWidth_, QOverload<int>::of(&QSpinBox::valueChanged), this, &WidgetNewComic::onSpin);
    connect(resolutionCombo_, &QComboBox::editTextChanged, this, &WidgetNewComic::updateCaption);

    frameWidth_->setValue(16);
    // No connected signal has fired for the initial values: frameWidth_ already held 16, so the
    // setValue above changes nothing. The caption therefore needs this first call.
    updateCaption();
}

int WidgetNewComic::resolution() const
{
    return comicPageResolution(measures());
}

int WidgetNewComic::pageWidthPixels() const
{
    return comicPageWidthPixels(measures());
}

int WidgetNewComic::pageHeightPixels() const
{
    return comicPageHeightPixels(measures());
}

int WidgetNewComic::backgroundIndex() const
{
    return backgroundCombo_->currentIndex();
}

void WidgetNewComic::setBackgroundIndex(int index)
{
    backgroundCombo_->setCurrentIndex(index);
}

// The lengths stay raw text, including empty or unreadable input; parsing is left to the
// comic-page functions that receive them.
ComicPageMeasures WidgetNewComic::measures() const
{
    ComicPageMeasures m;
    m.resolution = resolutionCombo_->currentText();
    m.finishWidth = finishWidth_->text();
    m.finishHeight = finishHeight_->text();
    m.safeWidth = safeWidth_->text();
    m.safeHeight = safeHeight_->text();
    m.bleed = bleed_->text();
    m.spread = spread_->isChecked();
    m.spine = spine_->text();
    return m;
}

void WidgetNewComic::updateFrameControls()
{
    const int t = templateCombo_->currentIndex();
    const bool panels = t == kComicTemplateYonkoma || t == kComicTemplateYonkomaTitle;
    frameWidth_->setEnabled(panels);
    frameCaption_->setEnabled(panels);
    updateCaption();
}

void WidgetNewComic::onTemplateSelect(int)
{
    // Runs before the range check, because going back to the blank entry also has to disable the
    // frame controls.
    updateFrameControls();
    const int t = templateCombo_->currentIndex();
    // The empty entry is below the range and leaves the fields untouched, so a reset to blank
    // keeps the user's own measures.
    if (t < kComicTemplateDoujinshi || t > kComicTemplateYonkomaTitle)
        return;
    // Rows follow the combo order: the template at kComicTemplateDoujinshi takes row 0 and fills
    // in 18.2 by 25.7 with a safe area of 15.0 by 22.0; the next one takes row 1 with 22.0 by
    // 31.0.
    const TemplateMeasures& m = kTemplates[t - kComicTemplateDoujinshi];
    finishWidth_->setText(QString::fromLatin1(m.finishWidth));
    finishHeight_->setText(QString::fromLatin1(m.finishHeight));
    safeWidth_->setText(QString::fromLatin1(m.safeWidth));
    safeHeight_->setText(QString::fromLatin1(m.safeHeight));
    bleed_->setText(QStringLiteral("3"));
    // setChecked emits no clicked(): the spine field keeps its text and state.
    if (m.clearsSpread)
        spread_->setChecked(false);
}

void WidgetNewComic::onKeyUp(const QString&)
{
    // Changing the index runs onTemplateSelect through the signal, which disables the frame
    // controls; if the entry is blank already, nothing happens.
    templateCombo_->setCurrentIndex(kComicTemplateBlank);
}

// A four-panel template does not go with a spread, so clicking the box returns to blank; the two
// other templates stay selected. The second test reads the index again and so sees the blank entry
// when the first has already reset it.
void WidgetNewComic::onCheckSpread()
{
    if (templateCombo_->currentIndex() == kComicTemplateYonkoma)
        templateCombo_->setCurrentIndex(kComicTemplateBlank);
    if (templateCombo_->currentIndex() == kComicTemplateYonkomaTitle)
        templateCombo_->setCurrentIndex(kComicTemplateBlank);
    // A spread starts with a spine of 0 that can be edited; without one the field is emptied, so
    // measures() then delivers an empty spine text.
    if (spread_->isChecked()) {
        spine_->setText(QStringLiteral("0"));
        spine_->setEnabled(true);
    } else {
        spine_->clear();
        spine_->setEnabled(false);
    }
}

void WidgetNewComic::onSpin(int)
{
    updateCaption();
}

void WidgetNewComic::updateCaption()
{
    frameCaption_->setText(comicFrameCaption(frameWidth_->value(), resolutionCombo_->currentText()));
}

ComicPageChoice WidgetNewComic::choice() const
{
    ComicPageChoice c;
    c.measures = measures();
    c.templateIndex = templateCombo_->currentIndex();
    c.frameWidth = frameWidth_->value();
    c.backgroundIndex = backgroundCombo_->currentIndex();
    return c;
}

bool WidgetNewComic::applyComicGuide(vorn::CMangaDocument& document) const
{
    return applyComicPage(choice(), document);
}
