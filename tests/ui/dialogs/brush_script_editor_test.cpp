// The brush-script text area: what the highlighter colours on a line, and
// the line-number gutter's width and the current-line band.
#include "ui/dialogs/brush_script_editor.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace brush_script_editor_test {

// The order matters: lookName uses the value as an index into its array, so a new look needs a
// name at the same position there.
enum class Look { Plain, Api, Keyword, Library, String, Comment };

const char* lookName(Look look)
{
    const char* names[] = {"plain", "api", "keyword", "library", "string", "comment"};
    return names[static_cast<int>(look)];
}

// What the highlighter gave the character at `at` of the document's line.
Look lookAt(const QTextDocument& document, int line, int at)
{
    // Reads the formats laid over the line by its layout, not the text's own character formats,
    // because that is where a Qt syntax highlighter puts its colours.
    const QTextBlock block = document.findBlockByNumber(line);
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        // A range is half-open: start 2 and length 3 covers characters 2, 3 and 4.
        if (at < range.start || at >= range.start + range.length)
            continue;
        const QColor colour = range.format.foreground().color();
        // 75 is the bold weight on Qt 5's font scale. Weight is checked with colour, so a right
        // colour in the wrong weight counts as unexpected.
        const bool bold = range.format.fontWeight() == 75;
        if (colour == QColor(Qt::darkBlue) && bold)
            return Look::Api;
        if (colour == QColor(Qt::darkMagenta) && bold)
            return Look::Keyword;
        if (colour == QColor(Qt::darkCyan) && bold)
            return Look::Library;
        if (colour == QColor(Qt::darkGreen) && !bold)
            return Look::String;
        if (colour == QColor(Qt::gray) && !bold)
            return Look::Comment;
        // ADD_FAILURE does not leave the function, so the search goes on and may still return
        // Plain. The recorded failure keeps an unknown format from passing as a row that expects
        // Plain.
        ADD_FAILURE() << "unexpected format at " << at;
    }
    return Look::Plain;
}

TEST(BrushScriptHighlighter, ColoursEachLineByItsRulesInOrder)
{
    struct Case {
        const char* text;
        const char* word; // its first character is checked
        Look look;
    };
    // The rows pin limits as well as matches. Names match as whole words, so bs_widthx and mainly
    // stay plain, while bs_air and bs_base are plain despite their prefix. mathXabs counts as a
    // library name, so the separator need not be a dot. A string runs from the first quote to the
    // last, which colours the x between "a" and "b", but a comment wins over quotes that follow
    // its dashes.
    const Case cases[] = {
        {"function main( x, y, p )", "function", Look::Keyword},
        {"function main( x, y, p )", "main", Look::Api},
        {"function main( x, y, p )", "x", Look::Plain},
        {"  bs_pixel_set( x,y, 0, 0, 0, 255 )", "bs_pixel_set", Look::Api},
        {"  local w = bs_width_max()", "bs_width_max", Look::Api},
        {"  local w = bs_widthx + mainly", "bs_widthx", Look::Plain},
        {"  local w = bs_widthx + mainly", "mainly", Look::Plain},
        {"  bs_air( 1 ) bs_base( 2 )", "bs_air", Look::Plain},
        {"  bs_air( 1 ) bs_base( 2 )", "bs_base", Look::Plain},
        {"  bs_param10() + param3()", "bs_param10", Look::Api},
        {"  bs_param10() + param3()", "param3", Look::Api},
        {"  local a = math.floor( b )", "math.floor", Look::Library},
        {"  local a = mathXabs( b )", "mathXabs", Look::Library},
        {"  local a = string.format( b )", "string.format", Look::Library},
        {"  n = \"end of it\"", "end", Look::String},
        {"  n = \"a\" .. x .. \"b\"", "x", Look::String},
        {"  n = \"a\" -- say \"b\" then", "a\"", Look::String},
        {"  n = \"a\" -- say \"b\" then", "--", Look::Comment},
        {"  n = \"a\" -- say \"b\" then", "then", Look::Comment},
        {"  n = \"a\" -- say \"b\" then", "b\"", Look::Comment},
        {"--[[ while", "while", Look::Comment},
        {"end --", "end", Look::Keyword},
    };
    for (const Case& c : cases) {
        // Declared before the highlighter, so it is destroyed after the highlighter attached to
        // it.
        QTextDocument document;
        HighlighterBS highlighter(&document);
        document.setPlainText(QString::fromUtf8(c.text));
        // No event loop runs here, so colouring is requested directly before lookAt reads the
        // result.
        highlighter.rehighlight();
        const int at = QString::fromUtf8(c.text).indexOf(QString::fromUtf8(c.word));
        // Stops on a row whose word is not in its text; otherwise -1 would match no range and look
        // Plain.
        ASSERT_GE(at, 0) << c.text;
        const Look look = lookAt(document, 0, at);
        EXPECT_EQ(look, c.look) << c.text << " at \"" << c.word << "\": " << lookName(look);
    }
}

