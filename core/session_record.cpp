/*
 * Builds the history entry of an ended session and moves it to and from JSON. The constructor
 * works out the credited time from the session's plan and then adjusts it to what the reader will
 * accept, because writing and reading are separated by a save and a later start. The same duration
 * test serves both sides: keepExpressible uses it to correct a new record, readJson to refuse a
 * stored one. Changing that test therefore affects which existing records can still be loaded.
 */
#include "core/session_record.h"

#include "core/json_reader.h"
#include "core/json_support.h"
#include "core/json_writer.h"
#include "core/schedule.h"
#include "core/segment.h"

#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace sessionOutcome {

// The names are part of the stored format, and readJson compares against the same two spellings,
// so all places must change together.
QString rawValue(SessionOutcome outcome)
{
    return outcome == SessionOutcome::aborted ? QStringLiteral("aborted") : QStringLiteral("completed");
}

std::optional<SessionOutcome> fromRawValue(const QString &raw)
{
    if (raw == QLatin1String("completed"))
        return SessionOutcome::completed;
    if (raw == QLatin1String("aborted"))
        return SessionOutcome::aborted;
    return std::nullopt;
}

} // namespace sessionOutcome

// Inside the body, `endedAt` and `outcome` mean the parameters, not the members of the same name.
// The credit is computed from the end time as passed in; only keepExpressible, called last on both
// paths, may then correct the members.
SessionRecord::SessionRecord(const ActiveSession &session, Instant endedAt, SessionOutcome outcome,
                             std::optional<QString> exitReason)
    : id(session.id), profileName(session.profileName), mode(session.mode), outcome(outcome), intent(session.intent),
      startedAt(session.startedAt), endedAt(endedAt), attempts(session.attempts), returns(session.returns),
      exitReason(std::move(exitReason))
{
    // Deep sessions are credited by the second, even when stopped halfway through a block, and
    // leave completedRounds unset because they don't count rounds.
    if (mode == SessionMode::deep) {
        focusedSeconds = Schedule::focusedSeconds(session.segments, session.startedAt, endedAt);
        keepExpressible();
        return;
    }
    // A completed session is credited with all of its work segments without looking at the clock.
    // An aborted one gets only those that were over: stopping 40 minutes into a plan of 25, 5 and
    // 25 credits one round and 1500 seconds.
    QList<Segment> credited;
    if (outcome == SessionOutcome::completed) {
        for (const Segment &s : session.segments)
            if (s.kind == SegmentKind::work)
                credited.append(s);
    } else {
        credited = Schedule::finishedWork(session.segments, session.startedAt, endedAt);
    }
    completedRounds = credited.size();
    focusedSeconds = Schedule::totalDuration(credited);
    keepExpressible();
}

namespace {

// Reading the clock and adding up a plan's blocks leave the focused time a little past the
// elapsed time at most (a block ending a hundredth of a second from the end counts as over).
constexpr double kSpanSlackSeconds = 1;

} // namespace

// Focused time can't exceed the time that passed, apart from the slack. For a session of 600
// seconds, 601 is still accepted and 602 is not. NaN fails the first comparison and is refused.
bool SessionRecord::hasPossibleDurations() const
{
    // A clock set back during a session ends it before its start; no work is credited then.
    const double span = std::max(0.0, endedAt - startedAt);
    return focusedSeconds >= 0 && focusedSeconds <= Schedule::kMaxPlanSeconds
           && focusedSeconds <= span + kSpanSlackSeconds;
}

// The order matters: the end time is repaired first, since the later steps measure the span with
// it.
void SessionRecord::keepExpressible()
{
    // A record that JSON cannot hold would fail every later save of the whole history, and
    // one the reader refuses would be set aside at the next start; a plan made in memory
    // without bounds must not cost the others their place, nor itself.
    if (!std::isfinite(endedAt))
        endedAt = startedAt;
    // std::clamp would hand NaN back unchanged, so it has to be replaced before the range check
    // below.
    if (!std::isfinite(focusedSeconds))
        focusedSeconds = 0;
    // Values within the slack stay as they are; others are cut to the span itself. With 6000
    // seconds credited over a span of 5990, the result is 5990, while a span of 5999.5 leaves 6000
    // alone. The upper limit can't fall below 0, which std::clamp needs. completedRounds isn't
    // adjusted.
    if (!hasPossibleDurations())
        focusedSeconds =
            std::clamp(focusedSeconds, 0.0, std::min(std::max(0.0, endedAt - startedAt), Schedule::kMaxPlanSeconds));
}

