#pragma once

#include <QWidget>

class QScrollArea;
class QScrollBar;
class ThemedLabel;

// The frame of a main-window page: a large title, a subtitle and the content in a
// scrolling column at most 680 wide, centred, with a footer fixed below the scrolling
// area. Pages without a footer pass none.
class Page : public QWidget {
    Q_OBJECT
public:
    Page(const QString &title, const QString &subtitle, QWidget *content, QWidget *footer = nullptr,
         QWidget *parent = nullptr);

    // Gives a vertical scroll bar the program's thin themed handle, in every theme.
    static void styleScrollBar(QScrollBar *bar);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);

    QScrollArea *scrollArea() const { return scroll_; }
    // The column holding the heading and the content.
    QWidget *column() const { return column_; }
    QWidget *content() const { return content_; }
    QWidget *footer() const { return footer_; }
    ThemedLabel *titleLabel() const { return title_; }
    ThemedLabel *subtitleLabel() const { return subtitle_; }

    static constexpr int kColumnWidth = 680;

private:
    QScrollArea *scroll_;
    QWidget *column_;
    QWidget *content_;
    QWidget *footer_;
    ThemedLabel *title_;
    ThemedLabel *subtitle_;
};