TEST(BrushScriptHighlighter, BlockCommentsAndLongStringsEndWithTheirLine)
{
    QTextDocument document;
    HighlighterBS highlighter(&document);
    document.setPlainText(QStringLiteral("x = 1 --[[ open\nwhile inside ]]\ns = [[ long\nand more ]]"));
    highlighter.rehighlight();
    EXPECT_EQ(lookAt(document, 0, 0), Look::Plain);
    // Offset 6 is the first dash of the comment, after the six characters of "x = 1 ".
    EXPECT_EQ(lookAt(document, 0, 6), Look::Comment);
    EXPECT_EQ(lookAt(document, 1, 0), Look::Keyword) << "the next line is code again";
    // "and" is a keyword here although the [[ string opened on the line above has not been closed
    // yet.
    EXPECT_EQ(lookAt(document, 3, 0), Look::Keyword);
    // The number of script names is fixed here, so adding or removing one means changing this
    // count too.
    EXPECT_EQ(HighlighterBS::scriptNames().size(), 72u);
}

TEST(BrushScriptEditor, GutterGrowsByOneDigitAtTenLinesAndReadOnlyHasNoBand)
{
    CodeEditor editor;
    const int digit = editor.fontMetrics().horizontalAdvance(QLatin1Char('9'));
    // An empty document still has one line, so the gutter starts with room for one digit plus 3
    // pixels.
    EXPECT_EQ(editor.lineNumberAreaWidth(), 3 + digit);
    EXPECT_EQ(editor.lineNumberArea()->sizeHint().width(), 3 + digit);
    editor.setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"));
    EXPECT_EQ(editor.lineNumberAreaWidth(), 3 + digit);
    editor.appendPlainText(QStringLiteral("10"));
    EXPECT_EQ(editor.lineNumberAreaWidth(), 3 + 2 * digit);
    editor.resize(200, 80);
    // Qt holds back a hidden widget's resize event until it is shown, so the viewport position is
    // read after this.
    editor.show();
    EXPECT_EQ(editor.viewport()->x() - editor.contentsRect().x(), 3 + 2 * digit) << "the text starts after the gutter";

    editor.highlightCurrentLine();
    ASSERT_EQ(editor.extraSelections().size(), 1);
    EXPECT_EQ(editor.extraSelections()[0].format.background().color(), QColor(240, 240, 240));
    // The editor has just had a band, so the empty list below shows that read-only mode removes it
    // and does not merely avoid adding one.
    editor.setReadOnly(true);
    editor.highlightCurrentLine();
    EXPECT_TRUE(editor.extraSelections().isEmpty());

    // The gutter paints without trouble.
    EXPECT_FALSE(editor.lineNumberArea()->grab().isNull());
}

} // namespace brush_script_editor_test
