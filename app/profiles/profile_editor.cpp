/*
 * Shows one profile as four cards (name, applications, sites, browser permission) and writes each
 * edit back through a binding. The build methods run once and create the widgets mostly without
 * texts; refresh() then fills them from the binding and the current language. An edit takes a
 * fresh copy of the profile, changes it and hands it to writeProfile(), which stores it and
 * refreshes. What doesn't belong to the profile stays in the editor: the domain being typed, its
 * error, and the state of each browser check.
 */
#include "app/profiles/profile_editor.h"

#include "app/app_data.h"
#include "app/engine/browser_result.h"
#include "app/profiles/editor_list_row.h"
#include "app/profiles/warning_line.h"
#include "app/ui/app_strings.h"
#include "app/ui/app_text_field.h"
#include "app/ui/appearance.h"
#include "app/ui/card.h"
#include "app/ui/card_surface.h"
#include "app/ui/control_heights.h"
#include "app/ui/field_box.h"
#include "app/ui/soft_button_style.h"
#include "app/ui/theme_colors.h"
#include "app/ui/themed_label.h"
#include "core/allowed_app.h"
#include "core/bidi_text.h"
#include "core/profile_rules.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <memory>

namespace {

constexpr int kCardSpacing = 14;

// A column of rows inside a card: no margins, the card's spacing between rows. Hidden
// while empty so it leaves no gap.
QWidget *rowBox(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kCardSpacing);
    box->hide();
    return box;
}

ThemedLabel *wrappingLabel(ThemedLabel::ColorRole color, QWidget *parent)
{
    auto *label = new ThemedLabel(QString(), AppFontFace::regular, 15, color, parent);
    label->setWordWrap(true);
    return label;
}

void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

void setVisibleIfChanged(QWidget *w, bool visible)
{
    // Asks about the widget's own flag relative to its parent. isVisible() would be false for
    // everything in a card that isn't on screen yet, and the comparison would be wrong.
    if (w->isVisibleTo(w->parentWidget()) != visible)
        w->setVisible(visible);
}

// Brings a row list to `count` rows, reusing the rows that are there.
template <class Row, class Make>
void resizeRows(QList<Row *> &rows, qsizetype count, QWidget *box, Make make)
{
    // Rows are added and dropped at the end only, and hold no fixed item. When the second of three
    // items goes, the third widget is dropped and the second now shows the last item, so the
    // caller must set every row again afterwards.
    while (rows.size() < count) {
        Row *row = make();
        box->layout()->addWidget(row);
        row->show(); // at once, not when the layout gets round to it
        rows.append(row);
    }
    while (rows.size() > count) {
        // A row may be removing itself from inside its own button's click.
        Row *row = rows.takeLast();
        // Hidden at once so the gap closes, but deleted only from the event loop, because the
        // click handler of this row may still be running.
        row->hide();
        row->deleteLater();
    }
    setVisibleIfChanged(box, count > 0);
}

QString warningText(const ProfileRules::AppWarning &warning)
{
    const AppStrings &s = AppStrings::current();
    const auto &sentence =
        warning.kind == ProfileRules::WarningKind::escapeHatch ? s.escapeHatchWarning : s.unsupportedBrowserWarning;
    // The direction mark comes before the sentence and the name is isolated within it, so that a
    // name in a script of the other direction doesn't disturb the order of the words.
    return bidi::directionMark(Appearance::shared().language()) + sentence(bidi::isolated(warning.name));
}

} // namespace

// --- ProfileEditor --------------------------------------------------------------------

ProfileEditor::ProfileEditor(Binding<Profile> profile, QWidget *parent, PermissionRequest permission,
                             AppPickerSheet::Catalog catalog)
    : QWidget(parent), profile_(std::move(profile)), permission_(std::move(permission)), catalog_(std::move(catalog))
{
    // Without a way to ask, no browser can be checked here, and a check asked for all the
    // same ends, from the event loop, without an answer.
    canCheck_ = bool(permission_);
    // canCheck_ had to be read before this, since permission_ is callable in every case from here
    // on.
    if (!permission_)
        permission_ = [](BrowserKind, QObject *context, std::function<void(const BrowserResult &)> done) {
            // Queued, so the answer comes after check() has returned, as a real one may; if
            // `context` is destroyed first, the call is dropped.
            QMetaObject::invokeMethod(
                context, [done = std::move(done)] { done(BrowserResult::noAnswer()); }, Qt::QueuedConnection);
        };
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(18);
    buildNameCard();
    buildAppsCard();
    buildSitesCard();
    buildPermissionCard();
    connect(&Appearance::shared(), &Appearance::languageChanged, this, &ProfileEditor::refresh);
    // Must follow all four build methods, because it touches widgets of every card.
    refresh();
}

