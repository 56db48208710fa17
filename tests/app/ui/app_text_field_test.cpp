/*
 * Drives AppTextField through synthetic key events, input method events, the clipboard and mime
 * data, and checks the text, height, direction, focus and painted pixels that result. Many tests
 * build a field, type a few letters, act on it and read text(), which leaves out a composition
 * that is not committed yet. Tests of focus and growth put the field into a shown window and let
 * events run before they measure. Language, theme, clipboard and caret flash time belong to the
 * whole application, so the fixture resets the look after each test and the caret tests put the
 * flash time back themselves.
 */
#include "app/ui/app_fonts.h"
#include "app/ui/app_text_field.h"
#include "app/ui/card.h"
#include "app/ui/theme.h"
#include "app/ui/theme_background.h"
#include "tests/support/screenshots.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

class AppTextFieldTest : public ::testing::Test {
protected:
    // A test that ends in German or in the dawn theme would otherwise hand its direction and
    // colours to the next one.
    void TearDown() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }
};

// A window that notes the keys its children leave unhandled.
class RecordingWindow : public QWidget {
public:
    QList<int> unhandledKeys;

protected:
    // Qt offers a key press to the parent only when the child ignored it, so an entry here proves
    // that the field did not accept the key. An accepted key leaves no trace in the list.
    void keyPressEvent(QKeyEvent *e) override { unhandledKeys.append(e->key()); }
};

void typeText(QWidget *w, const QString &text)
{
    // Sends a press and a release for each character straight to the widget, so the text passes
    // through the field's key handling, which setText() would go round.
    QTest::keyClicks(w, text);
}

// --- Keys -----------------------------------------------------------------------------

