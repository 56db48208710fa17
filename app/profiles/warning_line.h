#pragma once

#include <QWidget>

class ThemedLabel;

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
