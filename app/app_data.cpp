#include "app/app_data.h"

#include "app/data_notice.h"
#include "app/phone/phone_link.h"
#include "app/phone/repeated_lines.h"
#include "app/ui/appearance.h"
#include "core/data_files.h"
#include "core/durable_file.h"
#include "core/json_reader.h"
#include "core/json_stream.h"
#include "core/json_support.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QPromise>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// What stays of "events.log" when it outgrows its bound while the program runs.
constexpr qint64 kLogKeptBytes = AppData::logLimitBytes / 2;
// How much more a log that could not be trimmed grows before the trim is tried again.
constexpr qint64 kLogTrimRetryBytes = AppData::logLimitBytes / 16;
// Lines a phone or relay can set off over and over are written once per window.
constexpr int kRepeatedLineWindow = 60'000;
constexpr int kThoughtsSentAfterPairing = 50;

QString singleLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar c : {QChar(u'\n'), QChar(u'\r'), QChar(u'\v'), QChar(u'\f'), QChar(0x85), QChar(0x2028), QChar(0x2029)})
        text.replace(c, QLatin1Char(' '));
    return text;
}

// Reads the history as decodeJson does, with one shared copy of each text that repeats
// from record to record: a long history names the same few profiles, and often the same
// goal as the session before, thousands of times. Sharing as it reads lets each copy's
// memory serve the next record at once instead of staying held.
bool decodeHistory(QByteArrayView bytes, QList<SessionRecord> &out)
{
    constexpr qsizetype kProfileNamesShared = 64;
    JsonReader r(bytes);
    if (!r.beginArray())
        return false;
    QList<SessionRecord> result;
    QSet<QString> profileNames;
    QString previousIntent;
    while (r.nextElement()) {
        SessionRecord item;
        if (!readJson(r, item))
            return false;
        const auto known = profileNames.constFind(item.profileName);
        if (known != profileNames.cend())
            item.profileName = *known;
        else if (profileNames.size() < kProfileNamesShared)
            profileNames.insert(item.profileName);
        if (!item.intent.isEmpty() && item.intent == previousIntent)
            item.intent = previousIntent;
        previousIntent = item.intent;
        result.append(std::move(item));
    }
    if (!r.ok() || !r.atEnd())
        return false;
    out = std::move(result);
    return true;
}

} // namespace

AppData::AppData(JSONStore &store, const Clock &clock, PhoneLinkFactory phoneLinkFactory, QObject *parent)
    : QObject(parent), store_(store), clock_(clock), phoneLinkFactory_(std::move(phoneLinkFactory)),
      repeatedLines_(new RepeatedLines([this](const QString &line) { log(line); }, kRepeatedLineWindow, this))
{
    historyWriter_.setMaxThreadCount(1);
    store_.setLogger([this](const QString &message) { log(message); });

    if (auto loaded = store_.load<QList<Profile>>(dataFile::profiles())) {
        profiles_ = *loaded;
    } else {
        tellIfUnreadable(dataFile::profiles());
        profiles_ = {Profile(QStringLiteral("زبان"), SessionMode::deep),
                     Profile(QStringLiteral("کار"), SessionMode::pomodoro)};
    }
    retryTimer_.setSingleShot(true);
    retryTimer_.setInterval(kRetryMs);
    connect(&retryTimer_, &QTimer::timeout, this, &AppData::retryUnsaved);
    deckSaveTimer_.setSingleShot(true);
    deckSaveTimer_.setInterval(kDeckSaveDelayMs);
    connect(&deckSaveTimer_, &QTimer::timeout, this, &AppData::saveQuoteDeck);

    thoughts_ = loadRecords<Thought>(dataFile::thoughts());
    tombstones_ = store_.load<ThoughtTombstones>(dataFile::thoughtTombstones()).value_or(ThoughtTombstones());
    clearedHistory_ = loadRecords<SessionRecord>(dataFile::historyCleared());
    finishInterruptedClear();
    if (auto loaded = store_.load<AppSettings>(dataFile::settings())) {
        settings_ = *loaded;
    } else {
        // An empty file too: the settings it held are gone.
        tellIfUnreadable(dataFile::settings());
        settings_ = AppSettings();
    }
    quoteDeck_ = store_.load<QuoteDeck>(dataFile::quoteDeck()).value_or(QuoteDeck());
    rotateLogIfLarge();
    logBytes_ = QFileInfo(store_.path(dataFile::eventsLog())).size();
}

