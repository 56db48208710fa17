#pragma once

#include <QString>

// An application the user can allow: one desktop entry of the application folders, or a
// running application that no entry covers.
struct InstalledApp {
    // The entry's name in the program's language where it has one.
    QString name;
    // The desktop-file ID: exactly what a running window of the application is identified
    // by, so what the picker stores is what a session compares.
    QString bundleID;
    // The desktop entry file; empty for a running application without one.
    QString path;
    // The entry's Icon value: a theme icon name or an absolute file; empty when none.
    QString icon;

    const QString &id() const { return bundleID; }
    bool operator==(const InstalledApp &) const = default;
};
