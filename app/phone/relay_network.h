#pragma once

#include "app/phone/relay_reply.h"

#include <QNetworkAccessManager>

// The network the relay's tasks share: every http or https request is one RelayReply,
// which bounds what a relay can make the program hold and how long it waits for a header.
// Nothing else is spoken, no proxy is used and no redirect is followed.
class RelayNetwork : public QNetworkAccessManager {
    Q_OBJECT
public:
    explicit RelayNetwork(QObject *parent = nullptr);

    void setLimits(const RelayReply::Limits &limits) { limits_ = limits; }
    const RelayReply::Limits &limits() const { return limits_; }

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData = nullptr) override;

private:
    RelayReply::Limits limits_;
};