ProfileEditor::~ProfileEditor() = default;

// The binding finds the profile by its identifier on every read and write, so it survives
// reordering of the list. It keeps a plain pointer to `data`, which must outlive it.
Binding<Profile> ProfileEditor::bindingByID(AppData &data, const QUuid &id)
{
    AppData *store = &data;
    return {
        [store, id] {
            for (const Profile &p : store->profiles())
                if (p.id == id)
                    return p;
            // A profile that has been deleted reads as a blank one with the same identifier, so an
            // editor still open has something to show.
            Profile gone;
            gone.id = id;
            return gone;
        },
        [store, id](const Profile &changed) {
            // The list is copied, changed and stored whole. If the identifier isn't found nothing
            // is stored, so a late edit can't bring a deleted profile back.
            QList<Profile> list = store->profiles();
            for (Profile &p : list) {
                if (p.id == id) {
                    p = changed;
                    // The identifier is put back in case the changed profile carries another one;
                    // otherwise this binding would lose its profile.
                    p.id = id;
                    store->setProfiles(list);
                    return;
                }
            }
        },
    };
}

ProfileEditor::PermissionRequest ProfileEditor::permissionRequestThrough(BrowserMonitor &monitor)
{
    // The returned function may outlive the monitor; the guarded pointer turns null when the
    // monitor is destroyed.
    QPointer<BrowserMonitor> guarded(&monitor);
    return [guarded](BrowserKind kind, QObject *context, std::function<void(const BrowserResult &)> done) {
        if (guarded)
            guarded->requestPermission(kind, context, std::move(done));
    };
}

// Installs nothing itself. The returned function does so when called, and looks up the standard
// places at each call.
ProfileEditor::ExtensionSetup ProfileEditor::standardExtensionSetup()
{
    return
        [](BrowserKind kind) { return BrowserExtensionSetup::install(kind, BrowserExtensionSetup::standardPlaces()); };
}

void ProfileEditor::buildNameCard()
{
    nameField_ = new AppTextField(QString(), 17);
    nameField_->setSingleLine(true);
    nameCard_ = new Card(QString(), kCardSpacing, FieldBox::around(nameField_, controlHeight::kProfileNameField), this);
    stack_->addWidget(nameCard_);
    connect(nameField_, &QPlainTextEdit::textChanged, this, [this] {
        // Read anew on each keystroke, so that applications or sites changed since the last one
        // aren't overwritten.
        Profile p = profile_.get();
        const QString text = nameField_->text();
        // refresh() sets this field too, which can lead back here. The text then equals the stored
        // name and the handler stops; without this test a refresh would write the profile and
        // refresh again.
        if (p.name == text)
            return;
        p.name = text;
        writeProfile(p);
    });
}

// The order in which widgets are added is their order on the card: the empty note, the rows, the
// button, the warnings. The two boxes hold a place for rows that refresh() creates later.
void ProfileEditor::buildAppsCard()
{
    appsCard_ = new Card(QString(), kCardSpacing, nullptr, this);
    QWidget *body = appsCard_->surface();
    noAppsLabel_ = wrappingLabel(&ThemeColors::muted, body);
    appsCard_->bodyLayout()->addWidget(noAppsLabel_);
    appRowsBox_ = rowBox(body);
    appsCard_->bodyLayout()->addWidget(appRowsBox_);
    chooseApps_ = new SoftButtonStyle(QString(), body);
    appsCard_->bodyLayout()->addWidget(chooseApps_, 0, Qt::AlignLeading);
    connect(chooseApps_, &QPushButton::clicked, this, &ProfileEditor::openPicker);
    warningsBox_ = rowBox(body);
    appsCard_->bodyLayout()->addWidget(warningsBox_);
    stack_->addWidget(appsCard_);
}

