#include "core/phone_replay_guard.h"

#include "core/phone_wire.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace {

// Far past any real time either way, and well inside what a 64-bit count of seconds holds:
// a time outside is the file's damage, not a moment, and is kept at the bound so its nonce
// stays guarded and writes back as a number.
constexpr double kTimeBound = 1e11;

Instant boundedTime(double t)
{
    if (std::isnan(t))
        return -kTimeBound;
    return std::clamp(t, -kTimeBound, kTimeBound);
}

} // namespace

bool PhoneReplayGuard::take(const QByteArray &nonce, Instant now)
{
    if (index_.contains(nonce))
        return false;
    entries_.append(Entry{nonce, now});
    index_.insert(nonce, now);
    prune(now);
    return true;
}

void PhoneReplayGuard::setEntries(const QList<Entry> &entries)
{
    entries_.clear();
    index_.clear();
    for (const Entry &e : entries) {
        if (e.nonce.size() != PhoneWire::nonceLength || index_.contains(e.nonce))
            continue;
        entries_.append(e);
        index_.insert(e.nonce, e.takenAt);
    }
    while (entries_.size() > maxEntries)
        index_.remove(entries_.takeFirst().nonce);
}

void PhoneReplayGuard::prune(Instant now)
{
    qsizetype drop = 0;
    while (drop < entries_.size()
           && (entries_.size() - drop > maxEntries || now - entries_[drop].takenAt > maxAgeSeconds))
        ++drop;
    for (qsizetype i = 0; i < drop; ++i)
        index_.remove(entries_[i].nonce);
    entries_.remove(0, drop);
}

QJsonValue toJson(const PhoneReplayGuard &guard)
{
    QJsonArray a;
    for (const PhoneReplayGuard::Entry &e : guard.entries())
        a.append(QJsonArray{QString::fromLatin1(e.nonce.toBase64()), double(qint64(e.takenAt))});
    return a;
}

bool fromJson(const QJsonValue &value, PhoneReplayGuard &out)
{
    if (!value.isArray())
        return false;
    QList<PhoneReplayGuard::Entry> entries;
    for (const QJsonValue &item : value.toArray()) {
        const QJsonArray pair = item.toArray();
        if (pair.size() != 2 || !pair[0].isString() || !pair[1].isDouble())
            continue;
        const auto nonce =
            QByteArray::fromBase64Encoding(pair[0].toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (nonce)
            entries.append(PhoneReplayGuard::Entry{*nonce, boundedTime(pair[1].toDouble())});
    }
    out.setEntries(entries);
    return true;
}
