/*
 * Loads the phone module with dlopen, asks its entry point for an interface of this version and
 * keeps the outcome, pointer or reason, for the rest of the run.
 */
#include "app/phone/phone_net.h"

#include "platform/linux/install_layout.h"

#include <QFile>
#include <dlfcn.h>

PhoneNet *PhoneNet::loadFrom(const QString &path, QString *problem)
{
    // Never unloaded: the link's objects and their callbacks come from it.
    void *module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        if (problem)
            *problem = QStringLiteral("its module cannot be loaded: %1").arg(QString::fromLocal8Bit(dlerror()));
        return nullptr;
    }
    const auto entry = reinterpret_cast<Entry>(dlsym(module, entryPoint));
    PhoneNet *net = entry ? entry(version) : nullptr;
    if (!net && problem)
        *problem = QStringLiteral("its module %1 is not of this version of the program").arg(path);
    return net;
}

PhoneNet *PhoneNet::shared(QString *problem)
{
    struct Loaded {
        PhoneNet *net = nullptr;
        QString problem;
    };
    // A function-local static: the first call does the load while other threads calling meanwhile
    // wait for it. A failure is kept as well, so it is not tried again before a restart.
    static const Loaded loaded = [] {
        Loaded l;
        l.net = loadFrom(platform::InstallLayout::phoneNetModule(), &l.problem);
        return l;
    }();
    if (problem)
        *problem = loaded.problem;
    return loaded.net;
}
