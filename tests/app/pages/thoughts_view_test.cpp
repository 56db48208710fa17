// The thoughts page and its rows, built on their own over a root store in a temporary
// folder: parking, the empty state, rows that keep their widgets while the list changes,
// done and delete, plain and long texts, and the lazily built list.
#include "app/app_data.h"
#include "app/main_window/thought_list.h"
#include "app/main_window/thought_row.h"
#include "app/main_window/thought_text.h"
#include "app/main_window/thoughts_view.h"
#include "app/phone/phone_link.h"
#include "app/ui/app_text_field.h"
#include "app/ui/page.h"
#include "app/ui/soft_button_style.h"
#include "app/ui/theme.h"
#include "app/ui/themed_label.h"
#include "core/json_store.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/screenshots.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace {

// Remembers what would go to the phone: one message per stored change of a thought.
class ThoughtsPhoneLink : public PhoneLink {
public:
    using PhoneLink::PhoneLink;
    // Messages in the order they were sent. Tests clear the list right before the action they
    // check, so whatever the setup caused does not count.
    QList<PhoneThought> sent;
    // The base is not called, so a message ends in the list above and can be compared field by
    // field.
    void sendThought(const PhoneThought &t) override { sent.append(t); }
};

// The constructor takes only the text and the time, so the done mark is set afterwards. The small
// numbers tests pass as times are plain instants of the fake clock's kind.
Thought makeThought(const QString &text, Instant createdAt, bool done = false)
{
    Thought t(text, createdAt);
    t.done = done;
    return t;
}