void ProfileEditor::buildSitesCard()
{
    sitesCard_ = new Card(QString(), kCardSpacing, nullptr, this);
    QWidget *body = sitesCard_->surface();
    siteRowsBox_ = rowBox(body);
    sitesCard_->bodyLayout()->addWidget(siteRowsBox_);

    auto *entry = new QHBoxLayout;
    entry->setSpacing(10);
    domainField_ = new AppTextField(AppStrings::exampleDomain(), 17);
    domainField_->setLeftToRight(true);
    domainField_->setSingleLine(true);
    // Return and the Add button take the same path; only the button has to give the focus back.
    domainField_->setOnSubmit([this] { addDomain(); });
    entry->addWidget(FieldBox::around(domainField_, controlHeight::kSiteField, body), 1);
    addDomain_ = new SoftButtonStyle(QString(), body);
    entry->addWidget(addDomain_, 0, Qt::AlignVCenter);
    sitesCard_->bodyLayout()->addLayout(entry);
    // newDomain_ mirrors the field. addDomain() reads it from there, and refresh() puts it back
    // into the field, so a refresh caused by another edit doesn't lose a half-typed domain.
    connect(domainField_, &QPlainTextEdit::textChanged, this, [this] { newDomain_ = domainField_->text(); });
    connect(addDomain_, &QPushButton::clicked, this, [this] {
        addDomain();
        // The next domain is typed straight away, into the entry, not into the button.
        domainField_->setFocus(Qt::OtherFocusReason);
    });

    badDomainLabel_ = wrappingLabel(&ThemeColors::notice, body);
    badDomainLabel_->hide();
    sitesCard_->bodyLayout()->addWidget(badDomainLabel_);
    domainsNote_ = wrappingLabel(&ThemeColors::muted, body);
    sitesCard_->bodyLayout()->addWidget(domainsNote_);
    browserWithoutSites_ = new WarningLine(QString(), body);
    browserWithoutSites_->hide();
    sitesCard_->bodyLayout()->addWidget(browserWithoutSites_);
    stack_->addWidget(sitesCard_);
}

