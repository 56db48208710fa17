#pragma once

#include "app/ui/app_strings.h"
#include "core/instant.h"
#include "core/quote_category.h"
#include "core/segment.h"

#include <QList>
#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>

class AnalogClock;
class AppData;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QuietLinkStyle;
class SessionController;
class ThemedLabel;
class RotatingQuote;
class ThoughtBoxButton;

namespace platform {
class MotionSetting;
}

// What one screen shows instead of the desktop during locked segments, in a column in the
// middle of the screen: a large clock with the time of day and the time left, a quote, the
// goal, a line when the phone did not lock, a box that opens the quick thought panel and a
// quiet link to end the session. Its parent is the screen's panel; it paints the panel's
// background under itself as it shows at its place.
class BackdropView : public QWidget {
    Q_OBJECT
public:
    BackdropView(SessionController &controller, AppData &data, const platform::MotionSetting &motion, double scale,
                 std::function<void()> onWriteThought, QWidget *parent = nullptr);

    // Brings everything up to the moment `now`; changes only what differs. The quote turns
    // on its own, every minute.
    void refresh(Instant now);

    double scale() const { return scale_; }
    QuoteCategory quoteCategory() const { return quoteCategory_; }
    AnalogClock *clock() const { return clock_; }
    ThemedLabel *remainingValue() const { return remainingValue_; }
    QWidget *remainingBlock() const { return remainingBlock_; }
    RotatingQuote *quote() const { return quote_; }
    ThemedLabel *goal() const { return goal_; }
    QWidget *phoneLine() const { return phoneLine_; }
    ThemedLabel *phoneText() const { return phoneText_; }
    QPushButton *writeButton() const;
    QuietLinkStyle *endLink() const { return end_; }

    // The category during a status of that kind: rest in a locked break, else urge.
    static QuoteCategory categoryFor(const std::optional<SegmentKind> &kind);
    // Whether a screen of that height gets the tighter spacing.
    static bool isShortScreen(int height, double scale);
    // The gaps between the column's blocks for a screen of that height.
    void fitToScreenHeight(int height);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *timeValueBlock(ThemedLabel *&label, ThemedLabel *&value);
    void applyLanguage();

    SessionController &controller_;
    AppData &data_;
    const platform::MotionSetting &motion_;
    double scale_;
    QVBoxLayout *column_ = nullptr;
    std::function<void()> onWriteThought_;
    AnalogClock *clock_ = nullptr;
    ThemedLabel *timeLabel_ = nullptr;
    ThemedLabel *timeValue_ = nullptr;
    QWidget *remainingBlock_ = nullptr;
    ThemedLabel *remainingLabel_ = nullptr;
    ThemedLabel *remainingValue_ = nullptr;
    RotatingQuote *quote_ = nullptr;
    ThemedLabel *goal_ = nullptr;
    QWidget *phoneLine_ = nullptr;
    ThemedLabel *phoneText_ = nullptr;
    ThoughtBoxButton *write_ = nullptr;
    QuietLinkStyle *end_ = nullptr;
    QuoteCategory quoteCategory_ = QuoteCategory::urge;
    Instant shownAt_ = 0;
};