// Holds a store, a fake clock and the app data for one test, with a phone link that records. Pages
// are locals of the tests, so they are destroyed before the data they refer to.
class ThoughtsViewTest : public ::testing::Test {
protected:
    // The factory given to AppData builds the recording link and keeps a plain pointer to it in
    // `link`, while the ownership goes to the caller of the factory.
    ThoughtsViewTest()
    {
        store = std::make_unique<JSONStore>(dir.path(), clock);
        data = std::make_unique<AppData>(*store, clock, [this](JSONStore &s, std::function<void(const QString &)> log) {
            auto l = std::make_unique<ThoughtsPhoneLink>(s, std::move(log));
            // The pointer has to be taken before the move below, which leaves `l` empty.
            link = l.get();
            return std::unique_ptr<PhoneLink>(std::move(l));
        });
        // Asking for the link here makes sure the factory has run, so tests can use `link` without
        // checking it first.
        data->phoneLink();
        // Several tests compare English texts, so the language is fixed before a page is built.
        screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
    }
    // The look is shared by the whole test program and outlives this fixture. It is put back so
    // that the next test does not start in the language or theme this one ended with.
    void TearDown() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }

    // The page has to be shown and the event loop turned once before its layouts have sizes and
    // the list has built rows; without that, rowAt() and geometry checks would have nothing to
    // look at. The caller owns the page.
    std::unique_ptr<ThoughtsView> openPage(QSize size = {900, 700})
    {
        auto page = std::make_unique<ThoughtsView>(*data);
        page->resize(size);
        page->show();
        QApplication::processEvents();
        return page;
    }

    // Moves the page's scroll bar to `fraction` of its range and lets the list follow.
    static QScrollBar *scrollTo(ThoughtsView &page, double fraction)
    {
        // The fraction is taken of the range as it is before the move: 0.5 of a maximum of 1001
        // gives 500. Rows laid out at the new place can change the list's height and with it the
        // range, so callers that need the final position read it from the returned bar.
        QScrollBar *bar = page.page()->scrollArea()->verticalScrollBar();
        bar->setValue(int(bar->maximum() * fraction));
        QApplication::processEvents();
        return bar;
    }

    void type(QWidget *w, const QString &text) { QTest::keyClicks(w, text); }

    // The messages of the event log without the first word of each line. A log that does not exist
    // yet reads as an empty list, which is what tests expect when nothing was logged.
    QStringList logLines() const
    {
        QFile f(dir.path() + QStringLiteral("/events.log"));
        QStringList out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        // Cuts through the first space: "123 thought parked" becomes "thought parked". A line
        // without a space stays whole, since indexOf() gives -1 and the cut then starts at 0.
        for (const QString &line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
            out.append(line.mid(line.indexOf(' ') + 1));
        return out;
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // data goes before the store it writes to, and the store before its clock and folder.
    QTemporaryDir dir;
    FakeClock clock;
    std::unique_ptr<JSONStore> store;
    std::unique_ptr<AppData> data;
    // Not owned: it points at the link handed over to `data` and is valid only as long as that
    // lives.
    ThoughtsPhoneLink *link = nullptr;
};

// ---------------------------------------------------------------- saving

// The field's box is 50 tall and "Save" beside it 42, centred on it.
TEST_F(ThoughtsViewTest, TheFieldAndSaveTakeTheirOwnHeightsCentredOnEachOther)
{
    for (const AppLanguage language : appLanguage::allCases()) {
        screenshots::applyLook(language, ColorTheme::dusk);
        auto page = openPage();
        QWidget *box = page->field()->parentWidget();
        EXPECT_EQ(box->height(), 50) << appLanguage::rawValue(language).toStdString();
        EXPECT_EQ(page->saveButton()->height(), 42) << appLanguage::rawValue(language).toStdString();
        // Half of the difference in height, (50 - 42) / 2 = 4, is the button's offset below the
        // top of the box. Both positions are mapped to the page so that they share one origin.
        EXPECT_EQ(box->mapTo(page.get(), QPoint()).y() + 4, page->saveButton()->mapTo(page.get(), QPoint()).y());
    }
}

TEST_F(ThoughtsViewTest, SavingParksTrimmedTextOrNothingAndAlwaysEmptiesTheField)
{
    // `stored` is the text expected in the list; no value means that nothing may be stored or
    // logged.
    struct Case {
        const char *name;
        QString typed;
        bool byReturn;
        std::optional<QString> stored;
    };
    const QList<Case> cases = {
        {"text with spaces by Return", QStringLiteral("  call the bank  "), true, QStringLiteral("call the bank")},
        {"text by Save", QStringLiteral("buy milk"), false, QStringLiteral("buy milk")},
        {"spaces and line breaks", QStringLiteral("   \n \n  "), true, std::nullopt},
        {"empty field by Save", QString(), false, std::nullopt},
        {"empty field by Return", QString(), true, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no thoughts and no log, so one parked thought means exactly one
        // entry in each. The log is removed after the list is emptied, so no line from before the
        // page was opened remains.
        data->setThoughts({});
        QFile::remove(dir.path() + QStringLiteral("/events.log"));
        auto page = openPage();
        page->field()->setFocus();
        // A line break can only be typed with Shift+Return; plain Return submits.
        page->field()->setText(c.typed);
        if (c.byReturn)
            QTest::keyClick(page->field(), Qt::Key_Return);
        else
            QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // Holds for blank input too: "   \n \n  " trims to nothing and is not stored, yet the
        // field is cleared.
        EXPECT_TRUE(page->draft().isEmpty());
        if (c.stored) {
            ASSERT_EQ(data->thoughts().size(), 1);
            // Only the ends are trimmed: "  call the bank  " keeps the spaces between its words.
            EXPECT_EQ(data->thoughts()[0].text, *c.stored);
            EXPECT_EQ(logLines(), QStringList{QStringLiteral("thought parked")});
        } else {
            EXPECT_TRUE(data->thoughts().isEmpty());
            EXPECT_TRUE(logLines().isEmpty());
        }
    }
}

TEST_F(ThoughtsViewTest, ReturnKeepsTheFocusInTheFieldForTheNextThought)
{
    auto page = openPage();
    // A widget has the keyboard focus only while its window is the active one, so the focus checks
    // below would fail in an inactive window.
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    EXPECT_FALSE(page->field()->hasFocus()); // never takes the focus by itself
    page->field()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), page->field());
    type(page->field(), QStringLiteral("first"));
    QTest::keyClick(page->field(), Qt::Key_Return);
    type(page->field(), QStringLiteral("second"));
    QTest::keyClick(page->field(), Qt::Key_Return);
    ASSERT_EQ(data->thoughts().size(), 2);
    // A new thought goes to the front of the list, so the one typed last is at index 0.
    EXPECT_EQ(data->thoughts()[0].text, QStringLiteral("second"));
    EXPECT_EQ(data->thoughts()[1].text, QStringLiteral("first"));
    EXPECT_EQ(QApplication::focusWidget(), page->field());
}

TEST_F(ThoughtsViewTest, EmptyStateAndListFollowTheThoughtsAlone)
{
    auto page = openPage();
    EXPECT_TRUE(page->emptyState()->isVisible());
    EXPECT_FALSE(page->list()->isVisible());
    EXPECT_TRUE(page->hintLabel()->isVisible());
    EXPECT_EQ(page->emptyLabel()->text(),
              QStringLiteral("Nothing here yet. Thoughts from the middle of your work collect here."));

    page->field()->setText(QStringLiteral("one"));
    // Called directly instead of through Return or the button; the test above covers those two
    // ways.
    page->save();
    EXPECT_FALSE(page->emptyState()->isVisible());
    EXPECT_TRUE(page->list()->isVisible());
    EXPECT_TRUE(page->hintLabel()->isVisible());

    // Done thoughts count like open ones.
    ThoughtRow::toggleDone(*data, data->thoughts()[0].id);
    EXPECT_TRUE(page->list()->isVisible());

    // The new row is built when the event loop turns, so rowAt(0) is asked only after that.
    QApplication::processEvents();
    ASSERT_NE(page->list()->rowAt(0), nullptr);
    QTest::mouseClick(page->list()->rowAt(0)->deleteButton(), Qt::LeftButton);
    QApplication::processEvents(); // the deleted row goes on the next turn
    EXPECT_TRUE(data->thoughts().isEmpty());
    EXPECT_TRUE(page->emptyState()->isVisible());
    EXPECT_FALSE(page->list()->isVisible());
}

