/*
 * Gathers screen signals into a single changed(): each one leads to note(), which starts a
 * single-shot timer of 0 ms unless it is already running, and the timeout emits changed() on a
 * later pass of the event loop.
 */
#include "app/panels/screen_changes.h"

#include <QGuiApplication>
#include <QScreen>

ScreenChanges::ScreenChanges(QObject *parent) : QObject(parent)
{
    pending_.setSingleShot(true);
    pending_.setInterval(0);
    connect(&pending_, &QTimer::timeout, this, &ScreenChanges::changed);
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // The application object must exist already; without it nothing is watched and no notice
    // comes.
    if (!app)
        return;
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watch(screen);
        note();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &ScreenChanges::note);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &ScreenChanges::note);
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
}

void ScreenChanges::watch(QScreen *screen)
{
    // UniqueConnection keeps a screen that is watched twice from being connected twice; it works
    // here because the slot is a member function, not a lambda.
    connect(screen, &QScreen::geometryChanged, this, &ScreenChanges::note, Qt::UniqueConnection);
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenChanges::note, Qt::UniqueConnection);
}

void ScreenChanges::note()
{
    if (!pending_.isActive())
        pending_.start();
}
