#pragma once

// What the end-to-end tests ask of the machine around the program: the program's path, a wait
// for a state, and its processes and instance lock as /proc and the lock file show them.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

namespace e2e {

inline const QString kProgram = QStringLiteral(SORVANEL_TEST_BIN_DIR "/sorvanel");

template <class F>
bool eventually(F condition, int ms)
{
    return QTest::qWaitFor(condition, ms);
}

// Running and not a zombie.
bool processAlive(qint64 pid);
// Processes whose command line holds every given word.
QList<qint64> processesWith(const QStringList &words);
// Whether some process holds the lock file: found by trying to take it.
bool lockIsHeld(const QString &path);
QByteArray environmentOf(qint64 pid);
// Whether the process was started as this program (its first argument).
bool startedAs(qint64 pid, const QString &program);

} // namespace e2e