// ---------------------------------------------------------------- rows across changes

TEST_F(ThoughtsViewTest, RowsKeepTheirWidgetsFocusAndTheDraftWhileTheListChanges)
{
    // The list keeps the order it is given, so "older" is row 0 and "oldest" is row 1.
    data->setThoughts({makeThought(QStringLiteral("older"), 10), makeThought(QStringLiteral("oldest"), 5)});
    auto page = openPage();
    page->activateWindow();
    // These pointers are compared again after each change. Finding the same widget at its new
    // index shows that it was moved and not built anew, which would lose its focus.
    ThoughtRow *older = page->list()->rowAt(0);
    ThoughtRow *oldest = page->list()->rowAt(1);
    ASSERT_NE(older, nullptr);
    ASSERT_NE(oldest, nullptr);

    // A draft in progress, the cursor in its middle.
    page->field()->setFocus();
    type(page->field(), QStringLiteral("half a thou"));
    QTextCursor cursor = page->field()->textCursor();
    // Position 4 is right after "half". If the page filled the field again on a change of the
    // list, the cursor would not stay there.
    cursor.setPosition(4);
    page->field()->setTextCursor(cursor);

    // A thought arrives from elsewhere (quick panel, phone) at the top.
    data->addThought(QStringLiteral("from the phone"));
    QApplication::processEvents();
    EXPECT_EQ(page->draft(), QStringLiteral("half a thou"));
    EXPECT_EQ(page->field()->textCursor().position(), 4);
    EXPECT_EQ(QApplication::focusWidget(), page->field());
    // One thought came in at the top, so both old rows moved down by one index with their widgets.
    EXPECT_EQ(page->list()->rowAt(1), older);
    EXPECT_EQ(page->list()->rowAt(2), oldest);
    EXPECT_EQ(older->thought().text, QStringLiteral("older"));
    // The index alone does not show that the row was placed again, so its position is compared as
    // well.
    EXPECT_GT(older->y(), page->list()->rowAt(0)->y());

    // The keyboard on a row's toggle stays there while another thought is marked done.
    oldest->doneToggle()->setFocus();
    // The change goes through the data and not through a mouse click, so the test itself does
    // nothing that could move the focus.
    ThoughtRow::toggleDone(*data, older->thought().id);
    QApplication::processEvents();
    EXPECT_EQ(page->list()->rowAt(1), older);
    EXPECT_TRUE(older->doneToggle()->isDone());
    EXPECT_EQ(QApplication::focusWidget(), oldest->doneToggle());

    // ... and while the one above it is deleted.
    ThoughtRow::remove(*data, data->thoughts()[0].id);
    QApplication::processEvents();
    // Three thoughts less the first leave "older" at 0 and "oldest" at 1, still the same widget.
    EXPECT_EQ(page->list()->rowAt(1), oldest);
    EXPECT_EQ(QApplication::focusWidget(), oldest->doneToggle());
}

// ---------------------------------------------------------------- done and delete

TEST_F(ThoughtsViewTest, ToggleFlipsTheListsValueAndEachPressIsOneStoredChange)
{
    data->setThoughts({makeThought(QStringLiteral("a"), 1)});
    // A copy, so it keeps the values from before the presses for the comparison at the end.
    const Thought before = data->thoughts()[0];
    auto page = openPage();
    ThoughtRow *row = page->list()->rowAt(0);
    ASSERT_NE(row, nullptr);
    link->sent.clear();

    // A different time for each press shows in updatedAt which press wrote the value last.
    clock.set(2000);
    QTest::mouseClick(row->doneToggle(), Qt::LeftButton);
    ASSERT_EQ(link->sent.size(), 1);
    EXPECT_TRUE(link->sent[0].done);
    EXPECT_TRUE(data->thoughts()[0].done);
    EXPECT_EQ(data->thoughts()[0].updatedAt, 2000);
    // The row shows the new state in both of its parts, the toggle and the text, in the same
    // widget as before.
    EXPECT_TRUE(row->doneToggle()->isDone());
    EXPECT_TRUE(row->textView()->isDone());

    clock.set(3000);
    QTest::mouseClick(row->doneToggle(), Qt::LeftButton);
    ASSERT_EQ(link->sent.size(), 2);
    const Thought after = data->thoughts()[0];
    // The second press flips the stored value back. Only the done mark and the time of the change
    // may differ from before; the id, the text and the time of creation stay.
    EXPECT_FALSE(after.done);
    EXPECT_EQ(after.updatedAt, 3000);
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.text, before.text);
    EXPECT_EQ(after.createdAt, before.createdAt);

    // The file holds what the list holds.
    const auto saved = store->load<QList<Thought>>(QStringLiteral("thoughts.json"));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, data->thoughts());
}

