// Edits through the real controls keep every byte the user did not touch:
// bytes that are not UTF-8, no-break spaces, line breaks and characters the
// controls would take for breaks of their own.

#include "core/MemoFile.h"
#include "ui/qt/ByteLineEdit.h"
#include "ui/qt/ByteMemo.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// Where the caret goes before the key of an Edit.
enum class Place { Start, Middle, End };

// One user edit: place the caret, then press Backspace or type "x".
struct Edit {
    Place place;
    int rightPresses;  // from the start, for Place::Middle
    bool backspace;    // else "x" is typed
};

// The keys a user presses for edit, in a memo or in a one-line edit.
void perform(QWidget* control, const Edit& edit, bool memo)
{
    // In a multi-line memo, Ctrl+Home and Ctrl+End reach the start and end of the whole text,
    // whereas plain Home and End stay on the current line. The one-line edit needs no modifier.
    const Qt::KeyboardModifiers whole = memo ? Qt::ControlModifier : Qt::NoModifier;
    if (edit.place == Place::End) {
        QTest::keyClick(control, Qt::Key_End, whole);
    } else {
        QTest::keyClick(control, Qt::Key_Home, whole);
        // Right presses count characters, not bytes. In "a\xC2\xA0b..." two presses step over "a"
        // and the no-break space, so "x" lands just before "b".
        for (int i = 0; edit.place == Place::Middle && i < edit.rightPresses; ++i)
            QTest::keyClick(control, Qt::Key_Right);
    }
    // Erases the character before the caret. In "ok\xE2\x82", after two presses this removes "k"
    // and leaves "o\xE2\x82".
    if (edit.backspace)
        QTest::keyClick(control, Qt::Key_Backspace);
    else
        QTest::keyClicks(control, QStringLiteral("x"));
}

// Where each line of a memo's text begins once it is laid out at its width.
QList<int> lineStarts(QPlainTextEdit& memo)
{
    // Positions are in document characters, not bytes.
    QList<int> starts;
    QTextDocument* document = memo.document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // Asking for the bounding rectangle makes the layout lay the block out first, so lineCount
        // and lineAt reflect the current width.
        document->documentLayout()->blockBoundingRect(block);
        for (int line = 0; line < block.layout()->lineCount(); ++line)
            starts << block.position() + block.layout()->lineAt(line).textStart();
    }
    return starts;
}

// Both as in the window: no scroll bars to take the width away.
void withoutScrollBars(QPlainTextEdit& memo)
{
    // Both the memo under test and the reference get the same viewport width, so only their
    // wrapping rules can differ.
    memo.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo.resize(185, 21);
}

// A memo as Qt wraps it by default: at word boundaries, and anywhere within a
// word too long for a line.
QList<int> wordWrappedLineStarts(const QString& text)
{
    // A plain QPlainTextEdit with Qt's default wrap mode, used as the reference.
    QPlainTextEdit reference;
    withoutScrollBars(reference);
    reference.show();
    // An empty list cannot equal the memo's line starts, of which there are more than two, so a
    // reference that is never exposed fails the comparison.
    if (!QTest::qWaitForWindowExposed(&reference))
        return {};
    // The text is set after showing, so the layout uses the width actually shown.
    reference.setPlainText(text);
    return lineStarts(reference);
}

}  // namespace

// Lets Place serve as a QTest data column and work with QFETCH.
Q_DECLARE_METATYPE(Place)

class ByteControlsTest : public QObject {
    Q_OBJECT

private slots:
    void editKeepsUntouchedBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Place>("place");
        QTest::addColumn<int>("rightPresses");
        QTest::addColumn<bool>("backspace");
        QTest::addColumn<QByteArray>("expected");
        // Rows containing line breaks set memoOnly, so they skip the one-line edit.
        QTest::addColumn<bool>("memoOnly");

