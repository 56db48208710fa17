/*
 * Puts one shield window on each screen while the engine's overlay state is not none, and takes
 * them down when it is. A set of windows moves from spare, built ahead and laid out while hidden,
 * to shown, to leaving, where it fades and is deleted. update drives showing and hiding, and a
 * change of screen frames swaps the whole set. While shields are up, a timer that restarts itself
 * keeps the keyboard on the primary one, standing back for a visible question.
 */
#include "app/overlay/overlay_windows.h"

#include "app/engine/session_controller.h"
#include "app/overlay/emergency_exit_screen.h"
#include "app/overlay/overlay_view.h"
#include "app/overlay/shield_window.h"
#include "app/ui/app_text_field.h"
#include "platform/backends.h"
#include "platform/motion_setting.h"
#include "platform/panel_windows.h"

#include <QGuiApplication>
#include <QLayout>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWindow>
#include <utility>

namespace {

// Fills the hooks the caller left empty and keeps those that were given. The compositor hook holds
// a reference to the window system, which must therefore live as long as the options are used.
OverlayWindows::Options completed(OverlayWindows::Options o, const platform::PanelWindows &windowSystem)
{
    if (!o.screens)
        o.screens = [] {
            QList<OverlayWindows::Screen> list;
            const QScreen *main = QGuiApplication::primaryScreen();
            for (QScreen *screen : QGuiApplication::screens())
                list.append({screen->geometry(), screen == main});
            return list;
        };
    // Window opacity only shows where a compositing manager runs.
    if (!o.fadesShow)
        o.fadesShow = [&windowSystem] { return windowSystem.hasCompositor(); };
    if (!o.isActive)
        o.isActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    if (!o.grabKeyboard)
        o.grabKeyboard = [](QWidget *w, bool on) {
            // A widget without a native window has no handle. That counts as a failed grab, so
            // holdKeyboard tries again after the shorter of its reasons to wait, the retry delay.
            QWindow *handle = w->windowHandle();
            return handle && handle->setKeyboardGrabEnabled(on);
        };
    if (!o.activate)
        o.activate = [](QWidget *w) {
            w->raise();
            w->activateWindow();
        };
    if (!o.schedule)
        o.schedule = [](int ms, QObject *context, std::function<void()> action) {
            QTimer::singleShot(ms, context, std::move(action));
        };
    return o;
}

QList<QRect> framesOf(const QList<OverlayWindows::Screen> &screens)
{
    QList<QRect> frames;
    for (const OverlayWindows::Screen &s : screens)
        frames.append(s.frame);
    return frames;
}

} // namespace

// --- OverlayWindows --------------------------------------------------------------------

OverlayWindows::OverlayWindows(SessionController &controller, AppData &data, const platform::MotionSetting &motion,
                               QObject *parent)
    : OverlayWindows(controller, data, motion, Options{}, parent)
{}

// The options are completed from *windowSystem_, so windowSystem_ must stay declared before
// options_ in the class: members initialise in declaration order, whatever order stands here.
OverlayWindows::OverlayWindows(SessionController &controller, AppData &data, const platform::MotionSetting &motion,
                               Options options, QObject *parent)
    : QObject(parent), controller_(controller), data_(data), motion_(motion),
      windowSystem_(platform::createPanelWindows()), options_(completed(std::move(options), *windowSystem_))
{
    grabTimer_.setSingleShot(true);
    connect(&grabTimer_, &QTimer::timeout, this, &OverlayWindows::holdKeyboard);
    // With an interval of 0 the build waits for the event loop, and several requests before then
    // end in one prepare, since starting a running timer restarts it.
    prepareTimer_.setSingleShot(true);
    prepareTimer_.setInterval(0);
    connect(&prepareTimer_, &QTimer::timeout, this, &OverlayWindows::prepare);

    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    // A new screen needs its own geometry connection, or later changes of its size would go
    // unnoticed.
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watchScreen(screen);
        rebuildIfVisible();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &OverlayWindows::rebuildIfVisible);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &OverlayWindows::rebuildIfVisible);
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
    if (options_.prepareWhenMade)
        schedulePrepare();
}

OverlayWindows::~OverlayWindows()
{
    // Windows already gone read as null here, and deleting null does nothing. A fade still running
    // is a child of its window and goes with it.
    for (const QList<QPointer<QWidget>> *set : {&windows_, &leaving_, &spare_})
        for (const QPointer<QWidget> &w : *set)
            delete w.data();
}

void OverlayWindows::watchScreen(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &OverlayWindows::rebuildIfVisible, Qt::UniqueConnection);
}

