/*
 * Turns the settings into a JSON object and back. Reading starts from the default settings, lays
 * the usable keys over them, replaces two old command names and hands over the result only when no
 * key has failed. The key strings are written out separately for the two directions, so a key
 * renamed in one must be renamed in the other or its value silently reads as the default.
 */
#include "core/app_settings.h"

#include <QJsonObject>

QJsonValue toJson(const AppSettings &s)
{
    QJsonObject o;
    o.insert(QLatin1String("useFocusShortcuts"), s.useFocusShortcuts);
    o.insert(QLatin1String("focusOnShortcut"), s.focusOnShortcut);
    o.insert(QLatin1String("focusOffShortcut"), s.focusOffShortcut);
    o.insert(QLatin1String("showFloatingTimer"), s.showFloatingTimer);
    o.insert(QLatin1String("showQuoteBackdrop"), s.showQuoteBackdrop);
    o.insert(QLatin1String("language"), appLanguage::rawValue(s.language));
    o.insert(QLatin1String("colorTheme"), colorTheme::rawValue(s.colorTheme));
    o.insert(QLatin1String("lockPhoneToo"), s.lockPhoneToo);
    return o;
}

namespace {

// False only for a value that is present with the wrong type, such as 1 or "yes"; a missing or
// null key gives true and leaves the field as the caller set it.
bool tolerantBool(const QJsonObject &o, QLatin1StringView key, bool &field)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isBool())
        return false;
    field = v.toBool();
    return true;
}

// An empty string is a value like any other and replaces the default, unlike a missing key.
bool tolerantString(const QJsonObject &o, QLatin1StringView key, QString &field)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString())
        return false;
    field = v.toString();
    return true;
}

} // namespace

bool fromJson(const QJsonValue &value, AppSettings &out)
{
    if (!value.isObject())
        return false;
    const QJsonObject o = value.toObject();
    AppSettings s;
    if (!tolerantBool(o, QLatin1String("useFocusShortcuts"), s.useFocusShortcuts)
        || !tolerantString(o, QLatin1String("focusOnShortcut"), s.focusOnShortcut)
        || !tolerantString(o, QLatin1String("focusOffShortcut"), s.focusOffShortcut)
        || !tolerantBool(o, QLatin1String("showFloatingTimer"), s.showFloatingTimer)
        || !tolerantBool(o, QLatin1String("showQuoteBackdrop"), s.showQuoteBackdrop))
        return false;
    // A language of another JSON type is passed over and keeps the default, where a wrong type in
    // the keys above fails the whole read.
    const QJsonValue lang = o.value(QLatin1String("language"));
    if (lang.isString())
        s.language = appLanguage::fromRawValue(lang.toString()).value_or(AppLanguage::persian);
    const QJsonValue theme = o.value(QLatin1String("colorTheme"));
    if (theme.isString())
        s.colorTheme = colorTheme::fromRawValue(theme.toString()).value_or(ColorTheme::dusk);
    if (!tolerantBool(o, QLatin1String("lockPhoneToo"), s.lockPhoneToo))
        return false;
    // Those names never ran anything; kept, they would only fail at every session.
    const AppSettings defaults;
    if (s.focusOnShortcut == QLatin1String("Sorvanel On"))
        s.focusOnShortcut = defaults.focusOnShortcut;
    if (s.focusOffShortcut == QLatin1String("Sorvanel Off"))
        s.focusOffShortcut = defaults.focusOffShortcut;
    // Assigned last, so a failed read leaves the caller's settings as they were.
    out = s;
    return true;
}
