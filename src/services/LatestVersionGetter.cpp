/*
 * Fetches the version document over HTTP and picks the entry with the highest ID. getLatestVersion
 * builds the request, runs it under one deadline and a size cap, and hands the body to the static
 * readDocument, which does the checking and can be run on bytes from elsewhere. Both report a
 * versionresult code. info is written while the walk is still running, so a later bad entry can
 * leave it half way; read it only after kOk.
 */
#include "services/LatestVersionGetter.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <cmath>
#include <limits>

#include "services/BoundedHttpGet.h"
#include "services/ServiceEndpoints.h"

namespace tess {

using namespace versionresult;

namespace {

// A version part is a whole number: 1.5 would read as 0.
bool isWholeNumber(const QJsonValue& value)
{
    // Strings, booleans, null and a missing value all stop here, so "2" in quotes is refused.
    if (!value.isDouble())
        return false;
    const double v = value.toDouble();
    // The range test keeps the later toInt() exact: 3.0 passes, 2147483648 does not fit an int and
    // fails.
    return std::trunc(v) == v && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

} // namespace

const char* downloadPageUrl()
{
    // The qualifier matters: without it the name would resolve to this function and recurse.
    return services::downloadPageUrl();
}

int LatestVersionGetter::getLatestVersion(LatestVersionInfo& info)
{
    const QString address = services::latestVersionDocumentUrl();
    if (address.isEmpty()) {
        // No request is made; the caller sees the same code as for a failed one.
        qDebug() << "network error: no version document address";
        return kNetworkError;
    }
    // The whole query, redirects included, ends by this, on the steady clock.
    const QDeadlineTimer deadline(m_waitMs, Qt::PreciseTimer);
    QNetworkRequest request{QUrl(address)};
    services::setNeutralHeaders(request);
    request.setSslConfiguration(services::requestSslConfiguration());
    services::HttpGetLimits limits;
    // The same cap that readDocument applies.
    limits.maxBodyBytes = kMaxDocumentBytes;
    const services::HttpGetResult reply = services::boundedHttpGet(request, deadline, limits);
    // A reply past the cap is no version list.
    if (reply.bodyTooLarge) {
        qDebug() << "json is not array";
        return kNotArrayOrNotNumber;
    }
    // Tested after the size, so an oversized reply counts as a bad document even when it also
    // carries an error.
    if (reply.error != QNetworkReply::NoError) {
        // valueToKey gives null for a value the enum does not name, hence the fallback below.
        const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply.error);
        qDebug().noquote() << "network error:" << (name ? name : "") << reply.errorText;
        return kNetworkError;
    }
    return readDocument(reply.body, info);
}

int LatestVersionGetter::readDocument(const QByteArray& body, LatestVersionInfo& info)
{
    // Kept apart from bad JSON: an empty body would otherwise fail to parse and return
    // kNotArrayOrNotNumber.
    if (body.isEmpty()) {
        qDebug() << "response is empty";
        return kEmpty;
    }
    // Covers callers that pass a body directly; exactly 65536 bytes is still accepted.
    if (body.size() > kMaxDocumentBytes) {
        qDebug() << "json is not array";
        return kNotArrayOrNotNumber;
    }
    // A parse error yields a null document, so the array test below catches bad syntax as well as
    // a top-level object.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isArray()) {
        qDebug() << "json is not array";
        return kNotArrayOrNotNumber;
    }
    const QJsonArray entries = document.array();
    if (entries.isEmpty()) {
        qDebug() << "json is empty";
        return kEmpty;
    }
    static const char* const kFields[] = {"major", "minor", "patch", "build"};
    // IDs from 0 upward can win. If all are negative, best stays -1 and the result is kEmpty.
    int best = -1;
    for (const QJsonValue& value : entries) {
        // An entry that is not an object becomes an empty one and ends as kIdMissing.
        const QJsonObject entry = value.toObject();
        if (!entry.contains(QLatin1String("ID")) || !isWholeNumber(entry.value(QLatin1String("ID")))) {
            qDebug() << "id not found";
            return kIdMissing;
        }
        // Presence of the four fields is settled before their types, so an entry with a text
        // "major" and no "build" returns kKeyMissing.
        for (const char* field : kFields) {
            if (!entry.contains(QLatin1String(field))) {
                qDebug() << "key not found";
                qDebug() << "key not found";
                return kKeyMissing;
            }
        }
        for (const char* field : kFields) {
            if (!isWholeNumber(entry.value(QLatin1String(field)))) {
                qDebug() << "value is not int";
                qDebug() << "value is not int";
                return kNotArrayOrNotNumber;
            }
        }
        const int id = entry.value(QLatin1String("ID")).toInt();
        // Strictly greater, so the first of equal IDs is kept: with 3, 7, 7, 5 the second entry
        // wins.
        if (id > best) {
            best = id;
            info.id = id;
            info.major = entry.value(QLatin1String("major")).toInt();
            info.minor = entry.value(QLatin1String("minor")).toInt();
            info.patch = entry.value(QLatin1String("patch")).toInt();
            info.build = entry.value(QLatin1String("build")).toInt();
        }
    }
    if (best == -1) {
        qDebug() << "version is not updated";
        return kEmpty;
    }
    return kOk;
}

} // namespace tess