AppData::~AppData()
{
    // A write under way ends on the disk; the session's own files keep its record meanwhile.
    historyWriter_.waitForDone();
    // The link's last save goes through this store's own, which must still be whole.
    phoneLink_.reset();
    saveQuoteDeck();
    // The last chance for what is kept in memory only.
    if (!unsaved_.isEmpty()) {
        retryUnsaved();
        if (const QStringList lost = lostFiles(); !lost.isEmpty())
            log(QStringLiteral("closed with unsaved files, lost: ") + lost.join(QLatin1String(", ")));
        logKeptForNextStart();
    }
    if (historyLoad_.valid())
        historyLoad_.wait();
    store_.setLogger({});
}

void AppData::beginReadingHistory() const
{
    if (historyReadBegun_)
        return;
    historyReadBegun_ = true;
    historyLoad_ = std::async(std::launch::async, [path = store_.path(dataFile::history()),
                                                   limit = JSONStore::sizeLimit(dataFile::history())] {
        // Only the file and a list of its own: nothing shared is touched here. Anything but
        // a plain regular file of a sane size is left to the store's own reading on the main
        // thread, which sets such a file aside.
        using Result = std::optional<std::optional<QList<SessionRecord>>>;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return errno == ENOENT ? Result(std::optional<QList<SessionRecord>>()) : Result();
        struct stat st {};
        QFile file;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit
            || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return Result();
        }
        QList<SessionRecord> decoded;
        if (!decodeHistory(file.readAll(), decoded))
            return Result();
        // Room at the front, made here: the first record a session's end puts there would
        // otherwise move the whole list on the main thread.
        decoded.prepend(SessionRecord());
        decoded.removeFirst();
        return Result(std::optional<QList<SessionRecord>>(std::move(decoded)));
    });
}

void AppData::waitForHistory() const
{
    beginReadingHistory();
    if (!historyLoad_.valid())
        return;
    const auto read = historyLoad_.get();
    if (read) {
        // Read as it was when the read began; no file then means no history.
        history_ = read->value_or(QList<SessionRecord>());
        return;
    }
    // Damaged, or not a plain file: read here, where the store notes it so that it is kept
    // aside before the first save replaces it.
    // Reading may leave a notice; the store itself is never a constant one.
    history_ = const_cast<AppData *>(this)->loadRecords<SessionRecord>(dataFile::history());
}

template <class T>
QList<T> AppData::loadRecords(const QString &name)
{
    auto loaded = store_.loadRecords<T>(name);
    if (!loaded) {
        tellIfUnreadable(name);
        return {};
    }
    if (loaded->partial)
        notice({DataNotice::Kind::recordsSkipped, name, loaded->keptAs.isEmpty() ? name : loaded->keptAs});
    return std::move(loaded->items);
}

void AppData::tellIfUnreadable(const QString &name)
{
    if (!store_.isUnreadable(name))
        return;
    const QString keptAs = store_.moveUnreadableAside(name);
    notice({DataNotice::Kind::fileUnreadable, name, keptAs.isEmpty() ? name : keptAs});
}

void AppData::setProfiles(const QList<Profile> &profiles)
{
    const bool changed = profiles != profiles_;
    profiles_ = profiles;
    keepSaved(dataFile::profiles(), [this] { return store_.save(profiles_, dataFile::profiles()); });
    if (changed)
        emit profilesChanged();
}

void AppData::setThoughts(const QList<Thought> &thoughts)
{
    const QList<Thought> previous = thoughts_;
    const bool changed = thoughts != thoughts_;
    thoughts_ = thoughts;
    storeThoughts(previous);
    if (changed)
        emit thoughtsChanged();
}

QList<Thought> AppData::openThoughts() const
{
    QList<Thought> open;
    for (const Thought &t : thoughts_)
        if (!t.done)
            open.append(t);
    return open;
}

void AppData::addThought(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    // The new thought is the only change: it is stamped and sent alone, with no comparison
    // of the whole list, so a park stays quick with tens of thousands of thoughts kept.
    const Instant now = clock_.now();
    Thought added(trimmed, now);
    added.updatedAt = now;
    sendThought(added, *added.updatedAt);
    thoughts_.prepend(std::move(added));
    keepSaved(dataFile::thoughts(), [this] { return store_.save(thoughts_, dataFile::thoughts()); });
    emit thoughtsChanged();
    log(QStringLiteral("thought parked"));
}