// No page is needed: the row's actions are static functions that take the data and an id. They
// look the thought up when called, so an index or copy that has become outdated cannot hit the
// wrong one.
TEST_F(ThoughtsViewTest, ActionsFindThoughtsByIdAsTheListHoldsThemNow)
{
    const Thought a = makeThought(QStringLiteral("a"), 1);
    const Thought b = makeThought(QStringLiteral("b"), 2);
    const Thought c = makeThought(QStringLiteral("c"), 3);

    // Deleting the middle one keeps the order of the others.
    data->setThoughts({a, b, c});
    ThoughtRow::remove(*data, b.id);
    ASSERT_EQ(data->thoughts().size(), 2);
    EXPECT_EQ(data->thoughts()[0].id, a.id);
    EXPECT_EQ(data->thoughts()[1].id, c.id);

    // Two thoughts with one id: the toggle flips the first only, delete removes both.
    Thought twin = a;
    // The copy shares its id with `a`; the other text makes it a different thought with the same
    // id.
    twin.text = QStringLiteral("twin");
    data->setThoughts({a, c, twin});
    ThoughtRow::toggleDone(*data, a.id);
    // Of the thoughts a, c and twin, the toggle changes index 0 and leaves index 2 alone, while
    // the deletion takes both and leaves only c.
    EXPECT_TRUE(data->thoughts()[0].done);
    EXPECT_FALSE(data->thoughts()[2].done);
    ThoughtRow::remove(*data, a.id);
    ASSERT_EQ(data->thoughts().size(), 1);
    EXPECT_EQ(data->thoughts()[0].id, c.id);

    // A thought that has meanwhile gone: nothing is changed, stored or sent.
    link->sent.clear();
    // The spy is attached after the changes above, so its count starts at 0. The list now holds
    // only c, and the id of b finds nothing.
    QSignalSpy changed(data.get(), &AppData::thoughtsChanged);
    ThoughtRow::toggleDone(*data, b.id);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(link->sent.isEmpty());
}

TEST_F(ThoughtsViewTest, DeleteSendsOneDeletionAndTheRowGoes)
{
    data->setThoughts({makeThought(QStringLiteral("keep"), 1), makeThought(QStringLiteral("drop"), 2)});
    auto page = openPage();
    ThoughtRow *drop = page->list()->rowAt(1);
    ASSERT_NE(drop, nullptr);
    // Becomes null when the row is destroyed, so the end of the widget can be checked without
    // touching a dead pointer.
    QPointer<ThoughtRow> watch(drop);
    link->sent.clear();
    QTest::mouseClick(drop->deleteButton(), Qt::LeftButton);
    ASSERT_EQ(link->sent.size(), 1);
    // A deletion travels as the thought itself with its mark set, so the text is still in the
    // message.
    EXPECT_TRUE(link->sent[0].deleted);
    EXPECT_EQ(link->sent[0].text, QStringLiteral("drop"));
    QApplication::processEvents();
    // processEvents() does not carry out deleteLater() here, since the test runs outside an event
    // loop. The pending deletions are therefore sent explicitly before the pointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(page->list()->count(), 1);
    EXPECT_EQ(page->list()->rowAt(0)->thought().text, QStringLiteral("keep"));
}

TEST_F(ThoughtsViewTest, TheFocusRingOfTheDoneToggleIsRound)
{
    data->setThoughts({makeThought(QStringLiteral("one"), 1), makeThought(QStringLiteral("two"), 2)});
    auto page = openPage();
    page->activateWindow();
    // The ring belongs to the keyboard focus, which a widget has only in the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    ThoughtDoneToggle *toggle = page->list()->rowAt(1)->doneToggle();
    // Deleting a row moves the focus on as the Tab key does.
    toggle->setFocus(Qt::TabFocusReason);
    // The toggle is drawn into a picture, because the shape of the ring can only be seen in its
    // pixels.
    const QImage picture = toggle->grab().toImage();
    const QColor accent = Theme::current().accent;
    // Accepts colours near the accent, since the smoothed edge of a ring is blended. The
    // differences of red, green and blue together must stay under 90: 30 + 30 + 20 = 80 counts, 30
    // + 30 + 30 does not. Nearly transparent pixels are left out.
    const auto isAccent = [&](int x, int y) {
        const QColor c = picture.pixelColor(x, y);
        return c.alpha() > 100
               && std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green())
                          + std::abs(c.blue() - accent.blue())
                      < 90;
    };
    // No square: the corners stay clear...
    const int w = picture.width() - 1, h = picture.height() - 1;
    for (const QPoint corner : {QPoint(0, 0), QPoint(1, 1), QPoint(w, 0), QPoint(w - 1, 1), QPoint(0, h), QPoint(w, h)})
        EXPECT_FALSE(isAccent(corner.x(), corner.y())) << corner.x() << "," << corner.y();
    // ...while a ring runs round the mark.
    const int middle = picture.height() / 2;
    bool ring = false;
    // Looks only from the left edge up to where the mark begins, so accent colour inside the mark
    // cannot pass for the ring. In a picture 40 wide with a radius of 11 that would be the columns
    // 0 to 8.
    for (int x = 0; x < picture.width() / 2 - int(ThoughtDoneToggle::kMarkRadius); ++x)
        ring = ring || isAccent(x, middle);
    EXPECT_TRUE(ring);
}

