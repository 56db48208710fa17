#pragma once

#include <QWidget>

class AppData;
class AppTextField;
class IconBadge;
class Page;
class SoftButtonStyle;
class ThemedLabel;
class ThoughtList;

// The thoughts tab's page: a field that parks a new thought, a hint, and every parked
// thought newest first, or a quiet empty state when there is none. The page owns only
// the text being typed; the list follows AppData.thoughts in place.
class ThoughtsView : public QWidget {
    Q_OBJECT
public:
    explicit ThoughtsView(AppData &data, QWidget *parent = nullptr);

    // Parks the typed text (AppData trims it and ignores an empty one) and empties the
    // field; behind both Return in the field and the Save button.
    void save();

    QString draft() const;

    Page *page() const { return page_; }
    AppTextField *field() const { return field_; }
    SoftButtonStyle *saveButton() const { return saveButton_; }
    ThemedLabel *hintLabel() const { return hint_; }
    QWidget *emptyState() const { return empty_; }
    ThemedLabel *emptyLabel() const { return emptyLabel_; }
    ThoughtList *list() const { return list_; }

private:
    void refreshTexts();
    void thoughtsChanged();

    AppData &data_;
    Page *page_;
    AppTextField *field_;
    SoftButtonStyle *saveButton_;
    ThemedLabel *hint_;
    QWidget *empty_;
    ThemedLabel *emptyLabel_;
    ThoughtList *list_;
};
