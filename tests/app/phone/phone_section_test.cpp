/*
 * Drives the phone settings section through real mouse clicks and through link states set by hand,
 * then checks which rows are shown, what they say and what was written to the setting. The fixture
 * supplies a link on a test relay and a window; a test prepares the link and the setting first,
 * then builds the section, which keeps following both. Clicks travel from the section to the link
 * and the binding, and the link's new state comes back as a change of rows. A last test covers the
 * QR picture by itself, without the fixture.
 */
#include "app/phone/pairing_code_card.h"
#include "app/phone/phone_link.h"
#include "app/phone/phone_section.h"
#include "app/phone/qr_code.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_toggle.h"
#include "app/ui/card.h"
#include "app/ui/page.h"
#include "app/ui/quiet_link_style.h"
#include "app/ui/setting_row.h"
#include "app/ui/soft_button_style.h"
#include "app/ui/theme_background.h"
#include "app/ui/themed_label.h"
#include "tests/support/screenshots.h"
#include "tests/support/test_relay.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A link whose states a test sets directly, as the relay would.
class StagedPhoneLink : public PhoneLink {
public:
    using PhoneLink::PhoneLink;
    using PhoneLink::setLockState;
    using PhoneLink::setPairingState;
};

// Member order matters: the store is made from the directory's path, so the directory comes first,
// and the window is destroyed before the link that its widgets refer to.
class PhoneSectionTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    JSONStore store{dir.path()};
    TestRelay relay;
    // Stands in for the stored setting; the section reads and writes it only through the binding
    // made in build().
    bool lockPhoneToo = false;
    // Counts calls of the binding's setter, so a write that leaves the value unchanged is still
    // noticed.
    int settingWrites = 0;
    std::unique_ptr<StagedPhoneLink> link;
    ThemeBackground window;
    PhoneSection *section = nullptr;

    void SetUp() override
    {
        screenshots::applyLook(AppLanguage::english, ColorTheme::dusk);
        PhoneLink::Options options;
        options.relay = relay.url();
        link = std::make_unique<StagedPhoneLink>(
            store, [](const QString &) {}, options);
    }
    void TearDown() override
    {
        // Deleted while the link is still alive. A widget takes itself out of its parent when
        // deleted, so the window does not delete it again; for a null pointer this does nothing.
        delete section;
        screenshots::applyLook(AppLanguage::persian, ColorTheme::dusk);
    }

    // Call once per test, after the link is final: the section is given a reference to the link,
    // so replacing the link afterwards would leave that reference dangling.
    void build()
    {
        section = new PhoneSection(*link,
                                   Binding<bool>{[this] { return lockPhoneToo; },
                                                 [this](const bool &on) {
                                                     lockPhoneToo = on;
                                                     ++settingWrites;
                                                 }},
                                   &window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->addWidget(section);
        layout->addStretch();
        window.resize(560, 640);
        window.show();
        // Lets the pending show and layout events run, so that clicks and grabs find the widgets
        // in place.
        QCoreApplication::processEvents();
    }

    // Asks whether the widget or a parent below the window was hidden. Unlike isVisible(), the
    // answer does not depend on the window itself being on screen.
    static bool shown(const QWidget *w) { return w->isVisibleTo(w->window()); }
};

TEST_F(PhoneSectionTest, NotPairedShowsOnlyTheConnectRow)
{
    build();
    EXPECT_EQ(section->card()->title(), QStringLiteral("Phone"));
    EXPECT_TRUE(shown(section->connectRow()));
    EXPECT_FALSE(shown(section->codeCard()));
    EXPECT_FALSE(shown(section->connectedRow()));
    EXPECT_FALSE(shown(section->divider()));
    EXPECT_FALSE(shown(section->lockRow()));
    EXPECT_EQ(section->connectRow()->titleLabel()->text(), QStringLiteral("Connect a phone"));
    EXPECT_EQ(section->connectButton()->label(), QStringLiteral("Connect a phone"));
    EXPECT_EQ(section->connectRow()->detailLabel()->text(), AppStrings::current().phoneOneWayNote);
    screenshots::saveAllLooks(&window, QStringLiteral("phone-section-connect"));
}