void AppData::storeThoughts(const QList<Thought> &previous)
{
    // The change detection stores the stamped list itself, which saves the file.
    if (!isApplyingPhoneThought_) {
        sendThoughtChanges(previous);
        return;
    }
    keepSaved(dataFile::thoughts(), [this] { return store_.save(thoughts_, dataFile::thoughts()); });
}

void AppData::sendThoughtChanges(const QList<Thought> &previous)
{
    const Instant changeTime = clock_.now();
    // One look-up per thought: a search of the list for each would grow with the square of
    // the thoughts and freeze the program at tens of thousands. The first thought of an id
    // counts, as a search from the front found it.
    QHash<QUuid, const Thought *> before;
    before.reserve(previous.size());
    for (const Thought &p : previous) {
        if (!before.contains(p.id))
            before.insert(p.id, &p);
    }
    QList<Thought> working = thoughts_;
    for (Thought &t : working) {
        const auto it = before.constFind(t.id);
        if (it != before.cend() && **it == t)
            continue;
        t.updatedAt = changeTime;
        sendThought(t, changeTime);
    }
    isApplyingPhoneThought_ = true;
    setThoughts(working);
    isApplyingPhoneThought_ = false;

    QSet<QUuid> current;
    for (const Thought &t : thoughts_)
        current.insert(t.id);
    // The deletions of one change are saved together.
    bool deleted = false;
    for (const Thought &old : previous) {
        if (current.contains(old.id))
            continue;
        deleted |= tombstones_.note(old.id, changeTime, clock_.now());
        phoneLink().sendThought(old.message(changeTime, true));
    }
    if (deleted)
        saveTombstones();
}

void AppData::sendThought(const Thought &thought, Instant changeTime)
{
    const PhoneThought message = thought.message(changeTime, false);
    phoneLink().sendThought(message);
    if (phoneLink().isPaired() && !PhoneLink::fitsThePhone(message) && !toldStaysHere_.contains(thought.id)) {
        toldStaysHere_.insert(thought.id);
        notice({DataNotice::Kind::thoughtStaysHere, {}, {}});
    }
}

void AppData::noteDeleted(const QUuid &id, Instant deletedAt)
{
    if (tombstones_.note(id, deletedAt, clock_.now()))
        saveTombstones();
}

void AppData::saveTombstones()
{
    keepSaved(dataFile::thoughtTombstones(),
              [this] { return store_.save(tombstones_, dataFile::thoughtTombstones()); });
}

void AppData::applyPhoneThought(const PhoneThought &thought)
{
    const auto merged = Thought::merging(thought, thoughts_, tombstones_);
    // A deletion is remembered even when it finds nothing here: its thought may still
    // arrive late.
    if (thought.deleted) {
        if (const auto id = json::parseUuid(thought.id))
            noteDeleted(*id, thought.updatedAt);
    }
    if (!merged)
        return;
    isApplyingPhoneThought_ = true;
    setThoughts(*merged);
    isApplyingPhoneThought_ = false;
    repeatedLines_->write(QStringLiteral("thought from phone"), QStringLiteral("%1 more thoughts from phone"));
}

void AppData::sendAllThoughts()
{
    const qsizetype n = std::min<qsizetype>(thoughts_.size(), kThoughtsSentAfterPairing);
    for (qsizetype i = 0; i < n; ++i)
        phoneLink().sendThought(thoughts_[i].message(thoughts_[i].changedAt(), false));
}

void AppData::setHistory(const QList<SessionRecord> &history)
{
    waitForHistory();
    const bool changed = history != history_;
    history_ = history;
    if (!saveHistory() && changed)
        historyOtherwiseUnwritten_ = true;
    if (changed)
        emit historyChanged();
}

bool AppData::prependHistory(const SessionRecord &record)
{
    waitForHistory();
    history_.prepend(record);
    historyUnwrittenRecords_.insert(record.id);
    // A history that waits for a retry is written by it, with this record.
    const bool aside = history_.size() >= kHistoryWrittenAsideFrom && !unsaved_.contains(dataFile::history());
    const bool saved = !aside && saveHistory();
    if (aside)
        writeHistoryAside();
    emit historyChanged();
    return saved;
}

