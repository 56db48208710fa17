#include "app/quit_flow.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/overlay/overlay_windows.h"
#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/notice_path.h"
#include "core/bidi_text.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <utility>

QuitFlow::QuitFlow(Surroundings surroundings, QObject *parent) : QObject(parent), around_(std::move(surroundings)) {}

void QuitFlow::attach(AppData &data, SessionController &controller, OverlayWindows &shields,
                      const QString &dataDirectory)
{
    data_ = &data;
    controller_ = &controller;
    shields_ = &shields;
    dataDirectory_ = dataDirectory;
}

bool QuitFlow::shouldTerminate()
{
    if (!controller_ || !controller_->isActive() || isSystemShuttingDown_)
        return true;
    if (around_.showMainWindow)
        around_.showMainWindow();
    return false;
}

bool QuitFlow::requestQuit()
{
    // exit(), not quit(): quit() first asks every window to close, and a shield refuses
    // that by design, which would keep the program alive against the rule's answer.
    // A copy leaving the folder to another has nothing of its own left to save.
    const bool leftToOther = around_.leftToOtherCopy && around_.leftToOtherCopy();
    if (asking_ || !shouldTerminate() || (!leftToOther && !mayQuitWithUnsaved()))
        return false;
    endEventLoop();
    return true;
}

void QuitFlow::quitOnSignal(int signalNumber)
{
    // A signal is not a person: a logout or a shutdown waits for nobody, and whoever sent it
    // kills the program soon after. What waits is saved once more, what is lost is logged by
    // name, and the program ends, also from under a question the user has open.
    powerOff();
    if (std::exchange(quittingOnSignal_, true))
        return;
    if (data_ && !(around_.leftToOtherCopy && around_.leftToOtherCopy())) {
        data_->saveQuoteDeck();
        data_->retryUnsaved();
        if (const QStringList lost = data_->lostFiles(); !lost.isEmpty())
            data_->log(QStringLiteral("quit on signal %1, not saved: ").arg(signalNumber)
                       + lost.join(QLatin1String(", ")));
        // Only that a reason was typed: its words are the user's own.
        if (shields_ && !shields_->typedExitReason().trimmed().isEmpty())
            data_->log(
                QStringLiteral("quit on signal %1, lost the reason typed on the end-session screen").arg(signalNumber));
    }
    if (question_)
        question_->reject();
    endEventLoop();
}

void QuitFlow::endEventLoop()
{
    QTimer::singleShot(0, this, [this] {
        if (around_.endEventLoop)
            around_.endEventLoop();
        else
            QCoreApplication::exit(0);
    });
}

bool QuitFlow::mayQuitWithUnsaved()
{
    if (!data_)
        return true;
    data_->saveQuoteDeck();
    data_->retryUnsaved();
    // Nothing to ask about where what is not saved waits on disk for the next start.
    const QStringList files = data_->lostFiles();
    if (files.isEmpty())
        return true;
    data_->log(QStringLiteral("asked at quit, still not saved: ") + files.join(QLatin1String(", ")));
    const AppStrings &s = AppStrings::current();
    // Each name apart from the sentence: Latin names listed in a right-to-left sentence would
    // otherwise run together and read in reverse.
    QStringList names;
    for (const QString &file : files)
        names << bidi::isolated(file);
    const QString text = s.unsavedAtQuit(names, noticePath(dataDirectory_));
    asking_ = true;
    bool quit = false;
    if (around_.askQuitAnyway) {
        quit = around_.askQuitAnyway(text);
    } else {
        QMessageBox box(QMessageBox::Warning, s.appName, text);
        box.setTextFormat(Qt::PlainText);
        QPushButton *keep = box.addButton(s.keepRunning, QMessageBox::RejectRole);
        QPushButton *leave = box.addButton(s.quitAnyway, QMessageBox::DestructiveRole);
        box.setDefaultButton(keep);
        box.setEscapeButton(keep);
        AppLayout::apply(&box);
        if (shields_ && shields_->isShowing()) {
            // The shields stand above every window the window manager stacks: the question
            // passes it by as they do and comes above them, with the keyboard.
            box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
            QTimer::singleShot(0, &box, [this, &box] {
                box.raise();
                box.activateWindow();
                if (shields_)
                    shields_->setQuestion(&box);
            });
        }
        question_ = &box;
        box.exec();
        if (shields_)
            shields_->setQuestion(nullptr);
        quit = box.clickedButton() == leave;
    }
    asking_ = false;
    // A signal that came meanwhile has ended the program and said what is lost.
    if (quittingOnSignal_)
        return true;
    data_->log(quit ? QStringLiteral("quit without saving ") + files.join(QLatin1String(", "))
                    : QStringLiteral("kept running to save them"));
    return quit;
}
