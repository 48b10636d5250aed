#pragma once
// The text area of the brush-script editor: a plain-text editor with line
// numbers in a gutter and a light band on the cursor's line, and the
// highlighter of the brush-script vocabulary (entry points and bs_
// functions), Lua keywords and library functions, strings and comments.
// Each line is coloured on its own: long strings and block comments that
// span lines are not recognised.
#include <QPlainTextEdit>
#include <QRegExp>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <vector>

class LineNumberArea;

class CodeEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CodeEditor(QWidget* parent = nullptr);

    void lineNumberAreaPaintEvent(QPaintEvent* event);
    // 3 pixels plus one '9' per digit of the line count.
    int lineNumberAreaWidth() const;
    QWidget* lineNumberArea() const;

public slots:
    void updateLineNumberAreaWidth(int newBlockCount);
    void highlightCurrentLine();
    void updateLineNumberArea(const QRect& rect, int dy);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LineNumberArea* gutter = nullptr;
};

class LineNumberArea : public QWidget {
    Q_OBJECT
public:
    explicit LineNumberArea(CodeEditor* editor);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CodeEditor* editor;
};

class HighlighterBS : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit HighlighterBS(QTextDocument* document);

    // The names coloured as script API, in their order.
    static const std::vector<QString>& scriptNames();

protected:
    void highlightBlock(const QString& text) override;

private:
    struct Rule {
        QRegExp pattern;
        QTextCharFormat format;
    };
    std::vector<Rule> rules;
};
