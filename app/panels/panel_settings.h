#pragma once

#include <QSettings>
#include <memory>

// Where the panels remember their places on this desktop: a small settings file of the
// user's own.
inline std::unique_ptr<QSettings> makePanelSettings()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Sorvanel"),
                                       QStringLiteral("panels"));
}
