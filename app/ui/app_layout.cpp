#include "app/ui/app_layout.h"

#include "app/ui/appearance.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

constexpr char kScaleProperty[] = "sorvanelOverlayScale";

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

QLocale AppLayout::locale(AppLanguage language) { return QLocale(appLanguage::localeIdentifier(language)); }

void AppLayout::install()
{
    static bool installed = false;
    const auto follow = [](AppLanguage language) {
        QLocale::setDefault(locale(language));
        QGuiApplication::setLayoutDirection(direction(language));
    };
    follow(Appearance::shared().language());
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
    QObject::connect(&Appearance::shared(), &Appearance::languageChanged, root,
                     [root](AppLanguage language) { applyTo(root, language); });
}

double OverlayScale::forScreenHeight(double height)
{
    if (!std::isfinite(height))
        return 1.0;
    return std::clamp(height / 1000.0, 1.0, 1.5);
}

void OverlayScale::set(QWidget *root, double scale)
{
    if (!root)
        return;
    root->setProperty(kScaleProperty, scale);
    // Widgets read the factor when they measure and paint, so both must happen again.
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : std::as_const(widgets)) {
        QEvent changed{static_cast<QEvent::Type>(changedEventType())};
        QCoreApplication::sendEvent(w, &changed);
        w->updateGeometry();
        w->update();
    }
}

int OverlayScale::changedEventType()
{
    static const int type = QEvent::registerEventType();
    return type;
}

double OverlayScale::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kScaleProperty);
        if (v.isValid())
            return v.toDouble();
    }
    return 1.0;
}

bool OverlayScale::isChangeEvent(const QEvent *event)
{
    return event->type() == changedEventType() || event->type() == QEvent::ParentChange;
}