bool AppData::saveHistory()
{
    const bool wasUnsaved = unsaved_.contains(dataFile::history());
    // The records stay in memory and the next save tries again with all of them.
    const bool saved = keepSaved(dataFile::history(), [this] {
        // Written after every write under way, and in their place: none of them lands later.
        historyWriter_.waitForDone();
        ++historyGeneration_;
        if (!store_.save(history_, dataFile::history()))
            return false;
        historyWritten();
        return true;
    });
    // Whoever waits for a write off the main thread hears of this one, which holds all it had.
    if (saved && !wasUnsaved && std::exchange(historyAwaitsAside_, false))
        emit unsavedFileSaved(dataFile::history());
    return saved;
}

void AppData::writeHistoryAside()
{
    const std::optional<QString> path = store_.prepareWrite(dataFile::history());
    if (!path) {
        // Something stands in its place that the ordinary save tells of.
        saveHistory();
        return;
    }
    const quint64 generation = ++historyGeneration_;
    ++historyWritesUnderWay_;
    historyAwaitsAside_ = true;
    auto promise = std::make_shared<QPromise<bool>>();
    auto *watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        --historyWritesUnderWay_;
        historyWrittenAside(generation, watcher->future().resultCount() > 0 && watcher->result());
    });
    watcher->setFuture(promise->future());
    promise->start();
    // The list is shared, not copied: the main thread's next change copies it for itself.
    historyWriter_.start([promise, records = history_, target = *path] {
        const std::optional<QByteArray> bytes = encodeJson(records);
        promise->addResult(bytes && durableFile::replace(target, *bytes));
        promise->finish();
    });
}

void AppData::historyWrittenAside(quint64 generation, bool written)
{
    // A later write, under way or done, holds all this one did.
    if (generation != historyGeneration_)
        return;
    if (!written) {
        // The ordinary way from here: logged, told, and tried again.
        saveHistory();
        return;
    }
    historyWritten();
    historyAwaitsAside_ = false;
    unsaved_.remove(dataFile::history());
    toldUnsaved_.remove(dataFile::history());
    emit unsavedFileSaved(dataFile::history());
}

void AppData::historyWritten()
{
    historyUnwrittenRecords_.clear();
    historyOtherwiseUnwritten_ = false;
}

void AppData::setSettings(const AppSettings &settings)
{
    // Observers hear of the change once the file is written and the appearance follows it,
    // so whatever they read (the language, the colours) is already the new one.
    const bool changed = settings != settings_;
    settings_ = settings;
    keepSaved(dataFile::settings(), [this] { return store_.save(settings_, dataFile::settings()); });
    Appearance::shared().apply(settings_);
    if (onSettingsChange)
        onSettingsChange();
    if (changed)
        emit settingsChanged();
}

QString AppData::nextQuote(QuoteCategory category)
{
    const QString text = quoteDeck_.next(category, Appearance::shared().language());
    deckUnsaved_ = true;
    if (!deckSaveTimer_.isActive())
        deckSaveTimer_.start();
    return text;
}

void AppData::dropUnsaved()
{
    if (!unsaved_.isEmpty())
        log(QStringLiteral("another copy holds the folder, not saved: ") + unsavedFiles().join(QLatin1String(", ")));
    unsaved_.clear();
    deckSaveTimer_.stop();
    deckUnsaved_ = false;
}

void AppData::saveQuoteDeck()
{
    deckSaveTimer_.stop();
    if (!deckUnsaved_)
        return;
    deckUnsaved_ = false;
    keepSaved(dataFile::quoteDeck(), [this] { return store_.save(quoteDeck_, dataFile::quoteDeck()); });
}

bool AppData::clearHistory()
{
    waitForHistory();
    if (history_.isEmpty())
        return true;
    // Each list changes only once the files are safely written: the new backup before the
    // history is emptied, so a failed write never costs a record. The older backup goes
    // aside meanwhile and comes back when the clear fails: renames, which a full disk allows.
    const bool hadBackup = store_.rename(dataFile::historyCleared(), dataFile::historyClearedBefore());
    if (!store_.save(history_, dataFile::historyCleared())) {
        if (hadBackup)
            store_.rename(dataFile::historyClearedBefore(), dataFile::historyCleared());
        log(QStringLiteral("stats not cleared: the backup could not be saved"));
        tellNotSaved(dataFile::historyCleared());
        return false;
    }
    if (!store_.save(QList<SessionRecord>(), dataFile::history())) {
        // With no older backup to bring back, the new one stays: a second copy of the records.
        if (hadBackup)
            store_.rename(dataFile::historyClearedBefore(), dataFile::historyCleared());
        else
            replaceList(clearedHistory_, history_, &AppData::clearedHistoryChanged);
        log(QStringLiteral("stats not cleared: the history could not be saved"));
        tellNotSaved(dataFile::history());
        return false;
    }
    store_.remove(dataFile::historyClearedBefore());
    replaceList(clearedHistory_, history_, &AppData::clearedHistoryChanged);
    replaceList(history_, {}, &AppData::historyChanged);
    historyWritten();
    log(QStringLiteral("stats cleared"));
    return true;
}

