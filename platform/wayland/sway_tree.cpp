/*
 * Looks a window up in sway's layout tree by application id and title. walk() goes depth first and
 * carries the workspace name and the floating state down, since both are decided by the nodes
 * above a window; findContainer() then drops the containers already claimed.
 */
#include "platform/wayland/sway_tree.h"

#include <QJsonArray>
#include <QJsonObject>

namespace platform::swayIpc {

namespace {

struct Found {
    qint64 id = 0;
    Place place;
};

void walk(const QJsonObject &node, const QString &workspace, bool floating, const QString &appId, const QString &title,
          QList<Found> &found)
{
    const QString type = node.value(QLatin1String("type")).toString();
    const QString here = type == QLatin1String("workspace") ? node.value(QLatin1String("name")).toString() : workspace;
    const bool hasView = node.contains(QLatin1String("app_id")) || node.contains(QLatin1String("window_properties"));
    if (hasView) {
        QString id = node.value(QLatin1String("app_id")).toString();
        // An XWayland window has no app_id of its own; its class stands in.
        if (id.isEmpty())
            id = node.value(QLatin1String("window_properties")).toObject().value(QLatin1String("class")).toString();
        if (id == appId && node.value(QLatin1String("name")).toString() == title)
            found.append({node.value(QLatin1String("id")).toInteger(), {here, floating}});
    }
    for (const QJsonValue &child : node.value(QLatin1String("nodes")).toArray())
        walk(child.toObject(), here, floating, appId, title, found);
    // Once below a floating node, everything deeper counts as floating.
    for (const QJsonValue &child : node.value(QLatin1String("floating_nodes")).toArray())
        walk(child.toObject(), here, true, appId, title, found);
}

} // namespace

qint64 findContainer(const QJsonDocument &tree, const QString &appId, const QString &title, const QList<qint64> &taken,
                     Place *place)
{
    QList<Found> found;
    walk(tree.object(), {}, false, appId, title, found);
    QList<Found> free;
    // With two equal windows in containers 5 and 9, taken {5} leaves 9.
    for (const Found &f : found)
        if (!taken.contains(f.id))
            free.append(f);
    if (free.isEmpty())
        return 0;
    if (place)
        *place = free.first().place;
    return free.first().id;
}

} // namespace platform::swayIpc