TEST_F(PhoneSectionTest, ConnectShowsTheCodeOfTheSavedPairing)
{
    build();
    QTest::mouseClick(section->connectButton(), Qt::LeftButton);
    EXPECT_EQ(link->pairingState(), PhoneLink::PairingState::waitingForPhone);
    // The card has just replaced the row; its layout must settle before its size is checked and
    // its picture grabbed.
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown(section->connectRow()));
    ASSERT_TRUE(shown(section->codeCard()));
    PairingCodeCard *card = section->codeCard();
    EXPECT_TRUE(shown(card->plate()));
    EXPECT_EQ(card->plate()->size(), QSize(248, 248));
    EXPECT_EQ(card->hint()->text(), AppStrings::current().phoneScanHint);
    EXPECT_EQ(card->waiting()->text(), QStringLiteral("Waiting for the phone…"));
    EXPECT_EQ(card->cancelButton()->label(), QStringLiteral("Cancel"));

    // What is drawn reads back as the pairing link: sample each module's centre.
    const std::optional<QRCode::Modules> modules = QRCode::modules(*link->pairingURI());
    ASSERT_TRUE(modules);
    const QImage drawn = card->plate()->grab().toImage();
    // Widget pixels per module, kept as a fraction so that rounding does not add up across the
    // symbol. With a unit of 6, the centre of module 2 lies (2 + 0.5) * 6 = 15 pixels past the
    // padding.
    const double unit = double(QRPlate::pictureSize) / modules->width;
    int wrong = 0;
    for (int y = 0; y < modules->width; ++y)
        for (int x = 0; x < modules->width; ++x) {
            const QPoint centre(int(QRPlate::padding + (x + 0.5) * unit), int(QRPlate::padding + (y + 0.5) * unit));
            const bool dark = qGray(drawn.pixel(centre)) < 128;
            // Adds 1 for each module whose drawn shade differs from the encoded one, so a bad
            // picture gives one failure with a total instead of one per module.
            wrong += dark != modules->at(x, y);
        }
    EXPECT_EQ(wrong, 0);
    screenshots::saveAllLooks(&window, QStringLiteral("phone-section-code"));
}

// On a page taller than the window the code opens below the row the user pressed: the page
// scrolls to it, so the code and its Cancel are in sight without looking for them.
TEST_F(PhoneSectionTest, ConnectOnAScrollingPageBringsTheCodeIntoSight)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *above = new QWidget;
    // Pushes the section down the page, so that the opened code does not fit in sight without
    // scrolling.
    above->setFixedHeight(260);
    column->addWidget(above);
    section = new PhoneSection(*link, Binding<bool>{[this] { return lockPhoneToo; }, [](const bool &) {}});
    column->addWidget(section);
    auto *page = new Page(QStringLiteral("Settings"), QStringLiteral("The phone"), content, nullptr, &window);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    window.resize(720, 560);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    QScrollArea *area = page->scrollArea();
    // The page starts at the top, so any scrolling seen later comes from the click.
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);

    QTest::mouseClick(section->connectButton(), Qt::LeftButton);
    // Scrolling has to follow the new layout, and one pass through the event queue may not carry
    // out both.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    ASSERT_TRUE(shown(section->codeCard()));
    const QRect viewport = area->viewport()->rect();
    // The casts give both entries one type, which the braced list needs to be looped over.
    for (QWidget *part : {static_cast<QWidget *>(section->codeCard()->plate()),
                          static_cast<QWidget *>(section->codeCard()->cancelButton())}) {
        // The part's rectangle in viewport coordinates; all of it must be inside. In a viewport
        // 500 high, a part at y 300 with height 248 ends at 547 and fails.
        const QRect at(part->mapTo(area->viewport(), QPoint()), part->size());
        EXPECT_TRUE(viewport.contains(at)) << at.y() << ".." << at.bottom() << " in " << viewport.height();
    }
    screenshots::saveAllLooks(&window, QStringLiteral("phone-section-code-scrolled"));

    // Showing the page again later leaves the scrolling to the user.
    area->verticalScrollBar()->setValue(0);
    window.hide();
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    section = nullptr; // the window owns it
}