// ---------------------------------------------------------------- texts

TEST_F(ThoughtsViewTest, RowShowsTheTextAsTypedWrappedAndWhole)
{
    // Tags, an ampersand and asterisks would each change or vanish if the text were read as rich
    // text, a shortcut or markup.
    const QString markup = QStringLiteral("<b>x</b> & *y*");
    const QString paragraphs = QStringLiteral("First paragraph that is long enough to wrap onto a second line "
                                              "inside a row of this width, and then some more words.\n\n"
                                              "Second paragraph.\nThird line");
    // A run of 120 letters offers no space to break at, so a wrap at words alone could not fit it
    // into the row.
    const QString oneWord = QString(120, QLatin1Char('w'));
    data->setThoughts({makeThought(markup, 1), makeThought(paragraphs, 2), makeThought(oneWord, 3)});
    auto page = openPage({700, 900});
    ThoughtRow *plain = page->list()->rowAt(0);
    ThoughtRow *tall = page->list()->rowAt(1);
    ThoughtRow *word = page->list()->rowAt(2);
    ASSERT_TRUE(plain && tall && word);

    EXPECT_EQ(plain->textView()->text(), markup);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(plain->doneToggle());
    ASSERT_NE(a, nullptr);
    // The toggle has no text of its own, so a screen reader is given the whole thought as its
    // name. The tooltip stays empty, so the name is not shown twice.
    EXPECT_EQ(a->text(QAccessible::Name), markup);
    EXPECT_TRUE(plain->doneToggle()->toolTip().isEmpty());

    // Five lines at least: two wrapped, an empty one, two more.
    const int line = QFontMetrics(ThoughtText::textFont()).height();
    EXPECT_GE(tall->textView()->height(), 5 * line);
    // Exactly the height the text needs at its width: nothing is cut off and no empty line is
    // added. The row adds at least 20 around it.
    EXPECT_EQ(tall->textView()->height(), tall->textView()->heightForWidth(tall->textView()->width()));
    EXPECT_GE(tall->height(), tall->textView()->height() + 20);
    // One word wider than the row wraps inside itself instead of running out.
    EXPECT_GE(word->textView()->height(), 2 * line);
    EXPECT_LE(word->textView()->geometry().right(), word->width());

    // The buttons stay centred on the taller row.
    for (QWidget *button : {static_cast<QWidget *>(tall->doneToggle()), static_cast<QWidget *>(tall->deleteButton())})
        EXPECT_NEAR(button->geometry().center().y(), tall->height() / 2, 1);
    screenshots::save(page.get(), QStringLiteral("thoughts-long-texts"));
}

TEST_F(ThoughtsViewTest, LanguageAndDirectionFollowTheAppearanceInPlace)
{
    data->setThoughts({makeThought(QStringLiteral("a"), 1)});
    auto page = openPage();
    ThoughtRow *row = page->list()->rowAt(0);
    ASSERT_NE(row, nullptr);
    struct Case {
        AppLanguage language;
        QString deleteText;
        Qt::LayoutDirection direction;
    };
    // The look starts in English, so each case is a real change, and the direction turns to
    // right-to-left and back.
    for (const Case &c : {Case{AppLanguage::german, QStringLiteral("Löschen"), Qt::LeftToRight},
                          Case{AppLanguage::persian, QStringLiteral("حذف"), Qt::RightToLeft},
                          Case{AppLanguage::english, QStringLiteral("Delete"), Qt::LeftToRight}}) {
        screenshots::applyLook(c.language, ColorTheme::dawn);
        // The same widget stays in place; it takes the new texts without being built again.
        EXPECT_EQ(page->list()->rowAt(0), row);
        EXPECT_EQ(row->deleteButton()->toolTip(), c.deleteText);
        EXPECT_EQ(row->deleteButton()->accessibleName(), c.deleteText);
        EXPECT_EQ(page->layoutDirection(), c.direction);
        // Left-to-right puts the toggle before the delete button; right-to-left mirrors the row,
        // so the toggle has the larger x.
        const bool toggleOnTheRight = row->doneToggle()->x() > row->deleteButton()->x();
        EXPECT_EQ(toggleOnTheRight, c.direction == Qt::RightToLeft);
        const bool fieldOnTheRight =
            page->field()->mapTo(page.get(), QPoint()).x() > page->saveButton()->mapTo(page.get(), QPoint()).x();
        EXPECT_EQ(fieldOnTheRight, c.direction == Qt::RightToLeft);
    }
}

