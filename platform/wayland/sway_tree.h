#pragma once

#include <QJsonDocument>
#include <QList>
#include <QString>

namespace platform::swayIpc {

// Where the window with this sway container id lives: its workspace's name and whether it
// floats; nothing when the tree has no such container.
struct Place {
    QString workspace;
    bool floating = false;
};
// The container of a foreign-toplevel window, matched by application id and title in a
// get_tree answer; 0 when none or several match and `taken` leaves no single one.
qint64 findContainer(const QJsonDocument &tree, const QString &appId, const QString &title,
                     const QList<qint64> &taken = {}, Place *place = nullptr);

} // namespace platform::swayIpc
