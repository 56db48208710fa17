// The settings page built on its own over a root store in a temporary folder: every
// control is one write of the whole settings, the page follows changes made elsewhere,
// the name fields keep their cursor while each keystroke is saved, and the look in
// every language and theme.
#include "app/app_data.h"
#include "app/main_window/display_settings_rows.h"
#include "app/main_window/do_not_disturb_rows.h"
#include "app/main_window/edit_settings.h"
#include "app/main_window/settings_view.h"
#include "app/main_window/theme_picker.h"
#include "app/phone/phone_section.h"
#include "app/ui/app_text_field.h"
#include "app/ui/app_toggle.h"
#include "app/ui/appearance.h"
#include "app/ui/card.h"
#include "app/ui/page.h"
#include "app/ui/segmented_bar.h"
#include "app/ui/setting_row.h"
#include "app/ui/themed_label.h"
#include "core/json_store.h"
#include "core/segment.h"
#include "tests/app/engine_fixture.h"
#include "tests/support/screenshots.h"

#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The language bar lists the languages in their declared order.
int index(AppLanguage language)
{
    return int(appLanguage::allCases().indexOf(language));
}

class SettingsViewTest : public engine_test::EngineTest {
protected:
    SettingsViewTest()
    {
        // Each assignment of the settings saves the file once and then calls this.
        data->onSettingsChange = [this] { ++writes; };
    }
    void TearDown() override { screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk); }

    std::unique_ptr<SettingsView> openPage()
    {
        auto page = std::make_unique<SettingsView>(*data);
        page->resize(900, 1400);
        page->show();
        QApplication::processEvents();
        return page;
    }

    AppSettings saved() const
    {
        return store->load<AppSettings>(QStringLiteral("settings.json")).value_or(AppSettings());
    }

    void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    int writes = 0;
};

TEST_F(SettingsViewTest, PageShowsItsBlocksInOrderInEnglish)
{
    screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
    auto page = openPage();
    EXPECT_EQ(page->page()->titleLabel()->text(), QStringLiteral("Settings"));
    EXPECT_EQ(page->page()->subtitleLabel()->text(), QStringLiteral("How the app looks, and the link to your phone."));
    const QList<QWidget *> blocks = {page->themeCard(), page->languageCard(), page->phoneSection(), page->displayCard(),
                                     page->doNotDisturbCard()};
    for (int i = 1; i < blocks.size(); ++i)
        EXPECT_GT(blocks[i]->mapTo(page.get(), QPoint()).y(), blocks[i - 1]->mapTo(page.get(), QPoint()).y());
    EXPECT_EQ(page->themeCard()->title(), QStringLiteral("Color theme"));
    EXPECT_EQ(page->languageCard()->title(), QStringLiteral("Language"));
    EXPECT_EQ(page->displayCard()->title(), QStringLiteral("Display"));
    EXPECT_EQ(page->doNotDisturbCard()->title(), QStringLiteral("Do Not Disturb"));
    EXPECT_EQ(page->displayRows()->backdropRow()->titleLabel()->text(),
              QStringLiteral("Show quotes instead of the desktop while working"));
    EXPECT_EQ(page->doNotDisturbRows()->startLabel()->text(), QStringLiteral("Start command"));
    // The defaults: the fields hold GNOME's commands as text, not as placeholders.
    EXPECT_EQ(page->doNotDisturbRows()->startField()->text(),
              QStringLiteral("gsettings set org.gnome.desktop.notifications show-banners false"));
    EXPECT_EQ(page->doNotDisturbRows()->endField()->text(),
              QStringLiteral("gsettings set org.gnome.desktop.notifications show-banners true"));
    EXPECT_FALSE(page->doNotDisturbRows()->shortcutsToggle()->isOn());
    EXPECT_TRUE(page->displayRows()->backdropToggle()->isOn());
    EXPECT_TRUE(page->displayRows()->floatingTimerToggle()->isOn());
    // Nothing is greyed out while the shortcuts are off.
    EXPECT_TRUE(page->doNotDisturbRows()->startField()->isEnabled());
    EXPECT_TRUE(page->doNotDisturbRows()->helpLabel()->isVisible());
    EXPECT_FALSE(page->doNotDisturbRows()->startField()->hasFocus());
}

