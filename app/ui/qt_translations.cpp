/*
 * Keeps at most one Qt translator installed in the application, and drops it before trying the
 * file for a new language.
 */
#include "app/ui/qt_translations.h"

#include "app/ui/appearance.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QtTranslations::QtTranslations(const QString &directory, QObject *parent)
    : QObject(parent), directory_(directory.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : directory)
{
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &QtTranslations::load);
    // The signal reports later changes only, so the current language is loaded here.
    load(Appearance::shared().language());
}

QtTranslations::~QtTranslations()
{
    if (translator_)
        QCoreApplication::removeTranslator(translator_);
}

void QtTranslations::load(AppLanguage language)
{
    if (translator_) {
        QCoreApplication::removeTranslator(translator_);
        delete translator_;
        translator_ = nullptr;
    }
    const QString code = language == AppLanguage::persian  ? QStringLiteral("fa")
                         : language == AppLanguage::german ? QStringLiteral("de")
                                                           : QString();
    if (code.isEmpty())
        return;
    auto *translator = new QTranslator(this);
    // When the file cannot be loaded, translator_ stays null: isLoaded() answers false and Qt's
    // texts fall back to their built-in English.
    if (!translator->load(QStringLiteral("qtbase_") + code, directory_)) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    translator_ = translator;
}