// ---------------------------------------------------------------- many thoughts

TEST_F(ThoughtsViewTest, ManyThoughtsBuildOnlyTheRowsNearTheView)
{
    QList<Thought> many;
    for (int i = 0; i < 5000; ++i)
        many.append(makeThought(QStringLiteral("thought number %1").arg(i), i));
    data->setThoughts(many);
    auto page = openPage();
    ThoughtList *list = page->list();
    EXPECT_EQ(list->count(), 5000);
    EXPECT_GT(list->builtRowCount(), 0);
    // A page 700 tall shows fewer than 18 rows of 40 or more, so a bound of 100 leaves room for
    // rows kept ready outside the view and is still far below 5000.
    EXPECT_LT(list->builtRowCount(), 100);
    // The list takes the height of all its thoughts, built or not, over 200000 here, so the scroll
    // bar covers the whole list.
    EXPECT_GT(list->height(), 5000 * 40);

    scrollTo(*page, 1.0);
    EXPECT_LT(list->builtRowCount(), 100);
    ThoughtRow *last = list->rowAt(4999);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->thought().text, QStringLiteral("thought number 4999"));
    // rowAt() gives null for a thought without a widget: the rows at the top were given up once
    // the view had moved away.
    EXPECT_EQ(list->rowAt(0), nullptr);
}

// Thoughts whose lengths say little about their heights: narrow and wide letters, line
// breaks and unbroken words, so a height guessed from the length is often wrong.
QList<Thought> unevenThoughts(int count)
{
    QList<Thought> out;
    for (int i = 0; i < count; ++i) {
        QString text;
        // The five kinds alternate and depend on the index alone, so each run has the same list.
        // Length misleads on purpose: i = 85 gives 125 narrow letters, i = 56 gives 76 wide ones,
        // and i = 2 gives a short text of three lines.
        switch (i % 5) {
        case 0: text = QString(40 + i % 90, QLatin1Char('i')); break;
        case 1: text = QString(20 + i % 60, QLatin1Char('W')); break;
        case 2: text = QStringLiteral("line %1\nsecond line\nthird").arg(i); break;
        case 3: text = QStringLiteral("یادداشت شماره %1 درباره فصل دوم و ویراستار و مهلت هفته بعد").arg(i); break;
        default: text = QStringLiteral("thought %1").arg(i); break;
        }
        out.append(makeThought(text, i));
    }
    return out;
}

// Every built row is as tall as its text needs at the list's width, and the built rows of
// neighbouring thoughts sit 8 apart without overlapping.
void expectBuiltRowsLaidOut(ThoughtList *list)
{
    // The built row directly before the current one. It is reset at a thought without a row,
    // because the distance across such a gap is not the plain spacing.
    ThoughtRow *previous = nullptr;
    for (int i = 0; i < list->count(); ++i) {
        ThoughtRow *row = list->rowAt(i);
        if (!row) {
            previous = nullptr;
            continue;
        }
        SCOPED_TRACE(i);
        // Measured afresh from the text and the width, so a row still standing at a guessed height
        // is found.
        EXPECT_EQ(row->height(), ThoughtRow::heightFor(row->thought().text, list->width()));
        // The widget's position must agree with the list's own calculation, which also covers
        // thoughts without a row.
        EXPECT_EQ(row->y(), list->rowTop(i));
        if (previous) {
            // bottom() of a rectangle is its last pixel row, so 1 is added first. A row at 100
            // that is 50 tall ends at 149, and the next one starts at 149 + 1 + 8 = 158.
            EXPECT_EQ(row->y(), previous->geometry().bottom() + 1 + ThoughtList::kSpacing);
        }
        previous = row;
    }
}

// The first built row that shows in the viewport, and where it shows.
std::pair<ThoughtRow *, int> rowAtViewTop(ThoughtsView &page)
{
    QWidget *viewport = page.page()->scrollArea()->viewport();
    ThoughtList *list = page.list();
    // Rows are built beyond the view as well, so the first built row may lie above it. The walk
    // goes from top to bottom and stops at the first row with a part below the view's upper edge.
    for (int i = 0; i < list->count(); ++i)
        if (ThoughtRow *row = list->rowAt(i)) {
            const int y = row->mapTo(viewport, QPoint(0, 0)).y();
            // With y = -60 and a height of 50 the row ends at -10 and is skipped; the next one at
            // y = -2 shows 48 pixels and is returned. A negative y thus means that the row is
            // partly scrolled out.
            if (y + row->height() > 0)
                return {row, y};
        }
    return {nullptr, 0};
}

