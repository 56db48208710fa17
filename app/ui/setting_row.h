#pragma once

#include <QWidget>
#include <optional>

class IconBadge;
class ThemedLabel;

// One line of a settings form: a badge, the title with an optional detail under it,
// and a trailing control kept at least 8 away from the texts.
class SettingRow : public QWidget {
    Q_OBJECT
public:
    SettingRow(const QString &icon, const QString &title, const std::optional<QString> &detail, QWidget *trailing,
               QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setDetail(const std::optional<QString> &detail);

    IconBadge *badge() const { return badge_; }
    ThemedLabel *titleLabel() const { return title_; }
    ThemedLabel *detailLabel() const { return detail_; }
    QWidget *trailing() const { return trailing_; }

private:
    IconBadge *badge_;
    ThemedLabel *title_;
    ThemedLabel *detail_;
    QWidget *trailing_;
};
