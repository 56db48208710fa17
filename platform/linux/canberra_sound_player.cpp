#include "platform/linux/canberra_sound_player.h"

#include <QLibrary>
#include <canberra.h>
#include <cmath>

namespace platform {

namespace {

// The sound library is opened on the first sound, not linked: it and the codecs it pulls in
// would otherwise load with every start, also of a program that never plays a sound.
struct CanberraLibrary {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_open) open = nullptr;
    decltype(&ca_context_play) play = nullptr;

    // Null where the library or one of its functions is missing.
    static const CanberraLibrary *get()
    {
        static const CanberraLibrary *const loaded = []() -> const CanberraLibrary * {
            static QLibrary library(QStringLiteral("canberra"), 0);
            if (!library.load())
                return nullptr;
            static CanberraLibrary functions;
            functions.create = reinterpret_cast<decltype(create)>(library.resolve("ca_context_create"));
            functions.destroy = reinterpret_cast<decltype(destroy)>(library.resolve("ca_context_destroy"));
            functions.changeProps = reinterpret_cast<decltype(changeProps)>(library.resolve("ca_context_change_props"));
            functions.open = reinterpret_cast<decltype(open)>(library.resolve("ca_context_open"));
            functions.play = reinterpret_cast<decltype(play)>(library.resolve("ca_context_play"));
            const bool complete =
                functions.create && functions.destroy && functions.changeProps && functions.open && functions.play;
            return complete ? &functions : nullptr;
        }();
        return loaded;
    }
};

} // namespace

CanberraSoundPlayer::CanberraSoundPlayer() = default;

CanberraSoundPlayer::~CanberraSoundPlayer()
{
    if (context_)
        CanberraLibrary::get()->destroy(context_);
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
    const CanberraLibrary *ca = CanberraLibrary::get();
    if (!ca || ca->create(&context_) != CA_SUCCESS) {
        context_ = nullptr;
        failed_ = true;
        return false;
    }
    ca->changeProps(context_, CA_PROP_APPLICATION_NAME, "Quenlow", CA_PROP_APPLICATION_ID, "sorvanel", nullptr);
    if (ca->open(context_) != CA_SUCCESS) {
        ca->destroy(context_);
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
    CanberraLibrary::get()->play(context_, 0, CA_PROP_EVENT_ID, eventID(sound), CA_PROP_CANBERRA_VOLUME, db.constData(),
                                 CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr);
}

} // namespace platform