TEST_F(AppTextFieldTest, ReturnSubmitsOnceAndNeverInsertsALineBreak)
{
    AppTextField field(QStringLiteral("Goal"), 16);
    int submits = 0;
    typeText(&field, QStringLiteral("write"));
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(field.text(), QStringLiteral("write")); // no handler: nothing at all
    field.setOnSubmit([&] { ++submits; });
    QTest::keyClick(&field, Qt::Key_Return);
    // Enter on the keypad has a key code of its own, apart from Return. Each of the two must
    // submit exactly once, which makes 2.
    QTest::keyClick(&field, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(submits, 2);
    EXPECT_EQ(field.text(), QStringLiteral("write"));
}

TEST_F(AppTextFieldTest, ShiftReturnInsertsALineBreakWithoutSubmitting)
{
    AppTextField field(QStringLiteral("Thought"), 16);
    int submits = 0;
    // With a handler in place, a count that stays at 0 shows that Shift keeps the key from
    // submitting, not that nobody was listening.
    field.setOnSubmit([&] { ++submits; });
    typeText(&field, QStringLiteral("one"));
    QTest::keyClick(&field, Qt::Key_Return, Qt::ShiftModifier);
    typeText(&field, QStringLiteral("two"));
    EXPECT_EQ(field.text(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(submits, 0);
}

TEST_F(AppTextFieldTest, ASingleLineFieldNeverTakesALineBreak)
{
    // Each case starts from a field holding "ab"; act changes it, and expected is the whole text
    // afterwards, not just the added part.
    struct Case {
        const char *what;
        std::function<void(AppTextField &)> act;
        QString expected;
    };
    // The returned function keeps its own copy of the text, because it runs later, in the loop at
    // the end, when the argument is gone. It goes through the real clipboard and replaces what was
    // there.
    const auto paste = [](const QString &text) {
        return [text](AppTextField &field) {
            QGuiApplication::clipboard()->setText(text);
            field.paste();
        };
    };
    // In the pasted case each break turns into one space, and the pair \r\n counts as a single
    // break: "2\r\n3" becomes "2 3" and not "2  3".
    QList<Case> cases{
        {"Return", [](AppTextField &f) { QTest::keyClick(&f, Qt::Key_Return); }, QStringLiteral("ab")},
        {"Shift+Return", [](AppTextField &f) { QTest::keyClick(&f, Qt::Key_Return, Qt::ShiftModifier); },
         QStringLiteral("ab")},
        {"Shift+Enter",
         [](AppTextField &f) { QTest::keyClick(&f, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier); },
         QStringLiteral("ab")},
        {"pasted breaks",
         paste(QStringLiteral("1\n2\r\n3\r4") + QChar(QChar::ParagraphSeparator) + QStringLiteral("5")),
         QStringLiteral("ab1 2 3 4 5")},
    };
    // Every other character that breaks a line somewhere, each alone between two words.
    const QList<std::pair<const char *, QChar>> otherBreaks{
        {"pasted line separator", QChar(QChar::LineSeparator)},
        {"pasted vertical tab", QChar(u'\v')},
        {"pasted form feed", QChar(u'\f')},
        {"pasted next line", QChar(0x85)},
    };
    for (const auto &[what, breakChar] : otherBreaks)
        cases.append({what, paste(QStringLiteral("1") + breakChar + QStringLiteral("2")), QStringLiteral("ab1 2")});
    for (const Case &c : cases) {
        AppTextField field(QStringLiteral("Goal"), 16);
        field.setSingleLine(true);
        int submits = 0;
        field.setOnSubmit([&] { ++submits; });
        typeText(&field, QStringLiteral("ab"));
        c.act(field);
        EXPECT_EQ(field.text(), c.expected) << c.what;
        // The document is checked as well as the text, since a break that was merely shown as a
        // space would still leave a second block.
        EXPECT_EQ(field.document()->blockCount(), 1) << c.what;
    }
}

TEST_F(AppTextFieldTest, EscapeCancelsOrIsLeftToTheWindow)
{
    RecordingWindow window;
    // The window is the field's parent, and so the next stop for a key that the field ignores.
    auto *field = new AppTextField(QStringLiteral("Reason"), 16, &window);
    typeText(field, QStringLiteral("abc"));

    // No cancel handler is set yet, so Escape has to travel on to the window, where it could close
    // a dialog, for example.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(window.unhandledKeys, QList<int>{Qt::Key_Escape});

    int cancels = 0;
    field->setOnCancel([&] { ++cancels; });
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(window.unhandledKeys.size(), 1); // handled here, not passed on
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
}

TEST_F(AppTextFieldTest, TabAndShiftTabMoveTheFocusAndInsertNothing)
{
    // The order in which the three widgets join the window sets the order in which Tab visits
    // them, with the field in the middle.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QLineEdit;
    auto *field = new AppTextField(QStringLiteral("Goal"), 16);
    auto *after = new QLineEdit;
    layout->addWidget(before);
    layout->addWidget(field);
    layout->addWidget(after);
    window.show();
    window.activateWindow();
    // hasFocus() is true only in an active window, so without this wait the focus checks below
    // would fail for a reason that has nothing to do with the field.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    field->setFocus(Qt::OtherFocusReason);
    typeText(field, QStringLiteral("x"));
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    field->setFocus(Qt::OtherFocusReason);
    // A backward step can arrive as Key_Backtab or as Key_Tab with Shift held. Both forms are
    // tried, with the focus put back into the field in between, and both must reach the widget
    // before it.
    QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus());
    field->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(field, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus());
    EXPECT_EQ(field->text(), QStringLiteral("x"));
}

TEST_F(AppTextFieldTest, TabWithoutAWindowIsStillUsedUp)
{
    AppTextField field(QStringLiteral("Goal"), 16);
    typeText(&field, QStringLiteral("a"));
    // The event is built by hand because its accepted flag is read after delivery, which
    // QTest::keyClick() gives no access to. The field stands alone, so there is no other widget to
    // take the focus, and still the tab must not become text.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(&field, &tab);
    EXPECT_TRUE(tab.isAccepted());
    EXPECT_EQ(field.text(), QStringLiteral("a"));
}

// Alt+Tab reaches the field while a shield holds the keyboard; Ctrl+Tab and the logo key's
// Tab are the window's or the desktop's. None of them types, in a thought or a one-line field.
TEST_F(AppTextFieldTest, NoModifierMakesTabACharacter)
{
    // The text of a key event is separate from its key code, and it is what a text editor inserts.
    // The cases vary key and modifiers and keep a tab character as the text.
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    const QList<Case> cases{
        {"Alt+Tab", Qt::Key_Tab, Qt::AltModifier, QStringLiteral("\t")},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, QStringLiteral("\t")},
        {"Ctrl+Alt+Tab", Qt::Key_Tab, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("\t")},
        {"Meta+Tab", Qt::Key_Tab, Qt::MetaModifier, QStringLiteral("\t")},
        {"Alt+Shift+Tab", Qt::Key_Backtab, Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("\t")},
        {"Ctrl+I as a tab", Qt::Key_I, Qt::ControlModifier, QStringLiteral("\t")},
        {"Ctrl+Alt+I as a tab (AltGr)", Qt::Key_I, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("\t")},
        {"a key carrying a tab", Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\t")},
        {"keypad Tab", Qt::Key_Tab, Qt::KeypadModifier, QStringLiteral("\t")},
    };
    for (const bool singleLine : {false, true}) {
        for (const Case &c : cases) {
            RecordingWindow window;
            auto *layout = new QVBoxLayout(&window);
            auto *field = new AppTextField(QStringLiteral("Thought"), 18);
            field->setSingleLine(singleLine);
            layout->addWidget(field);
            window.show();
            field->setFocus(Qt::OtherFocusReason);
            typeText(field, QStringLiteral("a"));
            // Built by hand so that the key code, modifiers and text are exactly those of the
            // case, even in odd pairings such as Key_I with a tab.
            QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
            QApplication::sendEvent(field, &press);
            // The letter goes straight to the field, wherever the focus is by now. "ab" therefore
            // shows both that no tab came in and that the field still takes text at the same
            // place.
            typeText(field, QStringLiteral("b"));
            EXPECT_EQ(field->text(), QStringLiteral("ab")) << c.name << (singleLine ? " single line" : "");
            // With Ctrl or Alt, left to the window, as keys the field does not use are.
            if (c.modifiers & (Qt::ControlModifier | Qt::AltModifier)) {
                EXPECT_EQ(window.unhandledKeys, QList<int>{c.key}) << c.name;
            }
        }
    }
}

// Pasted, dropped or composed text brings no tab character into any field either: each tab
// becomes a space.
TEST_F(AppTextFieldTest, APastedOrComposedTabBecomesASpace)
{
    struct Case {
        const char *name;
        std::function<void(AppTextField &)> act;
    };
    // The clipboard and an input method reach the field by different routes, so each needs its own
    // proof. The tab at the end must become a space too and not be trimmed: "a", then "1\t2\t",
    // then "b" gives "a1 2 b".
    const QList<Case> cases{
        {"pasted",
         [](AppTextField &f) {
             QGuiApplication::clipboard()->setText(QStringLiteral("1\t2\t"));
             f.paste();
         }},
        {"committed by an input method",
         [](AppTextField &f) {
             QInputMethodEvent commit;
             commit.setCommitString(QStringLiteral("1\t2\t"));
             QApplication::sendEvent(&f, &commit);
         }},
    };
    for (const bool singleLine : {false, true}) {
        for (const Case &c : cases) {
            AppTextField field(QStringLiteral("Thought"), 16);
            field.setSingleLine(singleLine);
            typeText(&field, QStringLiteral("a"));
            c.act(field);
            typeText(&field, QStringLiteral("b"));
            EXPECT_EQ(field.text(), QStringLiteral("a1 2 b")) << c.name << (singleLine ? " single line" : "");
        }
    }
}

// A paste whose clipboard gave no answer, or an answer without text, inserts nothing and
// keeps what was typed, in a single-line and a multi-line field; a drop of such data is
// refused before it reaches the field.
TEST_F(AppTextFieldTest, APasteOfNothingOrOfNoTextInsertsNothing)
{
    // Makes the two mime functions public, so that a test can hand over any data, even a null
    // pointer, without a clipboard or a drag.
    struct Field : AppTextField {
        using AppTextField::AppTextField;
        using AppTextField::canInsertFromMimeData;
        using AppTextField::insertFromMimeData;
    };
    QMimeData empty;
    QMimeData emptyText;
    // Text was set here but it is empty, whereas the object above never had anything set. The two
    // must be treated alike.
    emptyText.setText(QString());
    QMimeData picture;
    picture.setData(QStringLiteral("image/png"), QByteArray("\x89PNG"));
    // Markup without a plain text beside it counts as no text, although it contains a readable
    // word.
    QMimeData html;
    html.setHtml(QStringLiteral("<b>bold</b>"));
    // The list only points at the objects above, which live until the end of the test, so one set
    // of sources serves both kinds of field.
    const QList<std::pair<const char *, const QMimeData *>> sources{
        {"null", nullptr}, {"empty", &empty}, {"empty text", &emptyText}, {"a picture", &picture}, {"markup", &html}};
    for (const bool singleLine : {false, true}) {
        for (const auto &[name, source] : sources) {
            Field field(QStringLiteral("Reason"), 16);
            field.setSingleLine(singleLine);
            typeText(&field, QStringLiteral("kept"));
            EXPECT_FALSE(field.canInsertFromMimeData(source)) << name;
            // Called in spite of the refusal just checked: inserting has to do nothing by itself
            // as well, also for a null source.
            field.insertFromMimeData(source);
            EXPECT_EQ(field.text(), QStringLiteral("kept")) << name << (singleLine ? " single line" : "");
            // Typing goes on where it was.
            typeText(&field, QStringLiteral("!"));
            EXPECT_EQ(field.text(), QStringLiteral("kept!")) << name;
        }
    }
    // Text still comes in.
    Field field(QStringLiteral("Reason"), 16);
    QMimeData text;
    text.setText(QStringLiteral("a reason"));
    EXPECT_TRUE(field.canInsertFromMimeData(&text));
    field.insertFromMimeData(&text);
    EXPECT_EQ(field.text(), QStringLiteral("a reason"));
}

// --- Input methods --------------------------------------------------------------------

TEST_F(AppTextFieldTest, InputMethodTextIsCommittedAndSurvivesALanguageChange)
{
    // The field has to be built in Persian, so that its right-to-left direction can be told from
    // the English one that comes later.
    screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
    AppTextField field(QStringLiteral("فکر"), 16);
    typeText(&field, QStringLiteral("a "));

    // The first argument is the text still being composed. It is shown at the cursor but is not
    // part of the document until a commit string arrives.
    QInputMethodEvent compose(QStringLiteral("سل"), {});
    QApplication::sendEvent(&field, &compose);
    EXPECT_TRUE(field.isComposing());
    EXPECT_EQ(field.text(), QStringLiteral("a ")); // the composition is not text yet
    // The composition lives in the layout of the block that holds the cursor, so it is read from
    // there and not from text().
    const QTextBlock block = field.document()->firstBlock();
    EXPECT_EQ(block.layout()->preeditAreaText(), QStringLiteral("سل"));

    // A change of language during the composition leaves the stored text alone...
    screenshots::applyLook(AppLanguage::english, ColorTheme::dawn);
    EXPECT_EQ(field.document()->defaultTextOption().textDirection(), Qt::RightToLeft);
    EXPECT_EQ(field.document()->firstBlock().layout()->preeditAreaText(), QStringLiteral("سل"));

    // ...and follows once it is committed.
    QInputMethodEvent commit;
    // This event has a commit string and no composition of its own, so it ends the composition and
    // puts the final word in its place. The stored "a " stays in front of it.
    commit.setCommitString(QStringLiteral("سلام"));
    QApplication::sendEvent(&field, &commit);
    EXPECT_FALSE(field.isComposing());
    EXPECT_EQ(field.text(), QStringLiteral("a سلام"));
    // English was chosen while the composition was open; the direction held back then is applied
    // now, without another change of language.
    EXPECT_EQ(field.document()->defaultTextOption().textDirection(), Qt::LeftToRight);
}

TEST_F(AppTextFieldTest, SettingTheSameTextFromOutsideKeepsCursorAndUndo)
{
    AppTextField field(QStringLiteral("Goal"), 16);
    typeText(&field, QStringLiteral("abc"));
    QTextCursor c = field.textCursor();
    // Position 1 is neither the start nor the end of "abc", so a cursor that was reset by
    // replacing the text would be noticed.
    c.setPosition(1);
    field.setTextCursor(c);
    field.setText(QStringLiteral("abc"));
    EXPECT_EQ(field.textCursor().position(), 1);
    // The typing left something to undo. Replacing the text with an equal one would lose that
    // history, so it must be skipped.
    EXPECT_TRUE(field.document()->isUndoAvailable());
    // A different text (cleared after a save) replaces it.
    field.setText(QString());
    EXPECT_TRUE(field.text().isEmpty());
}

// --- Direction, colours, placeholder --------------------------------------------------

struct DirectionCase {
    // Also used as the name of the generated test, so it may hold only letters, digits and
    // underscores and must differ from case to case.
    const char *name;
    AppLanguage language;
    // When set, the direction stays left to right whatever the language, as the last case shows
    // with Persian.
    bool forcedLeftToRight;
    Qt::LayoutDirection direction;
};

class AppTextFieldDirection : public AppTextFieldTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(AppTextFieldDirection, FollowsTheLanguageUnlessForced)
{
    const DirectionCase c = GetParam();
    AppTextField field(QStringLiteral("x"), 16);
    // Set before the language changes, so that the forced direction also has to survive the update
    // that the change brings.
    field.setLeftToRight(c.forcedLeftToRight);
    screenshots::applyLook(c.language, ColorTheme::dusk);
    const QTextOption option = field.document()->defaultTextOption();
    EXPECT_EQ(field.textDirection(), c.direction);
    EXPECT_EQ(option.textDirection(), c.direction);
    // The mask keeps just the left and right bits, because an alignment can carry a vertical part
    // as well, which does not matter here.
    EXPECT_EQ(option.alignment() & (Qt::AlignLeft | Qt::AlignRight),
              c.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

INSTANTIATE_TEST_SUITE_P(Cases, AppTextFieldDirection,
                         ::testing::Values(DirectionCase{"Persian", AppLanguage::persian, false, Qt::RightToLeft},
                                           DirectionCase{"English", AppLanguage::english, false, Qt::LeftToRight},
                                           DirectionCase{"German", AppLanguage::german, false, Qt::LeftToRight},
                                           DirectionCase{"PersianForcedLeftToRight", AppLanguage::persian, true,
                                                         Qt::LeftToRight}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AppTextFieldTest, ColoursFollowTheThemeAndThePlaceholderNamesTheField)
{
    AppTextField field(QStringLiteral("What are you working on?"), 16);
    EXPECT_EQ(field.accessibleName(), QStringLiteral("What are you working on?"));
    // The same field goes through all the themes, so its palette has to follow each change and not
    // just be right when it is built.
    for (ColorTheme theme : colorTheme::allCases()) {
        screenshots::applyLook(AppLanguage::english, theme);
        EXPECT_EQ(field.palette().color(QPalette::Text), Theme::colors(theme).nsInk);
        EXPECT_EQ(field.palette().color(QPalette::PlaceholderText), Theme::colors(theme).nsMuted);
    }
    // The accessible name comes from the placeholder, so a new placeholder has to replace the name
    // that assistive tools read out.
    field.setPlaceholder(QStringLiteral("Another"));
    EXPECT_EQ(field.accessibleName(), QStringLiteral("Another"));
}

// --- Measuring ------------------------------------------------------------------------

double lineSpacing(double size)
{
    // Taken from the font itself and not written as a number, so the expected heights follow
    // whatever metrics the font has at that size.
    return QFontMetricsF(AppFonts::font(AppFontFace::regular, size)).lineSpacing();
}

TEST_F(AppTextFieldTest, AnEmptyFieldIsOneLineHighPlusItsInsets)
{
    AppTextField field(QStringLiteral("Goal"), 20);
    // The text height is rounded up first, then the insets of 0.8 times the font size are added
    // and the sum is rounded up again. With a line spacing of 24.3 at size 20 that is 25 + 16 =
    // 41.
    const int expected = int(std::ceil(std::ceil(lineSpacing(20)) + 0.8 * 20));
    EXPECT_EQ(field.heightForWidth(300), expected);
    // The preferred width is a fixed 240, and the preferred height of an empty field is the same
    // single line as above.
    EXPECT_EQ(field.sizeHint(), QSize(240, expected));
    // A width of 0 is measured as 1 and still gives a sensible height.
    EXPECT_EQ(field.heightForWidth(0), field.heightForWidth(1));
}

// Where the middle of the capitals of the first line lies, in the field's coordinates.
double capitalsCentre(const AppTextField &field)
{
    // Goes from the top of the field down to the baseline, then up by half the height of a
    // capital. With a viewport top of 8, a cursor top of 0, an ascent of 15 and a capital height
    // of 10, the middle lies at 8 + 0 + 15 - 5 = 18. The cursor has to be on the first line, since
    // its rectangle gives the top of that line.
    const QFontMetricsF m(AppFonts::font(AppFontFace::regular, field.fontSize()));
    return field.viewport()->geometry().top() + field.cursorRect().top() + m.ascent() - m.capHeight() / 2;
}

TEST_F(AppTextFieldTest, LeftToRightTextSitsInTheMiddleOfTheField)
{
    for (double size : {15.0, 18.0, 24.0}) {
        AppTextField field(QStringLiteral("Goal"), size);
        field.setLeftToRight(true);
        field.setText(QStringLiteral("Writing"));
        // The field gets exactly the height it asks for; in a taller one the middle would say
        // nothing about how the text is placed. One pixel of tolerance covers the rounding of that
        // height.
        field.resize(300, field.heightForWidth(300));
        EXPECT_NEAR(capitalsCentre(field), field.height() / 2.0, 1.0) << size;
        // Moving the text takes no room: the field is as high as before.
        EXPECT_EQ(field.height(), AppTextField(QStringLiteral("Goal"), size).heightForWidth(300));
    }
}

TEST_F(AppTextFieldTest, TextOnThreeLinesIsThreeLinesHigh)
{
    AppTextField field(QStringLiteral("Goal"), 16);
    field.setText(QStringLiteral("one\ntwo\nthree"));
    // The three lines are added before rounding: a spacing of 18.4 gives 55.2, so 56, and with
    // 12.8 of insets 69. Rounding each line up first would give 57 for the text, hence the
    // tolerance of 1.
    const int expected = int(std::ceil(std::ceil(3 * lineSpacing(16)) + 0.8 * 16));
    EXPECT_NEAR(field.heightForWidth(300), expected, 1);
}

TEST_F(AppTextFieldTest, TheFieldGrowsByWholeLinesAsTypedTextWraps)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Without margins the field is exactly as wide as the window, so its height can be compared
    // with heightForWidth(200).
    layout->setContentsMargins(0, 0, 0, 0);
    auto *field = new AppTextField(QStringLiteral("Thought"), 16);
    layout->addWidget(field);
    // The stretch takes up the spare height of the window; the field's own height then shows what
    // it asked for.
    layout->addStretch();
    window.resize(200, 400);
    window.show();
    QApplication::processEvents();
    const int oneLine = field->height();
    EXPECT_EQ(oneLine, field->heightForWidth(200));

    typeText(field, QStringLiteral("words that keep going well past the width of a narrow field"));
    // The first pass may itself post new layout events when the field asks for another height. The
    // second pass gives those a chance to run before the height is read.
    QApplication::processEvents();
    QApplication::processEvents();
    const int grown = field->height();
    EXPECT_GT(grown, oneLine);
    EXPECT_EQ(grown, field->heightForWidth(200));
    const double line = lineSpacing(16);
    const double extraLines = (grown - oneLine) / line;
    // Heights are whole pixels while the line spacing may be a fraction, so the quotient is only
    // near a whole number: 55 pixels at 18.4 a line is 2.99, close enough to 3.
    EXPECT_NEAR(extraLines, std::round(extraLines), 0.1) << "grows by whole lines";
    // Everything typed is visible: nothing is scrolled away.
    EXPECT_EQ(field->verticalScrollBar()->value(), 0);

    // Deleting the text shrinks it back to one line.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(field->height(), oneLine);
    screenshots::save(&window, QStringLiteral("text-field-emptied"));
}

// Where the lines of the field's first paragraph begin, after the first.
QList<int> lineStarts(const AppTextField &field)
{
    QList<int> starts;
    const QTextLayout *layout = field.document()->firstBlock().layout();
    for (int i = 1; i < layout->lineCount(); ++i)
        starts << layout->lineAt(i).textStart();
    return starts;
}

// Every field, one-line or not and in either direction, wraps long text at word boundaries
// and grows by whole lines; only a word longer than the line is broken inside.
TEST_F(AppTextFieldTest, EveryFieldWrapsAtWordsAndGrowsByWholeLines)
{
    // The last member says whether a break inside a word is expected, which is so only when one
    // word cannot fit on a line.
    struct Case {
        const char *name;
        bool singleLine;
        bool leftToRight;
        QString text;
        bool wordLongerThanTheLine;
    };
    const QList<Case> cases{
        {"thought", false, true, QStringLiteral("words that keep going well past the width of a narrow field"), false},
        {"goal", true, false, QStringLiteral("Finish the draft of the second chapter before lunch today"), false},
        {"Persian name", true, false,
         QStringLiteral("نوشتن فصل سوم کتاب و مرور یادداشت‌های جلسهٔ دیروز"),
         false},
        {"command", true, true, QStringLiteral("gsettings set org.gnome.desktop.notifications show-banners false"),
         false},
        {"one long word", true, true, QStringLiteral("https://example.org/a/very/long/path/without/any/space/in/it"),
         true},
    };
    for (const Case &c : cases) {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *field = new AppTextField(QStringLiteral("Goal"), 16);
        field->setSingleLine(c.singleLine);
        field->setLeftToRight(c.leftToRight);
        layout->addWidget(field);
        layout->addStretch();
        window.resize(260, 400);
        window.show();
        QApplication::processEvents();
        const int oneLine = field->height();
        ASSERT_EQ(oneLine, field->heightForWidth(260)) << c.name;

        // The text goes in as one piece, in contrast to the test above, where it is typed letter
        // by letter.
        field->insertPlainText(c.text);
        QApplication::processEvents();
        QApplication::processEvents();
        const QList<int> starts = lineStarts(*field);
        EXPECT_GE(starts.size(), 1) << c.name << ": wraps onto further lines";
        const int grown = field->height();
        EXPECT_EQ(grown, field->heightForWidth(260)) << c.name;
        const double extraLines = (grown - oneLine) / lineSpacing(16);
        // At least one more line is needed; 0.9 instead of 1 leaves room for the rounding to whole
        // pixels.
        EXPECT_GE(extraLines, 0.9) << c.name;
        EXPECT_NEAR(extraLines, std::round(extraLines), 0.1) << c.name << ": grows by whole lines";
        // Long text must wrap and not slide sideways, in a one-line field too, and the field must
        // be high enough to show it all.
        EXPECT_EQ(field->horizontalScrollBar()->value(), 0) << c.name;
        EXPECT_EQ(field->verticalScrollBar()->value(), 0) << c.name;
        // A line begins after a space or a hyphen, unless one word fills the line.
        bool midWord = false;
        for (int start : starts) {
            // The first line is not in the list, so start is at least 1 and the index is valid. If
            // a second line began at "that" in "words that", start would be 6 and the character at
            // 5 a space, which is a proper word boundary.
            const QChar before = c.text.at(start - 1);
            midWord = midWord || !(before.isSpace() || before == QLatin1Char('-'));
        }
        // Compared in both directions: ordinary text must have no break inside a word, and the
        // long address must have one.
        EXPECT_EQ(midWord, c.wordLongerThanTheLine) << c.name;
        // Wrapping is a matter of display only, so no line break may have found its way into the
        // text.
        EXPECT_EQ(field->text(), c.text) << c.name;
    }
}

TEST_F(AppTextFieldTest, ALongCompositionTakesRoomBeforeItIsCommitted)
{
    AppTextField field(QStringLiteral("Thought"), 16);
    // Measured at a narrow 150, so that the composition below needs more than one line. It is
    // never part of text(), yet its height has to count.
    const int oneLine = field.heightForWidth(150);
    QInputMethodEvent compose(
        QStringLiteral("یک ترکیب بلند که هنوز ثبت نشده و چند خط می‌گیرد"), {});
    QApplication::sendEvent(&field, &compose);
    EXPECT_GT(field.heightForWidth(150), oneLine);
    // An event with neither a composition nor a commit string drops what was being composed, so
    // the field must shrink back to one line.
    QInputMethodEvent cancel(QString(), {});
    QApplication::sendEvent(&field, &cancel);
    EXPECT_EQ(field.heightForWidth(150), oneLine);
}

// --- Focus on appear ------------------------------------------------------------------

TEST_F(AppTextFieldTest, FocusOnAppearTakesTheFocusWhenItsTimerFires)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *other = new QLineEdit;
    auto *field = new AppTextField(QStringLiteral("Goal"), 16);
    layout->addWidget(other);
    layout->addWidget(field);
    field->setFocusOnAppear(true);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The other field holds the focus first, so the check at the end can succeed only if the timer
    // moved it.
    other->setFocus();

    // The timer is found by its object name, so renaming it in the field would make this lookup
    // return null.
    auto *timer = field->findChild<QTimer *>(QStringLiteral("focusOnAppear"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 100);
    // Emits the signal directly, so the test need not wait for the 100 ms to pass or depend on how
    // busy the machine is.
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(AppTextFieldTest, FocusOnAppearDoesNothingForAHiddenField)
{
    // The field is never shown. The timer exists all the same once focus on appear is switched on,
    // and its signal must not pull the focus to a field nobody can see.
    AppTextField field(QStringLiteral("Goal"), 16);
    field.setFocusOnAppear(true);
    auto *timer = field.findChild<QTimer *>(QStringLiteral("focusOnAppear"));
    ASSERT_NE(timer, nullptr);
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_FALSE(field.hasFocus());
}

// --- Caret --------------------------------------------------------------------------

// How many pixels of the field's picture the caret changes: the focused field against the
// same field without the focus.
int caretPixels(AppTextField &field)
{
    // The field must have the focus on entry, in an active window and with blinking off, or the
    // first picture has no caret. Every differing pixel counts, so anything else that changes with
    // the focus would be counted too. The focus is given back before returning, so the caller's
    // later screenshot still shows the caret.
    const QImage on = field.viewport()->grab().toImage();
    field.clearFocus();
    const QImage off = field.viewport()->grab().toImage();
    field.setFocus(Qt::OtherFocusReason);
    int count = 0;
    for (int y = 0; y < on.height(); ++y)
        for (int x = 0; x < on.width(); ++x)
            if (on.pixel(x, y) != off.pixel(x, y))
                ++count;
    return count;
}

TEST_F(AppTextFieldTest, TheCaretShowsInEveryLanguageAndState)
{
    // A caret that never blinks off, so the picture always holds it.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    struct Case {
        AppLanguage language;
        QString text;
        bool leftToRight;
    };
    // Covers an empty field, where the caret has no letter to stand beside, as well as text that
    // runs with the language and, in "example.com" under Persian, against it.
    const QList<Case> cases{
        {AppLanguage::persian, QString(), false},
        {AppLanguage::persian, QStringLiteral("example.com"), false},
        {AppLanguage::persian, QStringLiteral("سلام"), false},
        {AppLanguage::english, QString(), false},
        {AppLanguage::english, QStringLiteral("Write"), false},
        {AppLanguage::german, QString(), true},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        screenshots::applyLook(c.language, ColorTheme::dawn);
        ThemeBackground window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new AppTextField(QStringLiteral("Goal"), 18);
        field->setLeftToRight(c.leftToRight);
        layout->addWidget(field);
        window.resize(300, 100);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus(Qt::OtherFocusReason);
        field->setText(c.text);
        // Lets pending layout and paint work finish, so that the pictures show the field with its
        // new text.
        QApplication::processEvents();
        const QString what = appLanguage::rawValue(c.language) + QStringLiteral(" '") + c.text + QLatin1Char('\'');
        ASSERT_TRUE(field->hasFocus());
        // Even a caret one pixel wide changes about as many pixels as it is high. Half the font
        // height is the least that counts as visible: at a height of 24, at least 12 pixels.
        EXPECT_GE(caretPixels(*field), QFontMetricsF(field->font()).height() / 2) << what.toStdString();
        // The index keeps the pictures of one language apart; without it the three Persian cases
        // would share a name.
        screenshots::save(&window,
                          QStringLiteral("text-field-caret-%1-%2").arg(appLanguage::rawValue(c.language)).arg(i));
    }
    QGuiApplication::styleHints()->setCursorFlashTime(flash);
}

// The caret is drawn in the text's colour of every theme, not as the inverse of what lies
// under it (mint on the dusk field, for one).
TEST_F(AppTextFieldTest, TheCaretTakesTheTextColourOfTheTheme)
{
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    for (const ColorTheme theme : {ColorTheme::dusk, ColorTheme::dawn, ColorTheme::aurora}) {
        for (const QString &text : {QString(), QStringLiteral("Write")}) {
            screenshots::applyLook(AppLanguage::english, theme);
            ThemeBackground window;
            auto *layout = new QVBoxLayout(&window);
            // The placeholder is left empty, so in the case without text the caret is all there is
            // to compare.
            auto *field = new AppTextField(QString(), 18);
            layout->addWidget(new Card(std::nullopt, 0, field));
            window.resize(300, 120);
            window.show();
            window.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
            field->setFocus(Qt::OtherFocusReason);
            field->setText(text);
            QApplication::processEvents();
            const QImage on = field->viewport()->grab().toImage();
            field->clearFocus();
            const QImage off = field->viewport()->grab().toImage();
            const QColor ink = Theme::colors(theme).nsInk;
            // Changed pixels are split in two: those in exactly the ink colour of the theme, and
            // those in another colour.
            int caret = 0, other = 0;
            // The conditional picks one of the two counters and the increment applies to that one.
            // A pixel that is the same in both pictures counts for neither.
            for (int y = 0; y < on.height(); ++y)
                for (int x = 0; x < on.width(); ++x)
                    if (on.pixel(x, y) != off.pixel(x, y))
                        ++(QColor(on.pixel(x, y)).rgb() == ink.rgb() ? caret : other);
            const std::string what = colorTheme::rawValue(theme).toStdString() + " '" + text.toStdString() + "'";
            EXPECT_GE(caret, QFontMetricsF(field->font()).height() / 2) << what;
            // Not one changed pixel may have another colour, so an inverted caret fails here, and
            // so would one with softened edges or any other mark that comes with the focus.
            EXPECT_EQ(other, 0) << what;
        }
    }
    QGuiApplication::styleHints()->setCursorFlashTime(flash);
}

// --- Screenshots ----------------------------------------------------------------------

TEST_F(AppTextFieldTest, ScreenshotsInEveryLook)
{
    // States no expectation of its own; it sets up one window with three fields for pictures to be
    // looked at.
    ThemeBackground window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(24, 24, 24, 24);
    auto *empty = new Card(std::nullopt, 0,
                           new AppTextField(QStringLiteral("امروز روی چه کار می‌کنی؟"), 18));
    auto *filled = new AppTextField(QStringLiteral("placeholder"), 18);
    // Long enough to wrap in a window 380 wide, and it mixes Persian with Latin words, so the
    // pictures show how both directions share a line.
    filled->setText(QStringLiteral(
        "نوشتن فصل سوم کتاب و مرور یادداشت‌های جلسهٔ دیروز با Ali & Sara"));
    auto *card = new Card(std::nullopt, 0, filled);
    auto *ltr = new AppTextField(QStringLiteral("example.com"), 16);
    // Forced left to right, so this field should look the same way round in the Persian pictures
    // as in the others.
    ltr->setLeftToRight(true);
    layout->addWidget(empty);
    layout->addWidget(card);
    layout->addWidget(new Card(std::nullopt, 0, ltr));
    layout->addStretch();
    window.resize(380, 330);
    window.show();
    screenshots::saveAllLooks(&window, QStringLiteral("text-field"));
}

} // namespace
