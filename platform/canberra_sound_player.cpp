#include "platform/canberra_sound_player.h"

#include <canberra.h>
#include <cmath>

namespace platform {

CanberraSoundPlayer::CanberraSoundPlayer() = default;

CanberraSoundPlayer::~CanberraSoundPlayer()
{
    if (context_)
        ca_context_destroy(context_);
}

const char *CanberraSoundPlayer::eventID(EventSound sound)
{
    switch (sound) {
    case EventSound::attempt: return "dialog-warning";
    case EventSound::segment: return "complete";
    }
    return "complete";
}

QString CanberraSoundPlayer::decibels(double volume)
{
    if (!(volume > 0.0))
        return QStringLiteral("-96.00"); // silence, and what a NaN gets too
    const double db = 20.0 * std::log10(std::min(volume, 1.0));
    return QString::number(std::max(db, -96.0), 'f', 2);
}

bool CanberraSoundPlayer::ensureContext()
{
    if (context_)
        return true;
    if (failed_)
        return false;
    // Created on first use: no sound service is contacted by a program that never plays.
    if (ca_context_create(&context_) != CA_SUCCESS) {
        context_ = nullptr;
        failed_ = true;
        return false;
    }
    ca_context_change_props(context_, CA_PROP_APPLICATION_NAME, "Quenlow",
                            CA_PROP_APPLICATION_ID, "sorvanel", nullptr);
    if (ca_context_open(context_) != CA_SUCCESS) {
        ca_context_destroy(context_);
        context_ = nullptr;
        failed_ = true;
        return false;
    }
    return true;
}

void CanberraSoundPlayer::play(EventSound sound, double volume)
{
    if (!ensureContext())
        return;
    const QByteArray db = decibels(volume).toLatin1();
    // Asynchronous: returns at once, the sound plays on the service's side.
    ca_context_play(context_, 0, CA_PROP_EVENT_ID, eventID(sound), CA_PROP_CANBERRA_VOLUME,
                    db.constData(), CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr);
}

} // namespace platform