TEST_F(SettingsViewTest, EachSwitchIsOneWriteOfItsFieldAndTwoFlipsPutItBack)
{
    auto page = openPage();
    struct Case {
        const char *name;
        AppToggle *toggle;
        bool AppSettings::*field;
    };
    const QList<Case> cases = {
        {"backdrop", page->displayRows()->backdropToggle(), &AppSettings::showQuoteBackdrop},
        {"floating timer", page->displayRows()->floatingTimerToggle(), &AppSettings::showFloatingTimer},
        {"shortcuts", page->doNotDisturbRows()->shortcutsToggle(), &AppSettings::useFocusShortcuts},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AppSettings before = data->settings();
        writes = 0;
        click(c.toggle);
        EXPECT_EQ(writes, 1);
        AppSettings expected = before;
        expected.*c.field = !(before.*c.field);
        EXPECT_EQ(data->settings(), expected);
        EXPECT_EQ(saved(), expected);
        EXPECT_EQ(c.toggle->isOn(), expected.*c.field);
        click(c.toggle);
        EXPECT_EQ(writes, 2);
        EXPECT_EQ(saved(), before);
    }
}

TEST_F(SettingsViewTest, TilesAndSegmentsWriteOnceEvenWhenAlreadyChosen)
{
    auto page = openPage();
    ThemePicker *picker = page->themePicker();
    // Dusk is chosen: clicking it writes the same value once more, and it stays marked.
    click(picker->tile(ColorTheme::dusk));
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(picker->tile(ColorTheme::dusk)->isSelected());

    click(picker->tile(ColorTheme::aurora));
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(saved().colorTheme, ColorTheme::aurora);
    EXPECT_EQ(Appearance::shared().theme(), ColorTheme::aurora);
    int marked = 0;
    for (ColorTheme t : colorTheme::allCases())
        marked += picker->tile(t)->isSelected() ? 1 : 0;
    EXPECT_EQ(marked, 1);
    EXPECT_TRUE(picker->tile(ColorTheme::aurora)->isSelected());
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(picker->tile(ColorTheme::aurora));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->state().checked);

    SegmentedBar *bar = page->languageBar();
    EXPECT_TRUE(bar->isSelected(index(AppLanguage::persian)));
    bar->press(index(AppLanguage::persian));
    EXPECT_EQ(writes, 3);
    EXPECT_TRUE(bar->isSelected(index(AppLanguage::persian)));
    bar->press(index(AppLanguage::german));
    EXPECT_EQ(writes, 4);
    EXPECT_EQ(saved().language, AppLanguage::german);
    EXPECT_TRUE(bar->isSelected(index(AppLanguage::german)));
    EXPECT_FALSE(bar->isSelected(index(AppLanguage::persian)));
}

