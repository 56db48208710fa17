#pragma once

#include "app/data_notice.h"
#include "core/app_settings.h"
#include "core/clock.h"
#include "core/json_store.h"
#include "core/profile.h"
#include "core/quote_deck.h"
#include "core/session_record.h"
#include "core/system_clock.h"
#include "core/thought.h"
#include "core/thought_tombstones.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class PhoneLink;
class RepeatedLines;

// The root store: profiles, thoughts, history and its backup, settings. Every assignment
// of a persisted property rewrites its file; observers hear only of real changes.
class AppData : public QObject {
    Q_OBJECT
public:
    using PhoneLinkFactory =
        std::function<std::unique_ptr<PhoneLink>(JSONStore &, std::function<void(const QString &)>)>;

    // Loads the data files; writes nothing.
    explicit AppData(JSONStore &store, const Clock &clock = SystemClock::instance(),
                     PhoneLinkFactory phoneLinkFactory = {}, QObject *parent = nullptr);
    ~AppData() override;

    JSONStore &store() const { return store_; }
    const Clock &clock() const { return clock_; }

    const QList<Profile> &profiles() const { return profiles_; }
    void setProfiles(const QList<Profile> &profiles);

    const QList<Thought> &thoughts() const { return thoughts_; }
    // Thoughts deleted here or by the phone, so a late message cannot bring them back.
    const ThoughtTombstones &thoughtTombstones() const { return tombstones_; }
    void setThoughts(const QList<Thought> &thoughts);
    QList<Thought> openThoughts() const;
    // Trims the text; an empty note is refused.
    void addThought(const QString &text);

    // Starts reading the history off the main thread; the first use starts it otherwise.
    // The program starts it once its window is on the screen, so a long read does not
    // compete with the start.
    void beginReadingHistory() const;
    // Waits for that read, on the first use only.
    const QList<SessionRecord> &history() const
    {
        waitForHistory();
        return history_;
    }
    void setHistory(const QList<SessionRecord> &history);
    // A new record at the front, as the engine adds each finished session. False when the
    // history is not on disk yet: it could not be saved (logged), or, being long, it is
    // written off the main thread and `unsavedFileSaved` tells when it is there. The record
    // stays in memory all the same.
    bool prependHistory(const SessionRecord &record);
    // From this many records on, a new record's history is written off the main thread:
    // encoding and syncing a long history takes longer than the event loop may wait. A
    // shorter one is written at once, in well under a frame.
    static constexpr qsizetype kHistoryWrittenAsideFrom = 5'000;
    // Waits for the writes of the history under way off the main thread; their answers still
    // come through the event loop.
    void waitForHistoryWrites() { historyWriter_.waitForDone(); }
    bool isWritingHistory() const { return historyWritesUnderWay_ > 0; }

    const QList<SessionRecord> &clearedHistory() const { return clearedHistory_; }

    const AppSettings &settings() const { return settings_; }
    // Saves, applies the appearance and calls `onSettingsChange` on every assignment.
    void setSettings(const AppSettings &settings);
    std::function<void()> onSettingsChange;

    // The next built-in quote of the set in the current language; the deck is saved so
    // quotes do not come back soon, across views and launches. A shield draws a quote on its
    // way to the screen, so the save waits `kDeckSaveDelayMs` (draws meanwhile share it) and
    // no disk wait stands before the shield; it is written at once when this store goes.
    QString nextQuote(QuoteCategory category);
    // `nextQuote` for a view that shows quotes; it must not outlive this store.
    QuoteSource quoteSource()
    {
        return [this](QuoteCategory category) { return nextQuote(category); };
    }
    static constexpr int kDeckSaveDelayMs = 250;
    // Writes a drawn deck that is still waiting for its save now.
    void saveQuoteDeck();

    // Both say whether they did what they were asked; a failure is also logged.
    bool clearHistory();
    bool restoreClearedHistory();

    // One time-stamped line in "events.log"; line breaks in the message are replaced so
    // outside text cannot forge lines. The log keeps its size bound while the program runs:
    // past it only the newest part is kept.
    void log(const QString &message);
    static constexpr qint64 logLimitBytes = 1'000'000;

    PhoneLink &phoneLink();

    // Writes a data file with `write`, which saves what is in memory at the time it runs. A
    // write that fails is logged, told once (until that file is saved again) and tried again
    // at the next save that works and every `kRetryMs` meanwhile; nothing in memory is lost.
    bool keepSaved(const QString &name, std::function<bool()> write);
    // Tries every file that could not be saved again now.
    void retryUnsaved();
    bool hasUnsaved() const { return !unsaved_.isEmpty(); }
    // Another copy took the folder over: what this one still holds in memory is dropped
    // instead of written over that copy's files, now and when it closes.
    void dropUnsaved();
    // The names of those files, in order.
    QStringList unsavedFiles() const;
    // Those whose changes are lost if the program ends now. A history that lacks only
    // sessions whose records wait on disk for the next start loses nothing.
    QStringList lostFiles() const;
    // The ended sessions whose records wait on disk beside the history, to be added to it at
    // the next start.
    void setRecordsKeptForNextStart(const QSet<QUuid> &ids) { recordsKeptForNextStart_ = ids; }
    // Logs the files `lostFiles` leaves out and where what they lack waits.
    void logKeptForNextStart();
    static constexpr int kRetryMs = 30'000;