TEST_F(PhoneSectionTest, CancelForgetsThePairingButKeepsTheSetting)
{
    lockPhoneToo = true;
    build();
    // Started on the link and not by a click, so the section has to open the card from the link's
    // change alone.
    link->beginPairing();
    QCoreApplication::processEvents();
    QTest::mouseClick(section->codeCard()->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(link->pairingState(), PhoneLink::PairingState::notPaired);
    EXPECT_FALSE(link->pairingURI());
    EXPECT_TRUE(shown(section->connectRow()));
    EXPECT_FALSE(shown(section->codeCard()));
    EXPECT_TRUE(lockPhoneToo);
    // Not even the same value was written back: cancelling leaves the binding's setter uncalled.
    EXPECT_EQ(settingWrites, 0);
}

TEST_F(PhoneSectionTest, WaitingWithoutASavedPairingShowsNoCode)
{
    // Only the state is set and no pairing is made, so there is no link to draw. Set before
    // build(), it also checks that a new section takes up the state it finds.
    link->setPairingState(PhoneLink::PairingState::waitingForPhone);
    build();
    ASSERT_TRUE(shown(section->codeCard()));
    EXPECT_FALSE(shown(section->codeCard()->plate()));
    EXPECT_TRUE(shown(section->codeCard()->hint()));
    // The way out stays in reach even when there is no code to scan.
    EXPECT_TRUE(shown(section->codeCard()->cancelButton()));
}

TEST_F(PhoneSectionTest, PairedRowFollowsTheLockStateWithoutAnyClick)
{
    link->setPairingState(PhoneLink::PairingState::paired);
    build();
    EXPECT_FALSE(shown(section->connectRow()));
    EXPECT_TRUE(shown(section->connectedRow()));
    EXPECT_TRUE(shown(section->divider()));
    EXPECT_EQ(section->divider()->height(), 1);
    EXPECT_TRUE(shown(section->lockRow()));
    EXPECT_EQ(section->connectedRow()->titleLabel()->text(), QStringLiteral("Phone connected ✓"));

    struct Case {
        PhoneLink::LockState state;
        // Empty means that the detail label is hidden, not that it shows an empty text.
        std::optional<QString> detail;
    };
    // One section runs through these in order. The states without a detail that follow needsSetup
    // show that an earlier text is hidden again.
    const Case cases[] = {
        {PhoneLink::LockState::sending, std::nullopt},
        {PhoneLink::LockState::noAnswer, AppStrings::current().phoneNoAnswerDetail},
        {PhoneLink::LockState::needsSetup, AppStrings::current().phoneNeedsSetup},
        {PhoneLink::LockState::locked, std::nullopt},
        {PhoneLink::LockState::releasedByPhone, std::nullopt},
        {PhoneLink::LockState::idle, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.state));
        link->setLockState(c.state);
        // No events are processed after setLockState, so the row must have changed by the time
        // that call returns.
        EXPECT_EQ(shown(section->connectedRow()->detailLabel()), c.detail.has_value());
        if (c.detail) {
            EXPECT_EQ(section->connectedRow()->detailLabel()->text(), *c.detail);
        }
    }
    // The loop ended on idle, which has no detail; this brings one back for the screenshots.
    link->setLockState(PhoneLink::LockState::needsSetup);
    screenshots::saveAllLooks(&window, QStringLiteral("phone-section-paired"));
}

TEST_F(PhoneSectionTest, TheSwitchAndDisconnectWriteTheSetting)
{
    link->setPairingState(PhoneLink::PairingState::paired);
    build();
    EXPECT_FALSE(section->lockToggle()->isOn());
    QTest::mouseClick(section->lockToggle(), Qt::LeftButton);
    EXPECT_TRUE(lockPhoneToo);
    // One click makes exactly one write; a toggle that also wrote while being refreshed would be
    // counted here.
    EXPECT_EQ(settingWrites, 1);

    // Disconnecting does two things: it turns the setting off, which is the second write, and it
    // ends the pairing.
    QTest::mouseClick(section->disconnectButton(), Qt::LeftButton);
    EXPECT_FALSE(lockPhoneToo);
    EXPECT_EQ(settingWrites, 2);
    EXPECT_EQ(link->pairingState(), PhoneLink::PairingState::notPaired);
    EXPECT_TRUE(shown(section->connectRow()));

    // Disconnect writes false even when it already is.
    link->setPairingState(PhoneLink::PairingState::paired);
    QTest::mouseClick(section->disconnectButton(), Qt::LeftButton);
    // The setting was already false, yet the count goes from 2 to 3.
    EXPECT_EQ(settingWrites, 3);
}

TEST_F(PhoneSectionTest, ASettingLeftOnShowsOnceAPairingExists)
{
    lockPhoneToo = true;
    build();
    // The setting is on, but without a pairing its row stays hidden.
    EXPECT_FALSE(shown(section->lockRow()));
    link->setPairingState(PhoneLink::PairingState::paired);
    EXPECT_TRUE(section->lockToggle()->isOn());
    // Showing the stored value on the switch must not write it back.
    EXPECT_EQ(settingWrites, 0);
}

TEST_F(PhoneSectionTest, LanguageChangesEveryTextInPlace)
{
    // Pairing starts before the section exists, so the code is there from the first build and can
    // be compared across the language change.
    link->beginPairing();
    build();
    const QImage before = section->codeCard()->plate()->image().value_or(QImage());
    screenshots::applyLook(AppLanguage::german, ColorTheme::dusk);
    // Fetched after applyLook, because current() depends on the language in use.
    const AppStrings &de = AppStrings::current();
    EXPECT_EQ(section->card()->title(), de.phoneHeading);
    EXPECT_EQ(section->codeCard()->hint()->text(), de.phoneScanHint);
    EXPECT_EQ(section->codeCard()->waiting()->text(), de.phoneWaiting);
    EXPECT_EQ(section->codeCard()->cancelButton()->label(), de.phoneCancelPairing);
    // The connect row and the lock row are hidden while a code is shown, but their texts must
    // change too, or they would appear later in the old language.
    EXPECT_EQ(section->connectButton()->label(), de.phoneConnect);
    EXPECT_EQ(section->lockToggle()->label(), de.phoneLockToo);
    // The same link gives the same code.
    EXPECT_EQ(section->codeCard()->plate()->image().value_or(QImage()), before);
}