        // \xE9 on its own is not valid UTF-8.
        const QByteArray latin1Directory("/home/j\xE9");
        QTest::newRow("Latin-1 byte, typed at the end")
            << latin1Directory << Place::End << 0 << false << QByteArray("/home/j\xE9x") << false;
        QTest::newRow("Latin-1 byte, typed at the start")
            << latin1Directory << Place::Start << 0 << false << QByteArray("x/home/j\xE9") << false;
        // Five presses pass "/home", so "x" goes in before "/j".
        QTest::newRow("Latin-1 byte, typed in the middle")
            << latin1Directory << Place::Middle << 5 << false << QByteArray("/homex/j\xE9") << false;
        QTest::newRow("Latin-1 byte, erased at the end")
            << latin1Directory << Place::End << 0 << true << QByteArray("/home/j") << false;
        QTest::newRow("no-break space and bytes of a surrogate")
            << QByteArray("a\xC2\xA0" "b\xED\xA0\x80") << Place::Middle << 2 << false
            << QByteArray("a\xC2\xA0xb\xED\xA0\x80") << false;
        // Each byte of the overlong form is a character of its own, so three presses pass \xC0,
        // \xAF and "/".
        QTest::newRow("overlong form and a code beyond Unicode")
            << QByteArray("\xC0\xAF/\xF4\x90\x80\x80") << Place::Middle << 3 << false
            << QByteArray("\xC0\xAF/x\xF4\x90\x80\x80") << false;
        QTest::newRow("a cut sequence at the end, erased before it")
            << QByteArray("ok\xE2\x82") << Place::Middle << 2 << true << QByteArray("o\xE2\x82") << false;
        // Two presses: the first passes \xFF, and the second passes the whole four-byte character.
        QTest::newRow("a character beyond the first plane beside stray bytes")
            << QByteArray("\xFF\xF0\x9F\x8E\xAE\xFE") << Place::Middle << 2 << false
            << QByteArray("\xFF\xF0\x9F\x8E\xAEx\xFE") << false;
        // Typing at the end must not turn these bytes into line breaks.
        QTest::newRow("a character that looks like a line break")
            << QByteArray("a\xE2\x80\xA8" "b\xE2\x80\xA9") << Place::End << 0 << false
            << QByteArray("a\xE2\x80\xA8" "b\xE2\x80\xA9x") << false;
        QTest::newRow("memo lines with CR LF and a lone LF")
            << QByteArray("one\r\ntw\xE9\nthree") << Place::End << 0 << false
            << QByteArray("one\r\ntw\xE9\nthreex") << true;
        // The lone CR stays a byte of the line, while the CR LF at the end remains a break.
        QTest::newRow("memo with a lone CR, typed at the start")
            << QByteArray("\xE9\rz\r\n") << Place::Start << 0 << false << QByteArray("x\xE9\rz\r\n") << true;
    }

    void editKeepsUntouchedBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Place, place);
        QFETCH(int, rightPresses);
        QFETCH(bool, backspace);
        QFETCH(QByteArray, expected);
        QFETCH(bool, memoOnly);
        const Edit edit{place, rightPresses, backspace};

        qmel::ByteMemo memo;
        memo.resize(185, 21);
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        memo.setBytes(bytes.toStdString());
        // The untouched bytes come back exactly before any edit is made.
        QCOMPARE(QByteArray::fromStdString(memo.bytes()), bytes);
        perform(&memo, edit, true);
        QCOMPARE(QByteArray::fromStdString(memo.bytes()), expected);

        if (memoOnly)
            return;
        qmel::ByteLineEdit line;
        line.resize(249, 21);
        line.show();
        QVERIFY(QTest::qWaitForWindowExposed(&line));
        // The one-line control is loaded through setFileEditText rather than setBytes.
        line.setFileEditText(bytes.toStdString());
        QCOMPARE(QByteArray::fromStdString(line.bytes()), bytes);
        perform(&line, edit, false);
        QCOMPARE(QByteArray::fromStdString(line.bytes()), expected);
    }

    // However the memo lays its text out, its lines break where a memo that
    // wraps at word boundaries (and anywhere in a longer word) breaks them,
    // before and after an edit.
    void wrapsAsAtWordBoundaries_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("typed");
        // 400 characters are far wider than a 185-pixel line, so Qt must break inside the word.
        const QByteArray word(400, 'x');
        QTest::newRow("one long word") << word << QStringLiteral(" ");
        QTest::newRow("long words on lines") << word + "\r\n" + word << QStringLiteral("-");
        QTest::newRow("a path") << QByteArray("/home/player/Games/Game Boy/DBoy emulator/") + word << QStringLiteral("y");
        QTest::newRow("a long word among short ones") << "a few words " + word + " and more" << QStringLiteral("z");
        QTest::newRow("a no-break space") << word + "\xC2\xA0" + word << QStringLiteral("x");
    }

    void wrapsAsAtWordBoundaries()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, typed);
        qmel::ByteMemo memo;
        withoutScrollBars(memo);
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        memo.setBytes(bytes.toStdString());
        const QList<int> starts = lineStarts(memo);
        // More than two lines, so the comparison covers several breaks.
        QVERIFY(starts.size() > 2);
        // The reference gets the memo's own document text, so both lay out the same characters.
        QCOMPARE(starts, wordWrappedLineStarts(memo.document()->toRawText()));

        // In the middle of the first line's word.
        QTest::keyClick(&memo, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(&memo, Qt::Key_Right);
        // A typed space or hyphen adds a break opportunity, so the wrap is checked again after the
        // edit.
        QTest::keyClicks(&memo, typed);
        QCOMPARE(lineStarts(memo), wordWrappedLineStarts(memo.document()->toRawText()));
    }

    // A new line typed into a memo is CR LF, whatever key made it.
    void typedLineBreaksAreCrLf()
    {
        qmel::ByteMemo memo;
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        // \xE9 is a stray byte that must survive next to the new breaks.
        memo.setBytes("a\xE9");
        QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&memo, Qt::Key_Return);
        QTest::keyClicks(&memo, QStringLiteral("b"));
        // Shift+Return inserts a line separator rather than a new paragraph, and it must still
        // come out as CR LF.
        QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(&memo, QStringLiteral("c"));
        QCOMPARE(QByteArray::fromStdString(memo.bytes()), QByteArray("a\xE9\r\nb\r\nc"));
    }

    // Typing or pasting beyond what a settings file holds is refused, so a
    // save never writes a file the next start rejects. Before: every key
    // (Ctrl+V, Return, a letter) at the memo's end.
    void memoStopsAtWhatALoadTakesBack_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("pasted");  // empty: keys typed
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QByteArray>("after");

        const int capacity = static_cast<int>(qmel::MemoCapacity);
        // Ready-made contents with no room left, and with exactly one byte left.
        const QByteArray full(capacity, 'x');
        const QByteArray nearlyFull(capacity - 1, 'x');
        QTest::newRow("60,000 characters pasted into an empty memo: cut at the capacity")
            << QByteArray() << QString(60000, QLatin1Char('r')) << QString() << false << QByteArray(capacity, 'r');
        QTest::newRow("a paste into a full memo: nothing")
            << full << QStringLiteral("abc") << QString() << false << full;
        QTest::newRow("a paste that fits: whole")
            << nearlyFull << QStringLiteral("y") << QString() << false << nearlyFull + "y";
        QTest::newRow("a paste over the whole selected text: whole")
            << full << QStringLiteral("/roms") << QString() << true << QByteArray("/roms");
        // "é" takes two UTF-8 bytes and only one is free, so none of it goes in.
        QTest::newRow("a two-byte character into the last byte: nothing")
            << nearlyFull << QStringLiteral("\u00e9") << QString() << false << nearlyFull;
        // Two bytes are free: "a" takes one, and the break would need CR LF, which is two, so the
        // paste stops before it and "b" is never reached.
        QTest::newRow("pasted lines: each break is CR LF, cut before a break that does not fit")
            << QByteArray(capacity - 2, 'x') << QStringLiteral("a\nb") << QString() << false
            << QByteArray(capacity - 2, 'x') + "a";
        QTest::newRow("a letter typed into a full memo: refused")
            << full << QString() << QStringLiteral("z") << false << full;
        QTest::newRow("a letter typed into the last byte: taken")
            << nearlyFull << QString() << QStringLiteral("z") << false << nearlyFull + "z";
        // Return would need two bytes.
        QTest::newRow("Return into the last byte: refused, a line break is two")
            << nearlyFull << QString() << QStringLiteral("\n") << false << nearlyFull;
        QTest::newRow("a letter typed over the whole selected text of a full memo: taken")
            << full << QString() << QStringLiteral("z") << true << QByteArray("z");
    }

    void memoStopsAtWhatALoadTakesBack()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, pasted);
        QFETCH(QString, typed);
        QFETCH(bool, selectAll);
        QFETCH(QByteArray, after);

        qmel::ByteMemo memo;
        memo.resize(185, 21);
        memo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&memo));
        memo.setBytes(before.toStdString());
        // Ctrl+A makes the insert replace everything; otherwise the caret sits at the end.
        if (selectAll)
            QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
        else
            QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
        if (!pasted.isEmpty()) {
            QApplication::clipboard()->setText(pasted);
            // The paste goes through the system clipboard and the Ctrl+V key, as a user does it.
            QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
        }
        for (const QChar key : typed) {
            // "\n" in typed stands for a press of the Return key.
            if (key == QLatin1Char('\n'))
                QTest::keyClick(&memo, Qt::Key_Return);
            else
                QTest::keyClicks(&memo, QString(key));
        }
        const std::string bytes = memo.bytes();
        QCOMPARE(QByteArray::fromStdString(bytes), after);
        // The result must also pass memoTextFits, so saving it stays within the limit.
        QVERIFY(qmel::memoTextFits(bytes));
    }
};

QTEST_MAIN(ByteControlsTest)
#include "ByteControlsTest.moc"