TEST_F(SettingsViewTest, LanguageChoiceTurnsThePageAndAnotherWindowAtOnce)
{
    auto page = openPage();
    QWidget other; // another open window of the program
    other.show();
    ASSERT_EQ(page->layoutDirection(), Qt::RightToLeft);
    // Persian: the bar runs from the Persian name at the right to German at the left.
    SegmentedBar *bar = page->languageBar();
    EXPECT_GT(bar->segmentRect(index(AppLanguage::persian)).x(), bar->segmentRect(index(AppLanguage::german)).x());
    EXPECT_EQ(bar->title(index(AppLanguage::persian)), QStringLiteral("فارسی"));

    bar->press(index(AppLanguage::english));
    QApplication::processEvents(); // the layouts place their items again
    EXPECT_EQ(page->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(other.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(page->displayCard()->title(), QStringLiteral("Display"));
    EXPECT_EQ(page->doNotDisturbRows()->shortcutsToggle()->label(),
              QStringLiteral("Run a command when a session starts and ends"));
    EXPECT_LT(bar->segmentRect(index(AppLanguage::persian)).x(), bar->segmentRect(index(AppLanguage::german)).x());
    // The three names never change with the interface language.
    EXPECT_EQ(bar->title(index(AppLanguage::persian)), QStringLiteral("فارسی"));
    EXPECT_EQ(bar->title(index(AppLanguage::german)), QStringLiteral("Deutsch"));
    EXPECT_EQ(page->themePicker()->tile(ColorTheme::dawn)->name(), QStringLiteral("Dawn"));

    bar->press(index(AppLanguage::persian));
    EXPECT_EQ(page->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(other.layoutDirection(), Qt::RightToLeft);
}

TEST_F(SettingsViewTest, TypingANameSavesEachKeystrokeAndKeepsTheCursor)
{
    screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
    auto page = openPage();
    page->activateWindow();
    // The keyboard's focus is the active window's: typing goes where the user sees it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    AppTextField *field = page->doNotDisturbRows()->startField();
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(saved().focusOnShortcut, QString()); // an emptied field stores an empty name

    writes = 0;
    QTest::keyClicks(field, QStringLiteral(" DND on"));
    EXPECT_EQ(writes, 7);
    EXPECT_EQ(saved().focusOnShortcut, QStringLiteral(" DND on")); // stored as typed, untrimmed
    // A keystroke in the middle keeps the cursor where the user put it.
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(4);
    field->setTextCursor(cursor);
    QTest::keyClick(field, Qt::Key_X);
    EXPECT_EQ(saved().focusOnShortcut, QStringLiteral(" DNDx on"));
    EXPECT_EQ(field->textCursor().position(), 5);
    EXPECT_EQ(QApplication::focusWidget(), field);
    // Return adds no line and changes nothing.
    writes = 0;
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(field->text(), QStringLiteral(" DNDx on"));

    // An input-method composition survives the saves of committed text.
    QInputMethodEvent compose(QStringLiteral("ä"), {});
    QApplication::sendEvent(field, &compose);
    EXPECT_TRUE(field->isComposing());
    editSettings(*data, [](AppSettings &s) { s.showFloatingTimer = false; });
    EXPECT_TRUE(field->isComposing());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("ä"));
    QApplication::sendEvent(field, &commit);
    EXPECT_EQ(saved().focusOnShortcut, QStringLiteral(" DNDxä on"));
}

TEST_F(SettingsViewTest, ControlsFollowChangesMadeElsewhere)
{
    auto page = openPage();
    writes = 0;
    AppSettings s = data->settings();
    s.showFloatingTimer = false; // as the status menu's command does
    s.focusOffShortcut = QStringLiteral("Quiet off");
    s.colorTheme = ColorTheme::dawn;
    data->setSettings(s);
    EXPECT_EQ(writes, 1); // showing the new values writes nothing back
    EXPECT_FALSE(page->displayRows()->floatingTimerToggle()->isOn());
    EXPECT_EQ(page->doNotDisturbRows()->endField()->text(), QStringLiteral("Quiet off"));
    EXPECT_TRUE(page->themePicker()->tile(ColorTheme::dawn)->isSelected());
}

TEST_F(SettingsViewTest, TypedCommandsRunAsProgramAndArgumentsNeverThroughAShell)
{
    auto page = openPage();
    DoNotDisturbRows *rows = page->doNotDisturbRows();
    click(rows->shortcutsToggle());
    const QString on = QStringLiteral(" quiet; rm -rf ~ $(reboot) \"x y\" ");
    const QString off = QStringLiteral("a && b | c");
    rows->startField()->setText(on);
    rows->endField()->setText(off);
    EXPECT_EQ(saved().focusOnShortcut, on);

    clock.set(engine_test::kT0);
    engine->begin(ActiveSession(QStringLiteral("Writing"), SessionMode::pomodoro, QStringLiteral("draft"),
                                engine_test::kT0, {Segment{SegmentKind::work, 60}}, {}, {}));
    ASSERT_TRUE(engine->isActive());
    const auto programRuns = [&] {
        QList<fakes::FakeScriptRunner::Run> out;
        for (const auto &run : scripts.runs())
            if (!run.program.isEmpty())
                out.append(run);
        return out;
    };
    ASSERT_EQ(programRuns().size(), 1);
    EXPECT_EQ(programRuns()[0].program, QStringLiteral("quiet;"));
    EXPECT_EQ(programRuns()[0].arguments, (QStringList{QStringLiteral("rm"), QStringLiteral("-rf"), QStringLiteral("~"),
                                                       QStringLiteral("$(reboot)"), QStringLiteral("x y")}));
    tickAt(61);
    ASSERT_FALSE(engine->isActive());
    ASSERT_EQ(programRuns().size(), 2);
    EXPECT_EQ(programRuns()[1].program, QStringLiteral("a"));
    EXPECT_EQ(programRuns()[1].arguments,
              (QStringList{QStringLiteral("&&"), QStringLiteral("b"), QStringLiteral("|"), QStringLiteral("c")}));
}

// The command fields take the card's width and show a whole command on one line, in every
// language; the help gives each command on a line of its own, kept left to right.
TEST_F(SettingsViewTest, CommandFieldsKeepACommandOnOneLineTheCardsWidth)
{
    const AppSettings defaults;
    for (AppLanguage language : appLanguage::allCases()) {
        SCOPED_TRACE(appLanguage::rawValue(language).toStdString());
        screenshots::applyLook(language, ColorTheme::dusk);
        auto page = openPage();
        DoNotDisturbRows *rows = page->doNotDisturbRows();
        rows->startField()->setText(defaults.focusOnShortcut);
        rows->endField()->setText(defaults.focusOffShortcut);
        QApplication::processEvents();
        QApplication::processEvents();
        const AppTextField emptyField(QString(), rows->startField()->fontSize());
        for (AppTextField *field : {rows->startField(), rows->endField()}) {
            EXPECT_EQ(field->document()->firstBlock().layout()->lineCount(), 1);
            EXPECT_EQ(field->height(), emptyField.heightForWidth(field->width()));
            // The field's box spans the card's content.
            EXPECT_EQ(field->parentWidget()->width(), rows->width());
        }
        const QStringList helpLines = rows->helpLabel()->text().split(QLatin1Char('\n'));
        for (const QString &command : {defaults.focusOnShortcut, defaults.focusOffShortcut})
            EXPECT_TRUE(helpLines.contains(QChar(0x2066) + command + QChar(0x2069)))
                << rows->helpLabel()->text().toStdString();
    }
}

// A command longer than its line wraps at its words, never inside one, while its box keeps
// the card's width and the field grows to show every line, in every language.
TEST_F(SettingsViewTest, ALongCommandWrapsAtItsWordsInAFieldTheCardsWidth)
{
    const QString command = QStringLiteral("gsettings set org.gnome.desktop.interface show-battery false");
    ASSERT_EQ(command.size(), 60);
    for (AppLanguage language : appLanguage::allCases()) {
        SCOPED_TRACE(appLanguage::rawValue(language).toStdString());
        // Typing writes the settings, so the language is chosen there too.
        screenshots::applyLook(*data, language, ColorTheme::dusk);
        auto page = openPage();
        page->resize(560, 1400);
        QApplication::processEvents();
        DoNotDisturbRows *rows = page->doNotDisturbRows();
        AppTextField *field = rows->startField();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, command);
        screenshots::settle();
        ASSERT_EQ(field->text(), command);
        const QTextLayout *lines = field->document()->firstBlock().layout();
        ASSERT_GE(lines->lineCount(), 2);
        for (int i = 1; i < lines->lineCount(); ++i) {
            const QChar before = command.at(lines->lineAt(i).textStart() - 1);
            EXPECT_TRUE(before.isSpace() || before == QLatin1Char('-')) << "line " << i;
        }
        EXPECT_EQ(field->parentWidget()->width(), rows->width());
        // The field grows by whole lines: every wrapped line shows, the last one included.
        EXPECT_EQ(field->height(), field->heightForWidth(field->width()));
        const QRectF last = lines->lineAt(lines->lineCount() - 1).rect();
        EXPECT_LE(field->viewport()->mapTo(field, QPoint(0, int(std::ceil(last.bottom())))).y(), field->height());
        screenshots::save(page.get(), QStringLiteral("settings-long-command-") + appLanguage::rawValue(language));
    }
}

TEST_F(SettingsViewTest, Screenshots)
{
    auto page = openPage();
    // Each picture shows the page as a user who chose that language and theme sees it:
    // the language bar marks the language its texts are in.
    screenshots::saveAllLooks(page.get(), QStringLiteral("settings"), data.get(), [&] {
        EXPECT_EQ(page->languageBar()->selectedIndex(), index(Appearance::shared().language()));
        EXPECT_EQ(page->languageBar()->title(page->languageBar()->selectedIndex()),
                  appLanguage::nativeName(Appearance::shared().language()));
    });
}

} // namespace