// Without a usable relay no phone could ever answer: the connect row says so, and its button
// still answers (no control is ever disabled) with the card that says so where the code would
// be; so does the row of a phone paired before.
TEST_F(PhoneSectionTest, WithoutARelayTheSectionSaysSoAndConnectStaysEnabled)
{
    PhoneLink::Options options;
    options.relay = std::nullopt;
    // Replaces the fixture's link before build(), while no section refers to the old one yet.
    link = std::make_unique<StagedPhoneLink>(
        store, [](const QString &) {}, options);
    build();
    EXPECT_EQ(section->connectRow()->detailLabel()->text(), AppStrings::current().phoneNoRelay);
    EXPECT_TRUE(section->connectButton()->isEnabled());
    // The button must not be dimmed by an effect either, which would make it look disabled.
    EXPECT_EQ(section->connectButton()->graphicsEffect(), nullptr);
    screenshots::saveAllLooks(&window, QStringLiteral("phone-section-no-relay"));
    QTest::mouseClick(section->connectButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The link enters the same state as with a relay; the difference shows only in what the card
    // says.
    EXPECT_EQ(link->pairingState(), PhoneLink::PairingState::waitingForPhone);
    ASSERT_TRUE(shown(section->codeCard()));
    PairingCodeCard *card = section->codeCard();
    EXPECT_FALSE(shown(card->plate()));
    // Nothing can arrive without a relay, so the card must not claim to be waiting.
    EXPECT_FALSE(shown(card->waiting()));
    EXPECT_EQ(card->hint()->text(), AppStrings::current().phoneNoRelay);
    EXPECT_TRUE(shown(card->cancelButton()));
    screenshots::saveAllLooks(&window, QStringLiteral("phone-section-no-relay-code"));

    link->setPairingState(PhoneLink::PairingState::paired);
    EXPECT_EQ(section->connectedRow()->detailLabel()->text(), AppStrings::current().phoneNoRelay);
    // No state without a relay says the phone is connected, in any language.
    for (const AppLanguage language : appLanguage::allCases()) {
        screenshots::applyLook(language, ColorTheme::dusk);
        const AppStrings &s = AppStrings::current();
        EXPECT_EQ(section->connectedRow()->titleLabel()->text(), s.phonePairedNoRelay);
        // Also fails if a language uses the same words for both titles, which the check before it
        // would let through.
        EXPECT_NE(section->connectedRow()->titleLabel()->text(), s.phoneConnected);
    }
}

TEST(QRCodeImage, FitsTwiceTheSizeInWholeModules)
{
    // The pairing is new on each run, so the checks below are relative to the symbol's own width.
    const QString uri = PhonePairing::generate()->uri();
    const std::optional<QRCode::Modules> modules = QRCode::modules(uri);
    ASSERT_TRUE(modules);
    const std::optional<QImage> image = QRCode::image(uri, 220);
    ASSERT_TRUE(image);
    // A whole number of pixels per module keeps the edges sharp.
    EXPECT_EQ(image->width() % modules->width, 0);
    EXPECT_LE(image->width(), 440);
    // One more pixel per module would pass twice the size, so the scale is the largest that fits.
    // For 41 modules and a limit of 440, that is 10 pixels each: 410 fits and 410 + 41 = 451 does
    // not.
    EXPECT_GT(image->width() + modules->width, 440);
    // The pixel ratio makes up the difference: those 410 pixels would carry a ratio of 410 / 220,
    // about 1.86, and still be laid out 220 wide.
    EXPECT_NEAR(image->deviceIndependentSize().width(), 220, 1e-9);
    // The quiet zone is light all round.
    for (int i = 0; i < modules->width; ++i) {
        // The module grid includes the quiet zone, so index 0 is the outer edge and not the first
        // module of the pattern.
        EXPECT_FALSE(modules->at(i, 0));
        EXPECT_FALSE(modules->at(0, i));
    }
    // A symbol wider than twice the size has no picture.
    EXPECT_FALSE(QRCode::image(uri, 10));
    // Text beyond ASCII is encoded as its UTF-8 bytes.
    EXPECT_TRUE(QRCode::image(QStringLiteral("پیوند ✓"), 220));
}

} // namespace
