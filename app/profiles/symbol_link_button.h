#pragma once

#include "app/ui/quiet_link_style.h"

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
