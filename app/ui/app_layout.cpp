/*
 * Sets the layout direction and locale of the current language, on the whole application or on one
 * widget tree, at once and again whenever Appearance reports a language change.
 */
#include "app/ui/app_layout.h"

#include "app/ui/appearance.h"

#include <QGuiApplication>
#include <QWidget>

namespace {

void applyTo(QWidget *root, AppLanguage language)
{
    root->setLayoutDirection(AppLayout::direction(language));
    root->setLocale(AppLayout::locale(language));
}

} // namespace

Qt::LayoutDirection AppLayout::direction(AppLanguage language)
{
    return appLanguage::isRightToLeft(language) ? Qt::RightToLeft : Qt::LeftToRight;
}

QLocale AppLayout::locale(AppLanguage language)
{
    return QLocale(appLanguage::localeIdentifier(language));
}

void AppLayout::install()
{
    static bool installed = false;
    const auto follow = [](AppLanguage language) {
        QLocale::setDefault(locale(language));
        QGuiApplication::setLayoutDirection(direction(language));
    };
    follow(Appearance::shared().language());
    // A second call sets the values again but must not connect `follow` twice.
    if (installed)
        return;
    installed = true;
    QObject::connect(&Appearance::shared(), &Appearance::languageChanged, qApp, follow);
}

void AppLayout::apply(QWidget *root)
{
    if (!root)
        return;
    applyTo(root, Appearance::shared().language());
    // With `root` as context the connection ends when the widget is destroyed, so the captured
    // pointer is not used afterwards.
    QObject::connect(&Appearance::shared(), &Appearance::languageChanged, root,
                     [root](AppLanguage language) { applyTo(root, language); });
}
