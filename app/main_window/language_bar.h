#pragma once

#include "app/ui/binding.h"
#include "app/ui/button_styles.h"
#include "core/app_language.h"

#include <QWidget>

// One part of the language bar: the language's own name, on an ink capsule when chosen.
class LanguageSegment : public ClearTextButtonStyle {
    Q_OBJECT
public:
    LanguageSegment(AppLanguage language, QWidget *parent = nullptr);

    AppLanguage language() const { return language_; }
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }
    QPainterPath shape() const override;

protected:
    Look look() const override;
    void paintLabel(QPainter &p) override;

private:
    AppLanguage language_;
};

// The three interface languages as one capsule of three parts, each named in its own
// language (the same in every interface language). A press writes its language through
// the binding, also when it is the chosen one.
class LanguageBar : public QWidget {
    Q_OBJECT
public:
    explicit LanguageBar(Binding<AppLanguage> selection, QWidget *parent = nullptr);

    // Marks the part of the binding's value.
    void refresh();
    LanguageSegment *segment(AppLanguage language) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Binding<AppLanguage> selection_;
    QList<LanguageSegment *> segments_;
};
