#pragma once

#include "core/app_language.h"

#include <QObject>
#include <QString>

class QTranslator;

// Qt's own texts (the text fields' context menus, standard buttons) in the program's
// language: the packaged Qt translation is loaded anew on every language change.
class QtTranslations : public QObject {
    Q_OBJECT
public:
    // Follows Appearance from now on; `directory` holds the "qtbase_*.qm" files (Qt's own
    // translations folder when empty).
    explicit QtTranslations(const QString &directory = QString(), QObject *parent = nullptr);
    ~QtTranslations() override;

    // Whether a translation is installed for the language now shown (English needs none).
    bool isLoaded() const { return translator_ != nullptr; }

private:
    void load(AppLanguage language);

    QString directory_;
    QTranslator *translator_ = nullptr;
};
