#pragma once
// The comic page of the new-canvas dialog: the canvas size comes from the
// measures of a printed page (finish line, bleed, optionally a spread with a
// spine, at a resolution), and after the canvas exists the same measures
// become its comic-page guide. Four templates fill the measures of common
// page types; the two four-panel templates also lay out panel frames.
#include "ui/dialogs/comic_page.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace vorn {
class CMangaDocument;
}

class WidgetNewComic : public QWidget {
    Q_OBJECT
public:
    WidgetNewComic(int mode, QWidget* parent = nullptr);

    // The resolution the canvas gets (1..2400) and the page size at it.
    int resolution() const;
    int pageWidthPixels() const;
    int pageHeightPixels() const;
    int backgroundIndex() const;
    void setBackgroundIndex(int index);
    // The measures as the fields hold them.
    ComicPageMeasures measures() const;
    // The measures with the template, frame width and background.
    ComicPageChoice choice() const;

    // The frame-width controls are enabled for the four-panel templates only.
    void updateFrameControls();

    // applyComicPage with the page's choice.
    [[nodiscard]] bool applyComicGuide(vorn::CMangaDocument& document) const;

    QComboBox* templateCombo() const { return templateCombo_; }
    QComboBox* resolutionCombo() const { return resolutionCombo_; }
    QComboBox* backgroundCombo() const { return backgroundCombo_; }
    QLineEdit* finishWidthField() const { return finishWidth_; }
    QLineEdit* finishHeightField() const { return finishHeight_; }
    QLineEdit* safeWidthField() const { return safeWidth_; }
    QLineEdit* safeHeightField() const { return safeHeight_; }
    QLineEdit* bleedField() const { return bleed_; }
    QSpinBox* frameWidthSpin() const { return frameWidth_; }
    QLabel* frameCaption() const { return frameCaption_; }
    QCheckBox* spreadBox() const { return spread_; }
    QLineEdit* spineField() const { return spine_; }

public slots:
    void onTemplateSelect(int index);
    void onKeyUp(const QString& text);
    void onCheckSpread();
    void onSpin(int value);
    void updateCaption();

private:
    QComboBox* templateCombo_ = nullptr;
    int mode_ = 0;
    QComboBox* resolutionCombo_ = nullptr;
    QComboBox* backgroundCombo_ = nullptr;
    QLineEdit* finishWidth_ = nullptr;
    QLineEdit* finishHeight_ = nullptr;
    QLineEdit* safeWidth_ = nullptr;
    QLineEdit* safeHeight_ = nullptr;
    QLineEdit* bleed_ = nullptr;
    QSpinBox* frameWidth_ = nullptr;
    QLabel* frameCaption_ = nullptr;
    QCheckBox* spread_ = nullptr;
    QLineEdit* spine_ = nullptr;
};