void ProfileEditor::buildPermissionCard()
{
    permissionCard_ = new Card(QString(), kCardSpacing, nullptr, this);
    QWidget *body = permissionCard_->surface();
    permissionNote_ = wrappingLabel(&ThemeColors::muted, body);
    permissionCard_->bodyLayout()->addWidget(permissionNote_);
    // A row for each browser kind is built up front and stays hidden; refreshPermissionCard()
    // later only shows, hides and relabels them.
    for (BrowserKind kind : browserKind::allCases()) {
        BrowserRow r;
        r.row = new QWidget(body);
        auto *layout = new QHBoxLayout(r.row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        r.button = new SoftButtonStyle(QString(), r.row);
        layout->addWidget(r.button, 0, Qt::AlignVCenter);
        r.message = wrappingLabel(&ThemeColors::muted, r.row);
        r.message->hide();
        layout->addWidget(r.message, 1);
        connect(r.button, &QPushButton::clicked, this, [this, kind] { check(kind); });
        r.row->hide();
        permissionCard_->bodyLayout()->addWidget(r.row);
        browserRows_.insert(kind, r);
    }
    permissionCard_->hide();
    stack_->addWidget(permissionCard_);
}

// Brings every card in line with the profile and the language. It can be run at any time and as
// often as needed: rows are reused, and labels set through the helpers are left alone when nothing
// differs.
void ProfileEditor::refresh()
{
    const AppStrings &s = AppStrings::current();
    const Profile p = profile_.get();

    nameCard_->setTitle(s.nameLabel);
    nameField_->setPlaceholder(s.profileNamePlaceholder);
    nameField_->setText(p.name);

    appsCard_->setTitle(s.allowedApps);
    setTextIfChanged(noAppsLabel_, s.noAppsChosen);
    setVisibleIfChanged(noAppsLabel_, p.allowedApps.isEmpty());
    // New rows come blank; the loop below gives each its key and texts. The row hands its current
    // key to the action, so a reused row removes the item it shows now, not the one it was made
    // for.
    resizeRows(appRows_, p.allowedApps.size(), appRowsBox_, [this] {
        return new EditorListRow(
            false, [this](const QString &id) { removeApp(id); }, appRowsBox_);
    });
    for (qsizetype i = 0; i < p.allowedApps.size(); ++i) {
        const AllowedApp &app = p.allowedApps[i];
        appRows_[i]->set(app.bundleID, app.name, s.removeItem(app.name));
    }
    chooseApps_->setLabel(s.chooseApps);
    const QStringList warnings = appWarnings();
    resizeRows(warningLines_, warnings.size(), warningsBox_,
               [this] { return new WarningLine(QString(), warningsBox_); });
    for (qsizetype i = 0; i < warnings.size(); ++i)
        warningLines_[i]->setText(warnings[i]);

    sitesCard_->setTitle(s.allowedSites);
    resizeRows(siteRows_, p.allowedDomains.size(), siteRowsBox_, [this] {
        return new EditorListRow(
            true, [this](const QString &domain) { removeDomain(domain); }, siteRowsBox_);
    });
    for (qsizetype i = 0; i < p.allowedDomains.size(); ++i) {
        const QString &domain = p.allowedDomains[i];
        siteRows_[i]->set(domain, domain, s.removeItem(domain));
    }
    // After addDomain() this shows the text it left over; at other times it is what the user has
    // typed so far.
    domainField_->setText(newDomain_);
    addDomain_->setLabel(s.add);
    setTextIfChanged(badDomainLabel_, s.badDomain);
    setVisibleIfChanged(badDomainLabel_, domainError_);
    setTextIfChanged(domainsNote_, s.domainsNote);
    const QList<BrowserKind> browsers = ProfileRules::allowedBrowsers(p.allowedApps);
    browserWithoutSites_->setText(s.browserWithoutSites);
    // Shown when at least one browser is allowed but the list of sites is empty.
    setVisibleIfChanged(browserWithoutSites_, !browsers.isEmpty() && p.allowedDomains.isEmpty());

    refreshPermissionCard(browsers);
}

void ProfileEditor::refreshPermissionCard(const QList<BrowserKind> &browsers)
{
    const AppStrings &s = AppStrings::current();
    permissionCard_->setTitle(s.browserPermission);
    setTextIfChanged(permissionNote_, s.browserPermissionNote);
    for (auto it = browserRows_.cbegin(); it != browserRows_.cend(); ++it) {
        const BrowserRow &r = it.value();
        r.button->setLabel(s.checkPermission(browserKind::displayName(it.key())));
        setVisibleIfChanged(r.button, canCheck_);
        // No entry means this browser hasn't been checked, which is different from a check that
        // ended without an answer.
        const auto state = permissionStates_.constFind(it.key());
        const bool hasMessage = state != permissionStates_.cend();
        if (hasMessage)
            setTextIfChanged(r.message, permissionText(it.key(), *state));
        setVisibleIfChanged(r.message, hasMessage);
        // A browser's row needs the browser to be allowed and something to show: a button or a
        // message. Where checking isn't possible and no check has run, the rows stay hidden while
        // the card still shows its note.
        setVisibleIfChanged(r.row, browsers.contains(it.key()) && (canCheck_ || hasMessage));
    }
    setVisibleIfChanged(permissionCard_, !browsers.isEmpty());
}

// Stores first, then refreshes from the binding, so the page shows what was really stored, not
// what was meant to be.
void ProfileEditor::writeProfile(const Profile &profile)
{
    profile_.set(profile);
    refresh();
}

QList<BrowserKind> ProfileEditor::allowedBrowsers() const
{
    return ProfileRules::allowedBrowsers(profile_.get().allowedApps);
}

QStringList ProfileEditor::appWarnings() const
{
    QStringList texts;
    for (const ProfileRules::AppWarning &w : ProfileRules::appWarnings(profile_.get().allowedApps))
        texts.append(warningText(w));
    return texts;
}

void ProfileEditor::addDomain()
{
    const Profile p = profile_.get();
    const ProfileRules::DomainAddition result = ProfileRules::addDomain(p.allowedDomains, newDomain_);
    // Error and remaining text must be set before writeProfile(), whose refresh shows both. When
    // nothing was added the profile isn't written, but the refresh is still needed for the notice
    // and the field.
    domainError_ = result.invalid;
    newDomain_ = result.remainingText;
    if (result.added) {
        Profile changed = p;
        changed.allowedDomains = result.domains;
        writeProfile(changed);
    } else {
        refresh();
    }
}

// Called from a row's click with a copy of its key. That copy matters: the refresh at the end may
// give the same row another key or schedule it for deletion.
void ProfileEditor::removeDomain(const QString &domain)
{
    Profile p = profile_.get();
    p.allowedDomains = ProfileRules::removeDomain(p.allowedDomains, domain);
    writeProfile(p);
}

void ProfileEditor::removeApp(const QString &bundleID)
{
    Profile p = profile_.get();
    p.allowedApps = ProfileRules::removeApp(p.allowedApps, bundleID);
    writeProfile(p);
}

void ProfileEditor::check(BrowserKind kind)
{
    // Only here, at the user's press, is anything written to the user's folders.
    if (setup_)
        setupResults_.insert(kind, setup_(kind));
    // Set before asking, so that an answer given from inside the call isn't overwritten by
    // "checking".
    permissionStates_.insert(kind, PermissionState::checking);
    // The profile hasn't changed, so only this card is refreshed.
    refreshPermissionCard(allowedBrowsers());
    QPointer<ProfileEditor> self(this);
    permission_(kind, this, [self, kind](const BrowserResult &result) {
        if (!self)
            return; // the editor has gone; its messages went with it
        PermissionState state = PermissionState::noAnswer;
        switch (result.kind) {
        case BrowserResult::Kind::tabs: state = PermissionState::granted; break;
        case BrowserResult::Kind::denied: state = PermissionState::denied; break;
        case BrowserResult::Kind::noAnswer: state = PermissionState::noAnswer; break;
        }
        self->permissionStates_.insert(kind, state);
        self->refreshPermissionCard(self->allowedBrowsers());
    });
}

// The first three states have one sentence each. Without an answer, the result of the extension
// setup, if one was run for this browser, adds the user's next step.
QString ProfileEditor::permissionText(BrowserKind kind, PermissionState state) const
{
    const AppStrings &s = AppStrings::current();
    switch (state) {
    case PermissionState::checking: return s.permissionChecking;
    case PermissionState::granted: return s.permissionGranted;
    case PermissionState::denied: return s.permissionDenied;
    case PermissionState::noAnswer: break;
    }
    const auto setup = setupResults_.constFind(kind);
    if (setup == setupResults_.cend())
        return s.permissionNoAnswer;
    const QString name = bidi::isolated(browserKind::displayName(kind));
    QString step;
    switch (*setup) {
    case BrowserExtensionSetup::Result::installed: step = s.extensionRestartStep(name); break;
    case BrowserExtensionSetup::Result::addByHand:
        // The package path is isolated like the name, as both stand inside a sentence that may run
        // right to left.
        step = s.extensionFirefoxStep(
            name, bidi::isolated(BrowserExtensionSetup::firefoxPackage(BrowserExtensionSetup::standardPlaces())));
        break;
    case BrowserExtensionSetup::Result::unavailable: step = s.extensionUnavailable; break;
    }
    return s.permissionNoAnswer + QLatin1Char(' ') + step;
}

// Holds an entry only for browsers that have been checked, including one that has since been
// removed from the allowed applications.
QHash<BrowserKind, QString> ProfileEditor::permissionMessages() const
{
    QHash<BrowserKind, QString> out;
    for (auto it = permissionStates_.cbegin(); it != permissionStates_.cend(); ++it)
        out.insert(it.key(), permissionText(it.key(), it.value()));
    return out;
}

void ProfileEditor::openPicker()
{
    // One sheet at a time; a second press while it is open does nothing.
    if (picker_)
        return;
    Binding<Profile> profile = profile_;
    // Presents the profile's application list as a binding of its own. Each write reads the
    // profile again, replaces just the list and goes through writeProfile(), so rows, warnings and
    // browser permissions behind the sheet follow every tick.
    Binding<QList<AllowedApp>> apps{
        [profile] { return profile.get().allowedApps; },
        [this, profile](const QList<AllowedApp> &list) {
            Profile p = profile.get();
            p.allowedApps = list;
            writeProfile(p);
        },
    };
    // The editor is the sheet's parent, so the sheet can't outlive the `this` held by its binding.
    picker_ = new AppPickerSheet(std::move(apps), this, catalog_);
    picker_->setAttribute(Qt::WA_DeleteOnClose);
    // The sheet deletes itself on closing; clearing the pointer lets the next press open a new
    // one.
    connect(picker_, &QDialog::finished, this, [this] { picker_ = nullptr; });
    picker_->open();
}

// The list is a copy but the rows are the live widgets, and a later refresh may delete some of
// them.
QList<EditorListRow *> ProfileEditor::appRows() const
{
    return appRows_;
}

QList<EditorListRow *> ProfileEditor::siteRows() const
{
    return siteRows_;
}

QList<WarningLine *> ProfileEditor::warningLines() const
{
    return warningLines_;
}

SoftButtonStyle *ProfileEditor::checkButton(BrowserKind kind) const
{
    return browserRows_.value(kind).button;
}

// The label exists before any check, hidden and without text until the first one starts.
ThemedLabel *ProfileEditor::permissionMessageLabel(BrowserKind kind) const
{
    return browserRows_.value(kind).message;
}