TEST_F(ThoughtsViewTest, OnlyRowsNearTheViewAreLaidOutAndTheirGuessesAreCorrected)
{
    data->setThoughts(unevenThoughts(3000));
    auto page = openPage();
    ThoughtList *list = page->list();
    // measuredCount() stays small because only thoughts near the view get their true height; the
    // rest of the 3000 stand at a guess.
    EXPECT_LT(list->measuredCount(), 200);
    expectBuiltRowsLaidOut(list);

    // A jump into the middle lays out the rows found there.
    scrollTo(*page, 0.5);
    EXPECT_EQ(list->rowAt(0), nullptr);
    EXPECT_GT(list->builtRowCount(), 3);
    // A jump adds the rows around its target and not the roughly 1500 thoughts it passes over.
    EXPECT_LT(list->measuredCount(), 400);
    expectBuiltRowsLaidOut(list);
}

TEST_F(ThoughtsViewTest, CorrectionsAboveTheViewDoNotMoveTheRowsInIt)
{
    data->setThoughts(unevenThoughts(3000));
    auto page = openPage();
    QScrollBar *bar = scrollTo(*page, 0.5);
    const int measuredBefore = page->list()->measuredCount();

    // Wheel steps upward bring guessed rows above the view into the band: they are laid
    // out, and the rows that were in view move by exactly the steps.
    for (int step = 0; step < 8; ++step) {
        SCOPED_TRACE(step);
        const auto [row, y] = rowAtViewTop(*page);
        ASSERT_NE(row, nullptr);
        // Tells whether the row survived the step, before the plain pointer is used again.
        const QPointer<ThoughtRow> watched(row);
        // Starts from the bar's present value each time, since a correction above the view may
        // have shifted it after the last step.
        bar->setValue(bar->value() - 120);
        QApplication::processEvents();
        ASSERT_FALSE(watched.isNull());
        // A row above that turns out taller or shorter than guessed must be balanced by the scroll
        // position; otherwise this row would be off by that difference.
        EXPECT_EQ(row->mapTo(page->page()->scrollArea()->viewport(), QPoint(0, 0)).y(), y + 120);
    }
    // Shows that guesses really were replaced on the way; without any, the checks in the loop
    // would prove nothing about corrections.
    EXPECT_GT(page->list()->measuredCount(), measuredBefore);
    expectBuiltRowsLaidOut(page->list());
}

TEST_F(ThoughtsViewTest, ScrollingToTheEndShowsTheLastThoughtWhole)
{
    data->setThoughts(unevenThoughts(3000));
    auto page = openPage();
    QScrollBar *bar = scrollTo(*page, 1.0);

    // The guesses near the end were corrected and the view followed the end.
    EXPECT_EQ(bar->value(), bar->maximum());
    // The maximum was read before the last rows were laid out, so the bar has to follow when their
    // true heights change it.
    ThoughtList *list = page->list();
    ThoughtRow *last = list->rowAt(list->count() - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->thought().text, data->thoughts().last().text);
    QWidget *viewport = page->page()->scrollArea()->viewport();
    const QRect shown(last->mapTo(viewport, QPoint(0, 0)), last->size());
    EXPECT_TRUE(viewport->rect().contains(shown)) << shown.y() << " " << shown.height();
    // The list ends at the lower edge of its last row, with no spacing after it.
    EXPECT_EQ(list->height(), list->rowTop(list->count() - 1) + last->height());
    expectBuiltRowsLaidOut(list);
}

