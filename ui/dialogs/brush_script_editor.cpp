/*
 * Provides a plain-text editor with a line-number gutter, and a highlighter that colours script
 * text one block at a time. The editor reserves a left viewport margin as wide as its largest line
 * number needs and lays the gutter widget over it, while Qt's block-count and update signals keep
 * margin, scrolling and repainting in step. The gutter has no text state of its own: its paint
 * event calls back into the editor, which can reach the protected block geometry. The highlighter
 * fills an ordered rule list in its constructor and runs the whole list over each block, so a
 * later rule wins where two overlap.
 */
#include "ui/dialogs/brush_script_editor.h"

#include <QPainter>
#include <QTextBlock>

namespace {

constexpr int kBoldWeight = 75;

QTextCharFormat colourFormat(Qt::GlobalColor colour, bool bold)
{
    QTextCharFormat format;
    format.setForeground(colour);
    if (bold)
        format.setFontWeight(kBoldWeight);
    return format;
}

const char* const kLuaKeywords[] = {"and",   "break", "do",  "else", "elseif", "end",    "false",
                                    "for",   "function", "if", "in", "local",  "nil",    "not",
                                    "or",    "repeat", "return", "then", "true", "until", "while"};

const char* const kLuaLibrary[] = {
    "math.abs",       "math.acos",    "math.asin",     "math.atan",      "math.atan2",    "math.ceil",
    "math.cos",       "math.cosh",    "math.deg",      "math.exp",       "math.floor",    "math.fmod",
    "math.frexp",     "math.huge",    "math.ldexp",    "math.log",       "math.log10",    "math.max",
    "math.min",       "math.modf",    "math.pi",       "math.pow",       "math.rad",      "math.random",
    "math.randomseed", "math.sin",    "math.sinh",     "math.sqrt",      "math.tan",      "math.tanh",
    "string.byte",    "string.char",  "string.dump",   "string.find",    "string.format", "string.gmatch",
    "string.gsub",    "string.len",   "string.lower",  "string.match",   "string.rep",    "string.reverse",
    "string.sub",     "string.upper", "table.concat",  "table.insert",   "table.maxn",    "table.remove",
    "table.sort",     "coroutine.create", "coroutine.resume", "coroutine.running", "coroutine.status",
    "coroutine.wrap", "coroutine.yield"};

} // namespace

// --- Editor and gutter -----------------------------------------------------------------------------

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent)
{
    // Created before the connections and the first margin update, because updateLineNumberArea and
    // resizeEvent dereference it. As a child of the editor it is deleted by Qt.
    gutter = new LineNumberArea(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &CodeEditor::updateLineNumberAreaWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeEditor::updateLineNumberArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CodeEditor::highlightCurrentLine);
    // The signals report changes only, so the first margin and the first band are set by hand. The
    // argument is ignored; the width comes from blockCount().
    updateLineNumberAreaWidth(0);
    highlightCurrentLine();
}

QWidget* CodeEditor::lineNumberArea() const
{
    return gutter;
}

int CodeEditor::lineNumberAreaWidth() const
{
    // Each division by ten drops one digit: 120 becomes 12, then 1, which leaves digits at 3. An
    // editor with 7 lines never enters the loop and keeps 1.
    int n = std::max(1, blockCount());
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return 3 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void CodeEditor::updateLineNumberAreaWidth(int)
{
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
}

void CodeEditor::updateLineNumberArea(const QRect& rect, int dy)
{
    // A vertical scroll moves the pixels already painted, so only the uncovered strip needs
    // painting. With dy of 0 the text changed in place, and the same vertical span of the gutter
    // is repainted.
    if (dy != 0)
        gutter->scroll(0, dy);
    else
        gutter->update(0, rect.y(), lineNumberAreaWidth(), rect.height());
    // An update that covers the whole viewport can follow a change, such as a new font, that
    // alters the digit width without altering the line count, so the margin is measured again.
    if (rect.contains(viewport()->rect()))
        updateLineNumberAreaWidth(0);
}

void CodeEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect r = contentsRect();
    // The gutter is no part of a layout, so it must be placed again on each resize. It starts at
    // the left edge of the contents rectangle, in the space that the viewport margin leaves free.
    gutter->setGeometry(QRect(r.left(), r.top(), lineNumberAreaWidth(), r.height()));
}

void CodeEditor::highlightCurrentLine()
{
    QList<QTextEdit::ExtraSelection> selections;
    if (!isReadOnly()) {
        QTextEdit::ExtraSelection band;
        band.format.setBackground(QColor(240, 240, 240, 255));
        // Extends the background over the full line instead of just the text under the cursor
        // selection.
        band.format.setProperty(QTextFormat::FullWidthSelection, true);
        band.cursor = textCursor();
        // Without this, text selected over several lines would be painted as part of the band. The
        // copy is cleared, so the user's own selection stays.
        band.cursor.clearSelection();
        selections.append(band);
    }
    // Replaces the whole previous list, which removes the band from the line the cursor left. A
    // read-only editor passes an empty list and so shows no band.
    setExtraSelections(selections);
}

