#pragma once

#include <QIcon>
#include <QWidget>

// A symbol from the icon theme on a soft rounded tile, tinted in the accent colour.
// A name the icon theme does not know shows a plain accent dot instead.
class IconBadge : public QWidget {
    Q_OBJECT
public:
    IconBadge(const QString &symbolName, double size, QWidget *parent = nullptr);

    QString symbolName() const { return symbolName_; }
    void setSymbolName(const QString &name);

    QSize sizeHint() const override;

    // The icon for a symbol name, from the program's symbol table (app/ui/symbols.h).
    // Null when neither a picture nor a theme icon exists.
    static QIcon symbol(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString symbolName_;
    QIcon icon_;
    double size_;
};