QList<OverlayWindows::Screen> OverlayWindows::currentScreens() const
{
    return options_.screens();
}

// Entries of deleted windows stay in the list as null until the next hide clears them, so they are
// skipped here.
int OverlayWindows::leavingCount() const
{
    int count = 0;
    for (const QPointer<QWidget> &w : leaving_)
        count += w ? 1 : 0;
    return count;
}

// A change between two visible states, say from warning to emergency exit, does nothing here: the
// views follow the controller's signals themselves and switch screens in place.
void OverlayWindows::update(const OverlayState &state)
{
    if (state.isNone())
        hide();
    else if (windows_.isEmpty())
        show();
}

// The windows come back hidden and belong to the caller, which must store them in a list that the
// destructor clears.
QList<QPointer<QWidget>> OverlayWindows::buildSet(const QList<Screen> &screens)
{
    QList<QPointer<QWidget>> set;
    for (const Screen &screen : screens) {
        auto *window =
            new ShieldWindow(controller_, data_, motion_, screen.primary, screen.frame, options_.shieldPolicy);
        // Spare and secondary windows send this signal too, so the handler acts for the current
        // primary alone.
        connect(window, &ShieldWindow::focusMayHaveMoved, this, [this, window] {
            if (window == primary_ && isShowing())
                holdKeyboard();
        });
        // Measured and laid out now, so showing only maps it.
        window->ensurePolished();
        if (window->layout())
            window->layout()->activate();
        set.append(window);
    }
    return set;
}

void OverlayWindows::prepare()
{
    if (!options_.buildAhead)
        return;
    const QList<Screen> screens = currentScreens();
    spare_.removeAll(nullptr);
    if (!spare_.isEmpty() && spareScreens_ == screens)
        return;
    for (const QPointer<QWidget> &w : std::as_const(spare_))
        delete w.data();
    spare_ = buildSet(screens);
    spareScreens_ = screens;
    // Shields mostly go up for a blocked application, often the one of the last warning:
    // its screen waits laid out, every text measured but a new name or time left.
    const OverlayState likely = OverlayState::warning(lastWarning_);
    for (const QPointer<QWidget> &w : std::as_const(spare_)) {
        static_cast<ShieldWindow *>(w.data())->view()->prepare(likely);
        // Asking for the id creates the native window now, while it is still hidden, which saves
        // that work at showing.
        w->winId();
    }
}

void OverlayWindows::schedulePrepare()
{
    if (options_.buildAhead)
        prepareTimer_.start();
}