void CodeEditor::lineNumberAreaPaintEvent(QPaintEvent* event)
{
    QPainter painter(gutter);
    painter.fillRect(event->rect(), Qt::lightGray);
    QTextBlock block = firstVisibleBlock();
    // contentOffset() turns document coordinates into viewport coordinates. The gutter starts at
    // the same height as the viewport, so these values serve as its own y positions.
    int top = static_cast<int>(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + static_cast<int>(blockBoundingRect(block).height());
    painter.setPen(Qt::black);
    while (block.isValid() && top <= event->rect().bottom()) {
        // Folded blocks and blocks above the dirty area are stepped over without drawing, but the
        // walk goes on to keep top and bottom right. Block numbers start at 0, hence the 1 added
        // for display.
        if (block.isVisible() && bottom >= event->rect().top())
            painter.drawText(0, top, gutter->width(), fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        block = block.next();
        top = bottom;
        bottom = top + static_cast<int>(blockBoundingRect(block).height());
    }
}

LineNumberArea::LineNumberArea(CodeEditor* owner) : QWidget(owner), editor(owner) {}

QSize LineNumberArea::sizeHint() const
{
    // Only the width carries meaning; the height comes from the editor's resizeEvent.
    return QSize(editor->lineNumberAreaWidth(), 0);
}

void LineNumberArea::paintEvent(QPaintEvent* event)
{
    editor->lineNumberAreaPaintEvent(event);
}

// --- Highlighter -----------------------------------------------------------------------------------------

const std::vector<QString>& HighlighterBS::scriptNames()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<QString> names = [] {
        std::vector<QString> list;
        const char* const fixed[] = {
            "main", "last", "bs_lang", "bs_setmode", "bs_width", "bs_width_max", "bs_width_min", "bs_distance",
            "bs_atan", "bs_rotate", "bs_grand", "bs_ms", "bs_count", "bs_canvas_width", "bs_canvas_height",
            "bs_canvas_dpi", "bs_canvas_angle", "bs_fore", "bs_bg", "bs_forebg", "bs_opaque", "bs_opacity",
            "bs_dir", "bs_normal", "bs_pixel_get", "bs_pixel_get_alpha", "bs_pixel_set", "bs_polygon",
            "bs_polygon_move", "bs_polygon_move_center", "bs_polygon_rotate", "bs_polygon_mul",
            "bs_polygon_clear", "bs_polygon_region", "bs_bezier_begin", "bs_bezier_c", "bs_bezier_v",
            "bs_bezier_y", "bs_bezier_l", "bs_bezier_m", "bs_bezier_move", "bs_bezier_move_center",
            "bs_bezier_rotate", "bs_bezier_mul", "bs_bezier_clear", "bs_bezier_region", "bs_fill", "bs_rect",
            "bs_ellipse", "default_size", "use_base", "bs_preview"};
        for (const char* name : fixed)
            list.push_back(QString::fromLatin1(name));
        for (int i = 1; i <= 10; ++i)
            list.push_back(QStringLiteral("param%1").arg(i));
        for (int i = 1; i <= 10; ++i)
            list.push_back(QStringLiteral("bs_param%1").arg(i));
        return list;
    }();
    return names;
}

HighlighterBS::HighlighterBS(QTextDocument* document) : QSyntaxHighlighter(document)
{
    const auto wordRule = [this](const QString& word, const QTextCharFormat& format) {
        // The word boundaries keep param1 from matching inside param10. They also keep it out of
        // bs_param1, since an underscore counts as a word character. The word itself is inserted
        // unescaped.
        rules.push_back({QRegExp(QStringLiteral("\\b") + word + QStringLiteral("\\b")), format});
    };
    const QTextCharFormat api = colourFormat(Qt::darkBlue, true);
    for (const QString& name : scriptNames())
        wordRule(name, api);
    const QTextCharFormat keyword = colourFormat(Qt::darkMagenta, true);
    for (const char* word : kLuaKeywords)
        wordRule(QString::fromLatin1(word), keyword);
    // The name is a pattern: its dot matches any one character.
    const QTextCharFormat library = colourFormat(Qt::darkCyan, true);
    for (const char* name : kLuaLibrary)
        wordRule(QString::fromLatin1(name), library);
    // Stands after the word rules so that a keyword inside quotes takes the string colour.
    // setFormat replaces the earlier format instead of merging with it, so the bold weight goes
    // too.
    rules.push_back({QRegExp(QStringLiteral("\".*\"")), colourFormat(Qt::darkGreen, false)});
    // Must stay last: it greys keywords, names and quoted text that follow the dashes.
    rules.push_back({QRegExp(QStringLiteral("--[^\n]*")), colourFormat(Qt::gray, false)});
}

void HighlighterBS::highlightBlock(const QString& text)
{
    for (const Rule& rule : rules) {
        // The search leaves its match state in this local copy, where matchedLength() reads it;
        // the stored rule is not touched.
        QRegExp pattern(rule.pattern);
        int index = pattern.indexIn(text);
        while (index >= 0) {
            const int length = pattern.matchedLength();
            setFormat(index, length, rule.format);
            // A rule cannot match empty text, but never loop on one that would.
            index = pattern.indexIn(text, index + std::max(length, 1));
        }
    }
}