TEST_F(ThoughtsViewTest, TheViewStaysOnItsThoughtWhileThoughtsAboveChange)
{
    struct Case {
        const char *name;
        std::function<void(AppData &)> change;
    };
    const QList<Case> cases = {
        {"the first thought deleted", [](AppData &d) { ThoughtRow::remove(d, d.thoughts()[0].id); }},
        {"a long thought deleted", [](AppData &d) { ThoughtRow::remove(d, d.thoughts()[2].id); }},
        {"a thought arriving at the top",
         [](AppData &d) { d.addThought(QStringLiteral("from the phone\nwith two lines")); }},
        {"a thought above marked done", [](AppData &d) { ThoughtRow::toggleDone(d, d.thoughts()[1].id); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        data->setThoughts(unevenThoughts(2000));
        auto page = openPage();
        // A third of the way down, the thoughts 0 to 2 that the cases change lie well above the
        // view.
        scrollTo(*page, 1.0 / 3);
        const auto [row, y] = rowAtViewTop(*page);
        ASSERT_NE(row, nullptr);
        const QPointer<ThoughtRow> watched(row);
        // Kept as a copy, so the check below would notice if the same widget had been given
        // another thought.
        const QUuid id = row->thought().id;

        c.change(*data);
        QApplication::processEvents();
        ASSERT_FALSE(watched.isNull());
        EXPECT_EQ(row->thought().id, id);
        // Not a pixel of movement: the height gained or lost above is taken up by the scroll
        // position.
        EXPECT_EQ(row->mapTo(page->page()->scrollArea()->viewport(), QPoint(0, 0)).y(), y);
        expectBuiltRowsLaidOut(page->list());
    }
}

TEST_F(ThoughtsViewTest, DeletingTheThoughtAtTheTopOfTheViewShowsTheNextOneThere)
{
    data->setThoughts(unevenThoughts(2000));
    auto page = openPage();
    scrollTo(*page, 1.0 / 3);
    const auto [row, y] = rowAtViewTop(*page);
    ASSERT_NE(row, nullptr);
    const int index = int(data->thoughts().indexOf(row->thought()));
    // Read before the deletion, after which the following thought stands at `index` itself. There
    // is one, as the view is only a third of the way down.
    const QUuid next = data->thoughts()[index + 1].id;

    ThoughtRow::remove(*data, row->thought().id);
    QApplication::processEvents();
    const auto [after, afterY] = rowAtViewTop(*page);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->thought().id, next);
    // The next thought begins at or above the view's upper edge, so no gap opens where the deleted
    // one was.
    EXPECT_LE(afterY, 0);
    EXPECT_GT(afterY + after->height(), 0);
}

TEST_F(ThoughtsViewTest, AThoughtArrivingWhileTheListsTopIsInViewShowsAtTheTop)
{
    data->setThoughts(unevenThoughts(500));
    auto page = openPage();
    QScrollBar *bar = page->page()->scrollArea()->verticalScrollBar();
    // The case that differs from the tests above: with the view at the very top, the bar stays at
    // 0 and the old rows move down, instead of the view holding on to its thought.
    ASSERT_EQ(bar->value(), 0);
    data->addThought(QStringLiteral("just parked"));
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
    ASSERT_NE(page->list()->rowAt(0), nullptr);
    EXPECT_EQ(page->list()->rowAt(0)->thought().text, QStringLiteral("just parked"));
    EXPECT_TRUE(page->list()->rowAt(0)->isVisible());
}

TEST_F(ThoughtsViewTest, RowsAreLaidOutAgainAtANewWidthAndBackAtTheOldOne)
{
    data->setThoughts(unevenThoughts(2000));
    auto page = openPage({900, 700});
    scrollTo(*page, 0.25);
    // The height at the first width, to compare with after the detour through the narrow one.
    const int wideHeight = page->list()->height();
    const auto [row, y] = rowAtViewTop(*page);
    ASSERT_NE(row, nullptr);
    const QUuid id = row->thought().id;

    // Narrower rows wrap into more lines, so heights measured at 900 do not hold at 520, and the
    // other way round on the way back.
    for (const int width : {520, 900}) {
        SCOPED_TRACE(width);
        page->resize(width, 700);
        QApplication::processEvents();
        expectBuiltRowsLaidOut(page->list());
        // The view keeps showing the thought it showed.
        const auto [now, nowY] = rowAtViewTop(*page);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->thought().id, id);
    }
    // The total returns to the same pixel, so the detour leaves no height of the narrow width
    // behind.
    EXPECT_EQ(page->list()->height(), wideHeight);
}

TEST_F(ThoughtsViewTest, TheEndOfALongListStaysInViewThroughLanguagesAndThemes)
{
    data->setThoughts(unevenThoughts(400));
    auto page = openPage();
    QScrollBar *bar = scrollTo(*page, 1.0);
    // Going through the looks changes texts, directions and colours while the view stands at the
    // end, where any change of height moves the end of the range.
    screenshots::saveAllLooks(page.get(), QStringLiteral("thoughts-many-end"));
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
    ASSERT_NE(page->list()->rowAt(page->list()->count() - 1), nullptr);
    expectBuiltRowsLaidOut(page->list());
}

TEST_F(ThoughtsViewTest, Screenshots)
{
    {
        // This page lives only inside the block, so it is gone before the thoughts for the next
        // pictures are set.
        auto page = openPage();
        screenshots::saveAllLooks(page.get(), QStringLiteral("thoughts-empty"));
    }
    // Texts in three languages, one with two lines and one marked done, so each look also shows
    // rows written against its own direction.
    data->setThoughts({makeThought(QStringLiteral("Ask Sara about the chapter outline"), 3),
                       makeThought(QStringLiteral("یادم باشد بلیت قطار را بخرم\nو به مادرم زنگ بزنم"), 2),
                       makeThought(QStringLiteral("Steuererklärung vorbereiten"), 1, true)});
    auto page = openPage();
    // A draft in the field shows how typed text looks there; it is not saved, so the list keeps
    // its three thoughts.
    page->field()->setText(QStringLiteral("Half a thought"));
    screenshots::saveAllLooks(page.get(), QStringLiteral("thoughts-list"));
}

} // namespace