// Replaces windows_ without disposing of what it held, so it must be called with no shields up, as
// update and rebuildIfVisible do.
void OverlayWindows::show()
{
    const QList<Screen> screens = currentScreens();
    shownFrames_ = framesOf(screens);
    spare_.removeAll(nullptr);
    QList<QPointer<QWidget>> set;
    if (!spare_.isEmpty() && spareScreens_ == screens) {
        set = spare_;
    } else {
        for (const QPointer<QWidget> &w : std::as_const(spare_))
            delete w.data();
        set = buildSet(screens);
    }
    // Ownership has passed to the new set, or the old spares are deleted; clearing drops the
    // pointers so that no window sits in two lists.
    spare_.clear();
    spareScreens_.clear();

    if (controller_.overlay().kind == OverlayState::Kind::warning)
        lastWarning_ = controller_.overlay().warningInfo;
    windows_ = set;
    primary_ = nullptr;
    const bool fades = fadesNow();
    for (const QPointer<QWidget> &w : std::as_const(windows_)) {
        auto *shield = static_cast<ShieldWindow *>(w.data());
        // Replaces the state guessed by prepare with the engine's before the window maps. The
        // refresh on the show event then finds the same screen and does not enter it a second
        // time.
        shield->view()->refresh();
        shield->setWindowOpacity(fades ? 0.0 : 1.0);
        if (shield->isPrimary())
            primary_ = shield;
        else
            shield->show();
    }
    // The primary goes up last, so no other shield of the set is mapped after it has been
    // activated.
    if (primary_) {
        primary_->show();
        options_.activate(primary_);
        holdKeyboard();
    }
    // The maps reach the window system before the first paint.
    windowSystem_->flush();
    if (fades) {
        for (const QPointer<QWidget> &w : std::as_const(windows_)) {
            auto *fade = new QPropertyAnimation(w.data(), "windowOpacity", w.data());
            fade->setDuration(options_.fadeInMs);
            fade->setStartValue(0.0);
            fade->setEndValue(1.0);
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    // Another program may still take the focus in the first moments; the checks take it
    // back, but only for the shield of this very set.
    const QPointer<QWidget> primary = primary_;
    for (const int delay : std::as_const(options_.checkDelaysMs)) {
        options_.schedule(delay, this, [this, primary] {
            // An open question also stops the check, since the default activation raises the
            // shield and would put it over the question.
            if (!primary || !windows_.contains(primary) || options_.isActive() || questionShown())
                return;
            options_.activate(primary);
            holdKeyboard();
        });
    }
}

void OverlayWindows::hide()
{
    // The keyboard is given back before anything else, so the desktop answers at once.
    releaseKeyboard();
    // The set leaves windows_ before any fade begins, so an update during the fade-out sees no
    // shields and can show a new set at once.
    const QList<QPointer<QWidget>> taken = windows_;
    windows_.clear();
    primary_ = nullptr;
    leaving_.removeAll(nullptr);
    const bool fades = fadesNow();
    for (const QPointer<QWidget> &w : taken) {
        if (!w)
            continue;
        leaving_.append(w);
        QWidget *window = w.data();
        if (!fades) {
            dispose(window);
            continue;
        }
        auto *fade = new QPropertyAnimation(window, "windowOpacity", window);
        fade->setDuration(options_.fadeOutMs);
        // Starts from the present opacity: a shield hidden at 0.4 of its fade-in goes from 0.4 to
        // 0 without flashing up to full first.
        fade->setStartValue(window->windowOpacity());
        fade->setEndValue(0.0);
        // The raw pointer cannot outlive its window here, because the fade is the window's child
        // and is destroyed with it.
        connect(fade, &QPropertyAnimation::finished, this, [this, window] { dispose(window); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    if (!taken.isEmpty())
        schedulePrepare();
}

bool OverlayWindows::fadesNow() const
{
    // Asked at each showing and hiding: a desktop that asks for less motion gets shields
    // that simply appear and vanish.
    return options_.fadesShow() && !motion_.reduceMotion();
}

// Deletion is deferred because this can run inside the finished signal of a fade that the window
// owns; deleting at once would destroy the sender in mid-signal.
void OverlayWindows::dispose(QWidget *window)
{
    if (auto *shield = qobject_cast<ShieldWindow *>(window))
        shield->allowClose();
    window->hide();
    window->deleteLater();
}

void OverlayWindows::rebuildIfVisible()
{
    if (windows_.isEmpty())
        return;
    // Screen signals can come several for one change; once the set matches the new frames, the
    // rest end here without another rebuild.
    if (framesOf(currentScreens()) == shownFrames_)
        return;
    hide();
    show();
}

// Each pass with shields up starts the timer again, whether the grab worked or not, so a lost grab
// is retaken later. With no primary the timer is not restarted and the cycle ends.
void OverlayWindows::holdKeyboard()
{
    if (!primary_ || windows_.isEmpty()) {
        holding_ = false;
        return;
    }
    if (questionShown()) {
        // The question has the keyboard; the shields look again a moment later.
        if (std::exchange(holding_, false))
            options_.grabKeyboard(primary_, false);
        grabTimer_.start(options_.grabRetryMs);
        return;
    }
    holding_ = options_.grabKeyboard(primary_, true);
    grabTimer_.start(holding_ ? options_.grabKeepMs : options_.grabRetryMs);
}

bool OverlayWindows::questionShown() const
{
    return question_ && question_->isVisible();
}

// A question that is not yet visible counts as none, so the shield keeps the keyboard until the
// next timer pass. Passing null takes the keyboard back now instead of after the retry delay.
void OverlayWindows::setQuestion(QWidget *question)
{
    question_ = question;
    if (questionShown())
        question_->raise();
    if (isShowing())
        holdKeyboard();
}

// Needs primary_ still set, so hide calls it before clearing that pointer. Stopping the timer
// keeps a pending pass from grabbing again.
void OverlayWindows::releaseKeyboard()
{
    grabTimer_.stop();
    if (primary_)
        options_.grabKeyboard(primary_, false);
    holding_ = false;
}

// The field lives as long as its view, even while another screen is up, so its text counts only in
// the emergency exit state with shields showing; otherwise the result is empty.
QString OverlayWindows::typedExitReason() const
{
    const auto *shield = qobject_cast<ShieldWindow *>(primary_.data());
    if (!isShowing() || !shield || controller_.overlay().kind != OverlayState::Kind::emergencyExit)
        return {};
    const EmergencyExitScreen *screen = shield->view()->emergencyExitScreen();
    return screen ? screen->reasonField()->text() : QString();
}
