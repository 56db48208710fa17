#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QPushButton;
class ThemedLabel;

// One row of the editor's lists: the item's text and a remove button at the trailing end.
class EditorListRow : public QWidget {
    Q_OBJECT
public:
    // `leftToRight` keeps the text running left to right in every language (sites).
    EditorListRow(bool leftToRight, std::function<void(const QString &key)> remove, QWidget *parent = nullptr);

    // `key` is what the remove action is given; `text` what is shown.
    void set(const QString &key, const QString &text, const QString &removeLabel);
    QString key() const { return key_; }
    QString text() const;
    QPushButton *removeButton() const;

private:
    QString key_;
    ThemedLabel *label_;
    QPushButton *remove_;
};
