#pragma once

#include "core/instant.h"

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>

// The nonces of the phone's envelopes already taken. A relay can deliver any envelope it
// has seen again; a repeat opens like the original, so it is known by its nonce and
// dropped. The set keeps the newest few thousand, none older than a month.
class PhoneReplayGuard {
public:
    static constexpr qsizetype maxEntries = 4096;
    static constexpr double maxAgeSeconds = 30 * 86400.0;

    // True the first time a nonce is offered, false for a repeat.
    bool take(const QByteArray &nonce, Instant now);
    bool contains(const QByteArray &nonce) const { return index_.contains(nonce); }
    qsizetype size() const { return entries_.size(); }

    struct Entry {
        QByteArray nonce;
        Instant takenAt = 0;
        bool operator==(const Entry &) const = default;
    };
    const QList<Entry> &entries() const { return entries_; }
    // Oldest first, as written; duplicates and malformed nonces are dropped.
    void setEntries(const QList<Entry> &entries);

    bool operator==(const PhoneReplayGuard &other) const { return entries_ == other.entries_; }

private:
    void prune(Instant now);

    QList<Entry> entries_; // oldest first
    QHash<QByteArray, Instant> index_;
};

// An array of [nonce in standard base64, seconds since 2001] pairs, oldest first.
QJsonValue toJson(const PhoneReplayGuard &guard);
bool fromJson(const QJsonValue &value, PhoneReplayGuard &out);
