/*
 * Turns problems with the data files into texts in the current language and shows or queues them.
 * Texts pass through tell(), which holds them until launched() has run and no shield is up;
 * launched() and tellWaiting() then send the queue through it again. Only an unusable folder met
 * while quitting bypasses the queue. Until setData() has given it the program's data,
 * tellDataNotices() does nothing.
 */
#include "app/data_notice_teller.h"

#include "app/app_data.h"
#include "app/data_notice.h"
#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/notice_path.h"
#include "app/ui/notice_session.h"
#include "core/bidi_text.h"
#include "core/clock.h"
#include "core/data_files.h"
#include "core/instant.h"
#include "core/json_store.h"

#include <QMessageBox>
#include <QTimeZone>
#include <cstdio>
#include <utility>

DataNoticeTeller::DataNoticeTeller(Surroundings surroundings) : around_(std::move(surroundings)) {}

void DataNoticeTeller::launched()
{
    // Set before the queue is told, or tell() would put every text straight back.
    launched_ = true;
    tellWaiting();
}

void DataNoticeTeller::tellWaiting()
{
    // The queue is emptied before the loop because tell() may append to it again: with two texts
    // waiting and a shield still up, both return in the same order.
    for (const QString &text : std::exchange(waiting_, {}))
        tell(text);
}

void DataNoticeTeller::tellDataFolderUnusable(bool quitting)
{
    const QString where = around_.store.directory();
    const QString line = QStringLiteral("data folder unusable, nothing can be saved: ") + where;
    std::fprintf(stderr, "sorvanel: %s\n", qPrintable(line));
    // Before the data is read there is no log to ask, so the line goes to the events file through
    // the store, with its own time. simplified() turns a line break in the path into a space,
    // keeping the entry on one line.
    if (data_)
        data_->log(line);
    else
        around_.store.appendLine(instant::iso8601(around_.clock.now()) + QLatin1Char(' ') + line.simplified(),
                                 dataFile::eventsLog());

    // Stays set from here on, so later notSaved notices are dropped.
    folderToldUnusable_ = true;
    const QString text = AppStrings::current().dataFolderUnusable(noticePath(where));
    if (!quitting) {
        tell(text);
        return;
    }
    // While quitting, a queued text might never be told, so this path goes around tell(), even
    // before launch or behind a shield.
    if (around_.showNotice) {
        around_.showNotice(text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, AppStrings::current().appName, text);
    box.setTextFormat(Qt::PlainText);
    AppLayout::apply(&box);
    // exec() runs its own event loop and returns once the box is closed.
    box.exec();
}

void DataNoticeTeller::tellDataNotices()
{
    if (!data_)
        return;
    const JSONStore &store = around_.store;
    const AppStrings &s = AppStrings::current();
    const auto session = [](const DataNotice &n) {
        return noticeSession(Appearance::shared().language(), n.sessionDate, n.sessionGoal,
                             QTimeZone::systemTimeZone());
    };
    for (const DataNotice &n : data_->takeNotices()) {
        if (n.kind == DataNotice::Kind::notSaved) {
            // An unusable folder was told already: every file in it fails the same way.
            if (!folderToldUnusable_)
                tell(s.fileNotSaved(bidi::isolated(n.file), noticePath(store.directory())));
        } else if (n.kind == DataNotice::Kind::thoughtStaysHere) {
            tell(s.thoughtStaysHere);
        } else if (n.kind == DataNotice::Kind::sessionUnreadable) {
            tell(s.sessionUnreadable(noticePath(store.path(n.keptAs))));
        } else if (n.kind == DataNotice::Kind::sessionNotRecorded) {
            // Here keptAs is resolved against the data folder; the two kinds kept outside it pass
            // keptAs as it stands.
            tell(s.sessionNotRecorded(session(n), noticePath(store.path(n.keptAs))));
        } else if (n.kind == DataNotice::Kind::sessionEndKeptOutside) {
            // Outside the data folder: the note's whole path.
            tell(s.sessionEndKeptOutside(session(n), noticePath(n.keptAs)));
        } else if (n.kind == DataNotice::Kind::sessionEndKeptUntilRestart) {
            tell(s.sessionEndKeptUntilRestart(session(n), noticePath(n.keptAs)));
        } else if (n.kind == DataNotice::Kind::sessionEndNotKept) {
            tell(s.sessionEndNotKept(session(n), noticePath(store.directory())));
        } else if (n.kind == DataNotice::Kind::reasonNotKept || n.kind == DataNotice::Kind::reasonPartlyKept) {
            tell(n.kind == DataNotice::Kind::reasonNotKept ? s.reasonNotKept : s.reasonPartlyKept);
        } else if (n.kind == DataNotice::Kind::recordsSkipped) {
            tell(s.recordsUnreadable(bidi::isolated(n.file), noticePath(store.path(n.keptAs))));
        } else {
            // Takes fileUnreadable and also any kind without a branch above, so a new kind needs
            // its own.
            tell(s.fileUnreadable(bidi::isolated(n.file), noticePath(store.path(n.keptAs))));
        }
    }
}

void DataNoticeTeller::tell(const QString &text)
{
    // A shield keeps the keyboard: a notice would take it, unseen behind the shield, from the
    // reason being typed. It waits until the shields are gone.
    if (!launched_ || (around_.shieldUp && around_.shieldUp())) {
        // Nothing here watches the shields: the text stays until tellWaiting() or launched() is
        // called.
        waiting_.append(text);
        return;
    }
    if (around_.showNotice) {
        around_.showNotice(text);
        return;
    }
    // A dialog of the main window stays above it until the user closes it; it never blocks.
    QWidget *window = around_.window ? around_.window() : nullptr;
    auto *box = new QMessageBox(QMessageBox::Warning, AppStrings::current().appName, text, QMessageBox::Ok, window);
    // Paths and file names are shown literally, never read as markup.
    box->setTextFormat(Qt::PlainText);
    AppLayout::apply(box);
    // No pointer to the box is kept, so it deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    box->raise();
}
