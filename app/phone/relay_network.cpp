#include "app/phone/relay_network.h"

#include <QIODevice>

RelayNetwork::RelayNetwork(QObject *parent) : QNetworkAccessManager(parent) {}

QNetworkReply *RelayNetwork::createRequest(Operation operation, const QNetworkRequest &request,
                                           QIODevice *outgoingData)
{
    // The relay's messages are small, and the caller's device is read at once.
    const QByteArray body = outgoingData ? outgoingData->readAll() : QByteArray();
    return new RelayReply(operation, request, body, limits_, this);
}