void AppData::finishInterruptedClear()
{
    // A stop in the middle of a clear of the statistics leaves the older backup set aside.
    // Until the history was emptied the new backup holds nothing the history lacks, and the
    // older one comes back; once it was emptied the clear was done, and the older one goes as
    // it would have.
    const QString before = dataFile::historyClearedBefore();
    if (!QFileInfo(store_.path(before)).isFile())
        return;
    waitForHistory();
    QSet<QUuid> inHistory;
    for (const SessionRecord &r : history_)
        inHistory.insert(r.id);
    const bool cleared = std::any_of(clearedHistory_.cbegin(), clearedHistory_.cend(),
                                     [&inHistory](const SessionRecord &r) { return !inHistory.contains(r.id); });
    if (cleared) {
        store_.remove(before);
        log(QStringLiteral("an interrupted clear of the stats is finished: the older backup is removed"));
    } else if (store_.rename(before, dataFile::historyCleared())) {
        clearedHistory_ = loadRecords<SessionRecord>(dataFile::historyCleared());
        log(QStringLiteral("an interrupted clear of the stats is undone: the older backup is back"));
    }
}

bool AppData::restoreClearedHistory()
{
    waitForHistory();
    QSet<QUuid> present;
    for (const SessionRecord &r : history_)
        present.insert(r.id);
    QList<SessionRecord> merged = history_;
    for (const SessionRecord &r : clearedHistory_)
        if (!present.contains(r.id))
            merged.append(r);
    std::stable_sort(merged.begin(), merged.end(),
                     [](const SessionRecord &a, const SessionRecord &b) { return a.startedAt > b.startedAt; });
    // The backup is emptied only once the merged history is on disk.
    if (!store_.save(merged, dataFile::history())) {
        log(QStringLiteral("stats not restored: the history could not be saved"));
        tellNotSaved(dataFile::history());
        return false;
    }
    replaceList(history_, merged, &AppData::historyChanged);
    historyWritten();
    if (!store_.save(QList<SessionRecord>(), dataFile::historyCleared())) {
        // The records are back; the backup only repeats them.
        log(QStringLiteral("stats restored, but the backup could not be emptied"));
        tellNotSaved(dataFile::historyCleared());
        return true;
    }
    replaceList(clearedHistory_, {}, &AppData::clearedHistoryChanged);
    log(QStringLiteral("stats restored"));
    return true;
}

void AppData::replaceList(QList<SessionRecord> &list, const QList<SessionRecord> &value, void (AppData::*changed)())
{
    if (list == value)
        return;
    list = value;
    emit(this->*changed)();
}

void AppData::log(const QString &message)
{
    const QString line = instant::iso8601(clock_.now()) + QLatin1Char(' ') + singleLine(message);
    store_.appendLine(line, dataFile::eventsLog());
    logBytes_ += line.toUtf8().size() + 1;
    if (logBytes_ > logTrimAt_)
        keepNewestLog();
}

void AppData::keepNewestLog()
{
    // The newest lines from a line start on; never read through a link in the file's place.
    const QString path = store_.path(dataFile::eventsLog());
    QByteArray tail;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        QFile file;
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            file.seek(std::max<qint64>(0, file.size() - kLogKeptBytes));
            tail = file.read(kLogKeptBytes);
            const qsizetype lineStart = tail.indexOf('\n');
            tail = lineStart < 0 ? QByteArray() : tail.mid(lineStart + 1);
        } else {
            ::close(fd);
        }
    }
    if (durableFile::replace(path, tail, durableFile::Access::ownerOnly)) {
        logBytes_ = tail.size();
        logTrimAt_ = logLimitBytes;
        return;
    }
    // Cannot rewrite it (a full disk, most likely): the old log stays whole, with its lines
    // about the saves that failed, and the trim is tried again once it has grown a step.
    logTrimAt_ = logBytes_ + kLogTrimRetryBytes;
}

