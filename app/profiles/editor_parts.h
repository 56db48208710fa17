#pragma once

#include "app/ui/clear_text_button_style.h"
#include "app/ui/quiet_link_style.h"
#include "app/ui/theme.h"

#include <QWidget>

class QHBoxLayout;
class ThemedLabel;

// Small pieces of the profiles page and its editor.
namespace editorParts {

// Symbols drawn beside texts, by their freedesktop icon names. The icon theme draws them
// where it has them; otherwise a plain drawing of the same idea stands in.
inline constexpr const char *plusSymbol = "list-add";
inline constexpr const char *trashSymbol = "user-trash";
inline constexpr const char *warningSymbol = "dialog-warning";
inline constexpr const char *crossSymbol = "window-close";

// Paints the symbol in one colour, centred in `rect`.
void paintSymbol(QPainter &p, const QRectF &rect, const char *name, const QColor &color);

} // namespace editorParts

// The round badge with a cross that removes an item from one of the editor's lists. The
// row sets its accessible name ("Remove ...").
class RemoveButton : public ClearTextButtonStyle {
    Q_OBJECT
public:
    explicit RemoveButton(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {36, 36}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return false; }
    QPainterPath shape() const override;

protected:
    void paintLabel(QPainter &p) override;
};

// A quiet link with a symbol before its text (new profile, delete profile).
class SymbolLinkButton : public QuietLinkStyle {
    Q_OBJECT
public:
    SymbolLinkButton(const char *symbol, const QString &label, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const char *symbol_;
};

// A warning: the triangle symbol and a wrapping sentence, both in the notice colour.
class WarningLine : public QWidget {
    Q_OBJECT
public:
    explicit WarningLine(const QString &text = {}, QWidget *parent = nullptr);

    QString text() const;
    // Sets the text only when it differs.
    void setText(const QString &text);

private:
    ThemedLabel *label_;
};