// The keys must match those in readJson. Each field written without a condition is one that the
// reader insists on.
void writeJson(JsonWriter &w, const SessionRecord &r)
{
    w.beginObject();
    w.key("id");
    w.uuid(r.id);
    w.key("profileName");
    w.string(r.profileName);
    w.key("mode");
    w.string(sessionMode::rawValue(r.mode));
    w.key("intent");
    w.string(r.intent);
    w.key("startedAt");
    w.number(r.startedAt);
    w.key("endedAt");
    w.number(r.endedAt);
    w.key("focusedSeconds");
    w.number(r.focusedSeconds);
    // Left out when unset, not written as null; the reader takes both forms.
    if (r.completedRounds) {
        w.key("completedRounds");
        w.integer(*r.completedRounds);
    }
    w.key("attempts");
    w.integer(r.attempts);
    w.key("returns");
    w.integer(r.returns);
    w.key("outcome");
    w.string(sessionOutcome::rawValue(r.outcome));
    if (r.exitReason) {
        w.key("exitReason");
        w.string(*r.exitReason);
    }
    w.endObject();
}

// Fills a local record and hands it over only after all checks, so `out` keeps its old value on
// failure. Keys may come in any order.
bool readJson(JsonReader &reader, SessionRecord &out)
{
    // One bit per required field; 1023 is the sum of the ten bits from 1 to 512. A new required
    // field needs the next bit, 1024, and `all` raised to 2047, and records saved without it would
    // then be refused. completedRounds and exitReason have no bit because they may be absent.
    enum Seen : unsigned {
        id = 1,
        profileName = 2,
        mode = 4,
        intent = 8,
        startedAt = 16,
        endedAt = 32,
        focused = 64,
        attempts = 128,
        returns = 256,
        outcome = 512,
        all = 1023
    };
    if (!reader.beginObject())
        return false;
    SessionRecord r;
    unsigned seen = 0;
    QString text;
    std::string_view key;
    // Peeks first so that a value other than null isn't consumed and can still be read as a number
    // or string.
    const auto optionalNull = [&reader] { return reader.peek() == JsonReader::Kind::null && reader.readNull(); };
    while (reader.nextKey(key)) {
        bool ok = true;
        if (key == "id") {
            ok = reader.readUuid(r.id);
            seen |= Seen::id;
        } else if (key == "profileName") {
            ok = reader.readString(r.profileName);
            seen |= Seen::profileName;
        } else if (key == "mode") {
            std::string_view raw;
            ok = reader.readUtf8(raw) && (raw == "pomodoro" || raw == "deep");
            // An unknown name sets pomodoro here, but `ok` is already false, so the record is
            // dropped.
            r.mode = raw == "deep" ? SessionMode::deep : SessionMode::pomodoro;
            seen |= Seen::mode;
        } else if (key == "intent") {
            ok = reader.readString(r.intent);
            seen |= Seen::intent;
        } else if (key == "startedAt") {
            ok = reader.readDouble(r.startedAt);
            seen |= Seen::startedAt;
        } else if (key == "endedAt") {
            ok = reader.readDouble(r.endedAt);
            seen |= Seen::endedAt;
        } else if (key == "focusedSeconds") {
            ok = reader.readDouble(r.focusedSeconds);
            seen |= Seen::focused;
        } else if (key == "completedRounds") {
            qint64 rounds = 0;
            if (optionalNull())
                r.completedRounds.reset();
            else if ((ok = reader.readInt64(rounds)))
                r.completedRounds = rounds;
        } else if (key == "attempts") {
            ok = reader.readInt64(r.attempts);
            seen |= Seen::attempts;
        } else if (key == "returns") {
            ok = reader.readInt64(r.returns);
            seen |= Seen::returns;
        } else if (key == "outcome") {
            std::string_view raw;
            ok = reader.readUtf8(raw) && (raw == "completed" || raw == "aborted");
            r.outcome = raw == "aborted" ? SessionOutcome::aborted : SessionOutcome::completed;
            seen |= Seen::outcome;
        } else if (key == "exitReason") {
            if (optionalNull())
                r.exitReason.reset();
            else if ((ok = reader.readString(text)))
                r.exitReason = text;
        } else {
            // Unknown keys are skipped, so a record with extra fields still loads; the extras are
            // lost when it is written again.
            ok = reader.skipValue();
        }
        if (!ok)
            return reader.fail();
    }
    // The loop ending doesn't show that the object was read properly, so the reader's state is
    // asked as well. The durations can be judged only now, because they depend on three fields
    // that may arrive in any order.
    if (!reader.ok() || seen != Seen::all || !r.hasPossibleDurations())
        return reader.fail();
    out = std::move(r);
    return true;
}
