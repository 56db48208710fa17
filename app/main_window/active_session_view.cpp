/*
 * Shows the running session by copying the controller's state into widgets that are built once.
 * The constructor lays them out with empty texts, connects the session, status and language
 * signals to refresh(), and calls it once for the first fill. From then on refresh() reads the
 * session and its status anew at each signal, hides the session's widgets when either is missing,
 * and sets a label only where its text differs. Input goes the other way, from the end button
 * straight to the controller.
 */
#include "app/main_window/active_session_view.h"

#include "app/app_data.h"
#include "app/engine/session_controller.h"
#include "app/ui/app_layout.h"
#include "app/ui/app_strings.h"
#include "app/ui/appearance.h"
#include "app/ui/card_surface.h"
#include "app/ui/quiet_link_style.h"
#include "app/ui/rotating_quote.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"
#include "core/segment.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kCardContentWidth = 520;
constexpr int kSessionCardPadding = 24;

// refresh() runs on every status change, while most texts stay the same between two of them;
// skipping equal text spares the label needless layout and painting.
void setTextIfChanged(ThemedLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

void setShown(QWidget *widget, bool shown)
{
    // isHidden, not isVisible: the page may itself be off screen.
    if (widget->isHidden() == shown)
        widget->setVisible(shown);
}

} // namespace

ActiveSessionView::ActiveSessionView(SessionController &controller, AppData &data,
                                     const platform::MotionSetting &motion, QWidget *parent)
    : QWidget(parent), controller_(controller), data_(data)
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 20);
    root->setSpacing(22);
    // Pairs with the stretch added after the returns line: the two share the spare height, so
    // quote, card and returns sit centred above the end button, which stays at the bottom.
    root->addStretch(1);

    quoteRow_ = new QWidget(this);
    auto *quoteLayout = new QHBoxLayout(quoteRow_);
    quoteLayout->setContentsMargins(48, 0, 48, 0);
    // A new quote every minute while the page shows; nothing is drawn while it is hidden.
    quote_ = new RotatingQuote(data_.quoteSource(), motion, QuoteCategory::returning, std::nullopt, kQuoteRotation, 30,
                               quoteRow_);
    quoteLayout->addWidget(quote_);
    root->addWidget(quoteRow_);

    card_ = new CardSurface(22, this);
    // The padding lies inside the card, so its widest size is 520 + 2 * 24 = 568 pixels, which
    // leaves 520 for the text.
    card_->setMaximumWidth(kCardContentWidth + 2 * kSessionCardPadding);
    QSizePolicy cardPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The labels wrap, so a narrower card needs more height; without this flag the layout would
    // not ask the card for its height at a given width.
    cardPolicy.setHeightForWidth(true);
    card_->setSizePolicy(cardPolicy);
    auto *cardLayout = new QVBoxLayout(card_);
    cardLayout->setContentsMargins(kSessionCardPadding, kSessionCardPadding, kSessionCardPadding, kSessionCardPadding);
    cardLayout->setSpacing(8);
    segment_ = new ThemedLabel(QString(), AppFontFace::regular, 16, &ThemeColors::muted, card_);
    goal_ = new ThemedLabel(QString(), AppFontFace::semiBold, 23, &ThemeColors::ink, card_);
    time_ = new ThemedLabel(QString(), AppFontFace::regular, 16, &ThemeColors::muted, card_);
    // The goal is the user's own text: a long web address in it breaks rather than runs out.
    goal_->setFlowing(true);
    for (ThemedLabel *label : {segment_, goal_, time_}) {
        label->setWordWrap(true);
        label->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        cardLayout->addWidget(label);
    }
    // Centred, as wide as the page allows up to its maximum: the spare width goes to the
    // two stretches only once the card is at its widest.
    auto *cardRow = new QHBoxLayout;
    cardRow->addStretch(1);
    cardRow->addWidget(card_, 1000);
    cardRow->addStretch(1);
    root->addLayout(cardRow);
    card_->setObjectName(QStringLiteral("sessionCard"));

    returns_ = new ThemedLabel(QString(), AppFontFace::regular, 16, &ThemeColors::muted, this);
    returns_->setWordWrap(true);
    returns_->setLogicalAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    root->addWidget(returns_);

    root->addStretch(1);

    endButton_ = new QuietLinkStyle(QString(), this);
    connect(endButton_, &QPushButton::clicked, this, [this] { controller_.beginEmergencyExit(); });
    root->addWidget(endButton_, 0, Qt::AlignHCenter);

    connect(&controller_, &SessionController::sessionChanged, this, &ActiveSessionView::refresh);
    connect(&controller_, &SessionController::statusChanged, this, &ActiveSessionView::refresh);
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &ActiveSessionView::refresh);
    AppLayout::apply(this);
    // The signals tell only of later changes, so a session already running is picked up here. It
    // comes last because refresh() uses every widget made above.
    refresh();
}

void ActiveSessionView::refresh()
{
    const AppStrings &s = AppStrings::current();
    const QString endTitle = s.endSession;
    // Done before the check for a running session, so a change of language reaches the button even
    // while there is none.
    if (endButton_->label() != endTitle)
        endButton_->setLabel(endTitle);

    const auto &session = controller_.session();
    // A status counts only together with a session. The conditional yields a temporary copy, which
    // the const reference keeps alive to the end of the function.
    const auto &status = session ? controller_.status() : std::nullopt;
    const bool running = session && status;
    setShown(quoteRow_, running);
    setShown(card_, running);
    // Everything below dereferences both optionals, so this return has to stay ahead of it. The
    // labels keep their old texts while hidden and are set again on the next run.
    if (!running) {
        setShown(returns_, false);
        return;
    }

    const bool work = status->kind == SegmentKind::work;
    quote_->setCategory(work ? QuoteCategory::returning : QuoteCategory::rest);

    setTextIfChanged(segment_, work ? s.thisSessionWork : s.restWord);
    setTextIfChanged(goal_, session->intent);
    // A session may have no goal; the hidden label then leaves no empty line in the card.
    setShown(goal_, !session->intent.isEmpty());
    const AppLanguage language = Appearance::shared().language();
    setTextIfChanged(time_, s.segmentAndTotal(appLanguage::duration(language, status->remainingInSegment),
                                              appLanguage::duration(language, status->remainingTotal)));

    setShown(returns_, session->returns > 0);
    if (session->returns > 0)
        setTextIfChanged(returns_, s.returnedSoFar(session->returns));
}
