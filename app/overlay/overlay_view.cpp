#include "app/overlay/overlay_view.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/button_styles.h"
#include "app/ui/centred_column.h"
#include "app/ui/theme_background.h"
#include "app/ui/themed_label.h"
#include "core/app_language.h"

#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

OverlayView::OverlayView(SessionController &controller, AppData &data, bool primary, QWidget *parent)
    : QWidget(parent), controller_(controller), data_(data), primary_(primary)
{
    auto *background = new ThemeBackground(std::nullopt, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);

    auto *column = centredColumn(background, 900, 24);
    QWidget *holder = column->parentWidget();
    heading_ = new ThemedLabel(QString(), AppFontFace::bold, 34, &ThemeColors::ink, holder);
    detail_ = new ThemedLabel(QString(), AppFontFace::medium, 20, &ThemeColors::muted, holder);
    quote_ = new ThemedLabel(QString(), AppFontFace::regular, 22, &ThemeColors::ink, holder);
    for (ThemedLabel *l : {heading_, detail_, quote_}) {
        l->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        l->setWordWrap(true);
        column->addWidget(l);
    }
    action_ = new PrimaryPillStyle(QString(), holder);
    column->addWidget(action_, 0, Qt::AlignHCenter);
    connect(action_, &QPushButton::clicked, this, [this] {
        switch (controller_.overlay().kind) {
        case OverlayState::Kind::warning:
        case OverlayState::Kind::backToWork: controller_.returnToWork(); break;
        case OverlayState::Kind::emergencyExit: controller_.cancelEmergencyExit(); break;
        case OverlayState::Kind::finished: controller_.setOverlay(OverlayState::none()); break;
        default: break;
        }
    });

    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &OverlayView::refresh);
    timer_->start();
    connect(&controller_, &SessionController::overlayChanged, this, &OverlayView::refresh);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, [this] {
        lastKind_ = -1;
        refresh();
    });
    refresh();
}

void OverlayView::refresh()
{
    const AppStrings &s = AppStrings::current();
    const AppLanguage language = Appearance::shared().language();
    const OverlayState &state = controller_.overlay();
    const Instant now = data_.clock().now();
    const int kind = int(state.kind);
    const bool kindChanged = kind != lastKind_;
    lastKind_ = kind;

    if (!primary_) {
        // The other screens show a quote, drawn once per shield state.
        heading_->hide();
        detail_->hide();
        action_->hide();
        if (kindChanged && !state.isNone())
            quote_->setText(data_.nextQuote(state.kind == OverlayState::Kind::lockedBreak ? QuoteCategory::rest
                                                                                           : QuoteCategory::urge));
        return;
    }

    QString heading, detail, action;
    bool enabled = true;
    std::optional<QuoteCategory> category;
    switch (state.kind) {
    case OverlayState::Kind::warning: {
        heading = state.warningInfo.target;
        const double wait = state.warningInfo.pauseEndsAt - now;
        enabled = wait <= 0;
        detail = enabled ? QString() : s.breathing + QStringLiteral(" ") + appLanguage::number(language, qint64(std::ceil(wait)));
        action = s.backToWork;
        category = QuoteCategory::urge;
        break;
    }
    case OverlayState::Kind::emergencyExit:
        heading = s.endQuestion;
        action = s.stayAndContinue;
        category = QuoteCategory::exit;
        break;
    case OverlayState::Kind::lockedBreak:
        heading = s.breakTime;
        if (controller_.status())
            detail = appLanguage::compactRemaining(language, controller_.status()->remainingInSegment);
        category = QuoteCategory::rest;
        break;
    case OverlayState::Kind::backToWork:
        heading = s.backToWork;
        action = s.startNow;
        category = QuoteCategory::returning;
        break;
    case OverlayState::Kind::finished:
        heading = state.record.profileName;
        detail = s.thisSessionWork + QStringLiteral(" ") + appLanguage::duration(language, state.record.focusedSeconds);
        action = s.done;
        category = QuoteCategory::finish;
        break;
    case OverlayState::Kind::none:
        break;
    }
    heading_->setText(heading);
    detail_->setText(detail);
    detail_->setVisible(!detail.isEmpty());
    action_->setLabel(action);
    action_->setVisible(!action.isEmpty());
    action_->setEnabled(enabled);
    if (kindChanged && category)
        quote_->setText(data_.nextQuote(*category));
}