PhoneLink &AppData::phoneLink()
{
    if (!phoneLink_) {
        auto logger = [this](const QString &m) { log(m); };
        phoneLink_ =
            phoneLinkFactory_ ? phoneLinkFactory_(store_, logger) : std::make_unique<PhoneLink>(store_, logger);
        // The link lives inside this store, so the callbacks never outlive it.
        phoneLink_->onThought = [this](const PhoneThought &t) { applyPhoneThought(t); };
        phoneLink_->onPaired = [this] { sendAllThoughts(); };
        phoneLink_->keepSaved = [this](const QString &name, std::function<bool()> write) {
            keepSaved(name, std::move(write));
        };
    }
    return *phoneLink_;
}

bool AppData::keepSaved(const QString &name, std::function<bool()> write)
{
    if (write()) {
        const bool wasUnsaved = unsaved_.remove(name) > 0;
        toldUnsaved_.remove(name);
        if (wasUnsaved)
            emit unsavedFileSaved(name);
        // A save that works again may mean the disk has room again.
        if (!unsaved_.isEmpty())
            retryUnsaved();
        return true;
    }
    const bool known = unsaved_.contains(name);
    unsaved_.insert(name, std::move(write));
    if (!known)
        log(QStringLiteral("could not save %1, kept in memory").arg(name));
    tellNotSaved(name);
    if (!retryTimer_.isActive())
        retryTimer_.start();
    return false;
}

void AppData::retryUnsaved()
{
    const QStringList names = unsaved_.keys();
    for (const QString &name : names) {
        const auto it = unsaved_.constFind(name);
        if (it == unsaved_.cend() || !(*it)())
            continue;
        unsaved_.remove(name);
        toldUnsaved_.remove(name);
        log(QStringLiteral("saved %1 again").arg(name));
        emit unsavedFileSaved(name);
    }
    if (!unsaved_.isEmpty())
        retryTimer_.start();
}

QStringList AppData::unsavedFiles() const
{
    QStringList names = unsaved_.keys();
    names.sort();
    return names;
}

QStringList AppData::lostFiles() const
{
    QStringList names = unsavedFiles();
    const bool historyKept = !historyOtherwiseUnwritten_
                             && std::all_of(historyUnwrittenRecords_.cbegin(), historyUnwrittenRecords_.cend(),
                                            [this](const QUuid &id) { return recordsKeptForNextStart_.contains(id); });
    if (historyKept)
        names.removeOne(dataFile::history());
    return names;
}

void AppData::logKeptForNextStart()
{
    if (unsaved_.contains(dataFile::history()) && !lostFiles().contains(dataFile::history()))
        log(dataFile::history() + QStringLiteral(" not saved; the sessions it lacks are kept for the next start"));
}

void AppData::tellNotSaved(const QString &name)
{
    if (toldUnsaved_.contains(name))
        return;
    toldUnsaved_.insert(name);
    notice({DataNotice::Kind::notSaved, name, {}});
}

void AppData::notice(const DataNotice &notice)
{
    notices_.append(notice);
    emit noticesWaiting();
}

void AppData::tellSessionUnreadable(const QString &keptAs)
{
    notice({DataNotice::Kind::sessionUnreadable, dataFile::activeSession(), keptAs});
}

void AppData::tellSessionNotRecorded(const QString &keptAs, const std::optional<Instant> &sessionDate,
                                     const QString &sessionGoal)
{
    notice({DataNotice::Kind::sessionNotRecorded, dataFile::activeSession(), keptAs, sessionDate, sessionGoal});
}

void AppData::tellReasonNotKept(bool partly)
{
    notice({partly ? DataNotice::Kind::reasonPartlyKept : DataNotice::Kind::reasonNotKept, dataFile::history(), {}});
}

void AppData::tellSessionEndKeptOutside(const QString &keptAs, bool lasting, Instant sessionDate,
                                        const QString &sessionGoal)
{
    const DataNotice::Kind kind = keptAs.isEmpty() ? DataNotice::Kind::sessionEndNotKept
                                  : lasting        ? DataNotice::Kind::sessionEndKeptOutside
                                                   : DataNotice::Kind::sessionEndKeptUntilRestart;
    notice({kind, dataFile::activeSession(), keptAs, sessionDate, sessionGoal});
}

QList<DataNotice> AppData::takeNotices()
{
    return std::exchange(notices_, {});
}

void AppData::rotateLogIfLarge()
{
    const QFileInfo info(store_.path(dataFile::eventsLog()));
    if (info.exists() && info.size() > logLimitBytes)
        store_.remove(dataFile::eventsLog());
}
