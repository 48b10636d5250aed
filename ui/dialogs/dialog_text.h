#pragma once
// The modal text dialog: the user types a text and chooses its font, size
// and unit, spacing, alignment, bold, italic, strike-out, smoothing and
// colour. It edits a text style: the opener prepares it for a new text or
// loads an existing style, runs it, and on OK reads the final style out.
//
// While open it previews its settings: once the user has paused for one
// second, the 100 ms timer writes the current style into the preview
// target's current layer (a text layer, or the current object of a vector
// layer), draws it and asks for a refresh. The opener undoes these preview
// writes when the dialog closes and records the undo step itself.
//
// A set of process-wide last-used values carries the font, size, unit,
// spacing, smoothing, vertical state and position from one opening to the
// next; the font index also survives the run in Config.ini
// ("textDialog/fontIndex"). Application thread only.
#include "engine/support/pixel_types.h"
#include "engine/text/text_style.h"
#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/dialog_settings_presets.h"

#include <QJsonObject>

#include <cstdint>
#include <functional>

class ConfigFile;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QIntValidator;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class WidgetTextColor;

namespace vorn {
class CMangaLayer;
class CTextEngineBase;
} // namespace vorn

// Where the preview writes. `currentLayer` gives the active document's
// current layer, or null when no document window is active; `refresh`
// repaints that window and its panels.
struct TextPreviewTarget {
    std::function<vorn::CMangaLayer*()> currentLayer;
    std::function<void()> refresh;
};

class DialogText : public DialogSettingRestorableBase {
    Q_OBJECT
public:
    // config may be null (nothing is remembered across runs then).
    explicit DialogText(ConfigFile* config, QWidget* parent = nullptr);
    ~DialogText() override;

    // --- What the openers call -------------------------------------------------
    // A new text: empty editor, OK disabled, smoothing as given, the colour
    // the tool settings' fore colour (opaque).
    void prepareNewText(bool antialias);
    void setTextStyle(const vorn::TTextStyle& style);
    // Writes the controls into the style; fields without a control (under,
    // edge, rotation, dpi) stay as they are.
    void getTextStyle(vorn::TTextStyle& style) const;
    bool hasText() const;
    void fillFontList(vorn::CTextEngineBase* engine);
    // The next tick applies the change at once, without the pause.
    void OnChangedNow();
    void setPreviewTarget(const TextPreviewTarget& target) { previewTarget_ = target; }

    // --- Presets (the save and restore dialogs of the preset base) ------------------
    QString settingsKey() const override;
    // The style without its lines as a JSON object; empty when it cannot be
    // written.
    QJsonObject toJson() const override;
    // Loads a preset object into the controls (emptying the text); an object
    // that is not a complete text style changes nothing.
    void fromJson(const QJsonObject& object) override;
    // A preset file restored keeping the typed text; applied at the next tick.
    void restoreSettings(const QString& fileName) override;
    // Restores a preset object keeping the typed text; false, controls
    // unchanged, when it is not a complete text style.
    bool restorePreset(const QJsonObject& object);
    QString defaultPresetTitle() const override;
    QString defaultPresetNote() const override;

    QSize sizeHint() const override { return QSize(400, 1); }

    // --- Process-wide values ------------------------------------------------------
    static DialogText* currentDialog;
    static int lastFontIndex;
    static vorn::CTextEngineBase* lastFontEngine;
    static double lastCharSize;
    static int lastUnitIndex;
    static bool lastAntiAlias;
    static bool lastVertical;
    static int lastCharSpacing;
    static int lastLineSpacing;
    static RememberedDialogPosition lastPosition;

    // --- Controls (read by the tests) ---------------------------------------------
    QComboBox* fontCombo = nullptr;
    QComboBox* sizeCombo = nullptr;
    QToolButton* sizeMinusButton = nullptr;
    QToolButton* sizePlusButton = nullptr;
    QComboBox* unitCombo = nullptr;
    QCheckBox* antiAliasCheck = nullptr;
    QSpinBox* charSpacingSpin = nullptr;
    QSpinBox* lineSpacingSpin = nullptr;
    QComboBox* alignCombo = nullptr;
    QCheckBox* boldCheck = nullptr;
    QCheckBox* italicCheck = nullptr;
    QCheckBox* strikeCheck = nullptr;
    QCheckBox* verticalCheck = nullptr;
    WidgetTextColor* colorWidget = nullptr;
    QPlainTextEdit* textEdit = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    int applyTimerId = 0;
    std::uint32_t lastChangeMs = 0;
    bool changePending = false;
    // The pause's clock (vorn::ElapsedMs); a test may put its own.
    std::function<std::int64_t()> clock;

public slots:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void onFontSelect(int index);
    void onCharSize();
    void onCharSpacing(int value);
    void onLineSpacing(int value);
    void onBoldItalicStrike();
    void onSizeMinus();
    void onSizePlus();
    void timerEvent(QTimerEvent* event) override;

private slots:
    void OnChanged();

private:
    bool readJson(const QJsonObject& object);
    void updateOkButton();
    double sizeValue() const;
    void setSizeText(const QString& text);

    ConfigFile* config_ = nullptr;
    vorn::CTextEngineBase* textEngine = nullptr;
    QIntValidator* sizeValidator = nullptr;
    TextPreviewTarget previewTarget_;
};
