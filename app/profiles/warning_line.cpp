/*
 * Lays out a warning triangle beside a wrapping sentence that takes the rest of the width. The
 * symbol looks up its colour at each paint, so a theme change only has to repaint it.
 */
#include "app/profiles/warning_line.h"

#include "app/profiles/editor_symbols.h"
#include "app/ui/appearance.h"
#include "app/ui/theme.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

// The triangle before the sentence, in the notice colour, on the sentence's first line.
class WarningSymbol : public QWidget {
public:
    explicit WarningSymbol(QWidget *parent) : QWidget(parent)
    {
        // The 16 pixel symbol is centred in this box: 1 + 16 + 1 across and 4 + 16 + 4 down.
        setFixedSize(18, 24);
        // With this as the context object, Qt drops the connection when the symbol is destroyed.
        connect(&Appearance::shared(), &Appearance::themeChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        editorSymbols::paintSymbol(p, QRectF(1, 4, 16, 16), editorSymbols::warningSymbol, Theme::current().notice);
    }
};

} // namespace

WarningLine::WarningLine(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new WarningSymbol(this), 0, Qt::AlignTop);
    label_ = new ThemedLabel(text, AppFontFace::regular, 15, &ThemeColors::notice, this);
    label_->setWordWrap(true);
    row->addWidget(label_, 1);
}

QString WarningLine::text() const
{
    return label_->text();
}

void WarningLine::setText(const QString &text)
{
    if (label_->text() != text)
        label_->setText(text);
}
