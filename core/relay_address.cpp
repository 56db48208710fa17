/*
 * Recognises this computer by comparing the host's text alone, with no name lookup.
 */
#include "core/relay_address.h"

bool relayAddress::isThisMachine(QStringView host)
{
    return host == u"127.0.0.1" || host == u"::1" || host.compare(u"localhost", Qt::CaseInsensitive) == 0;
}