    // The saved session could not be read, so it was neither resumed nor recorded; its file
    // was kept as `keptAs`.
    void tellSessionUnreadable(const QString &keptAs);
    // A session ended but its record could not be kept, so it was never resumed; what was
    // left of it was kept as `keptAs`. The session is named by what is known of it.
    void tellSessionNotRecorded(const QString &keptAs, const std::optional<Instant> &sessionDate,
                                const QString &sessionGoal);
    // A session that ended early is in the history, but the reason for its end could not be
    // kept until then: none of it, or only its start.
    void tellReasonNotKept(bool partly);
    // A session ended while the data folder could take nothing of its end: it was noted as
    // `keptAs` outside it, which lasts or not, or, with `keptAs` empty, nowhere.
    void tellSessionEndKeptOutside(const QString &keptAs, bool lasting, Instant sessionDate,
                                   const QString &sessionGoal);

    // What the user has not been told yet; each is given once.
    QList<DataNotice> takeNotices();

signals:
    // A notice is waiting in `takeNotices()`.
    void noticesWaiting();
    // A file that could not be saved before is saved now, or the history written off the
    // main thread is on disk.
    void unsavedFileSaved(const QString &name);
    void profilesChanged();
    void thoughtsChanged();
    void historyChanged();
    void clearedHistoryChanged();
    void settingsChanged();

private:
    void storeThoughts(const QList<Thought> &previous);
    void sendThoughtChanges(const QList<Thought> &previous);
    // What a clear of the statistics stopped half-way left: the older backup set aside.
    void finishInterruptedClear();
    // Hands one changed thought to the phone link, telling once when it is too long to go.
    void sendThought(const Thought &thought, Instant changeTime);
    void applyPhoneThought(const PhoneThought &thought);
    void sendAllThoughts();
    void rotateLogIfLarge();
    void notice(const DataNotice &notice);
    // Told once until the file is saved again.
    void tellNotSaved(const QString &name);
    // Records read with some left out are told of, with the copy of the whole file.
    template <class T>
    QList<T> loadRecords(const QString &name);
    // A file that could not be read at all is kept aside at once and told of, with its copy.
    void tellIfUnreadable(const QString &name);
    void keepNewestLog();
    void noteDeleted(const QUuid &id, Instant deletedAt);
    void saveTombstones();
    bool saveHistory();
    // Writes the history as it is now on the history writer's thread.
    void writeHistoryAside();
    void historyWrittenAside(quint64 generation, bool written);
    // The history on disk is what is in memory now.
    void historyWritten();
    void waitForHistory() const;
    // Assigns without saving; notifies only on a change.
    void replaceList(QList<SessionRecord> &list, const QList<SessionRecord> &value, void (AppData::*changed)());

    JSONStore &store_;
    const Clock &clock_;
    PhoneLinkFactory phoneLinkFactory_;
    QList<Profile> profiles_;
    QList<Thought> thoughts_;
    ThoughtTombstones tombstones_;
    bool isApplyingPhoneThought_ = false;
    RepeatedLines *repeatedLines_;
    qint64 logBytes_ = 0;
    // Past this size the log is trimmed; a trim that failed waits for it to grow a step.
    qint64 logTrimAt_ = logLimitBytes;
    // A long history is read off the main thread so it does not hold up the start; every
    // reader and writer of the history waits for that read first, so none sees it partly.
    // What the background read found: the records, or none when there was no file, or
    // nothing when the file is for the store's own careful reading.
    mutable std::future<std::optional<std::optional<QList<SessionRecord>>>> historyLoad_;
    mutable bool historyReadBegun_ = false;
    mutable QList<SessionRecord> history_;
    // What the history in memory has that the file lacks: records added since its last
    // write, and whether anything else changed.
    QSet<QUuid> historyUnwrittenRecords_;
    bool historyOtherwiseUnwritten_ = false;
    // One thread, so the history's writes reach the disk in the order they were asked for;
    // each write is numbered, and only the newest one's answer says what is on disk.
    QThreadPool historyWriter_;
    quint64 historyGeneration_ = 0;
    int historyWritesUnderWay_ = 0;
    // A write off the main thread was asked for, and no save has told of the disk since.
    bool historyAwaitsAside_ = false;
    QSet<QUuid> recordsKeptForNextStart_;
    QList<SessionRecord> clearedHistory_;
    AppSettings settings_;
    QuoteDeck quoteDeck_;
    QTimer deckSaveTimer_;
    bool deckUnsaved_ = false;
    std::unique_ptr<PhoneLink> phoneLink_;
    // Files whose last save failed, with how to write each again.
    QHash<QString, std::function<bool()>> unsaved_;
    QSet<QString> toldUnsaved_;
    // Thoughts told to be too long for the phone, told once each while the program runs.
    QSet<QUuid> toldStaysHere_;
    QTimer retryTimer_;
    QList<DataNotice> notices_;
};
