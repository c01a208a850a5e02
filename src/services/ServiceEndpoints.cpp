/*
 * Keeps the service addresses and the TLS configuration that requests are built from. The
 * addresses start from build macros and can be replaced at run time; one mutex guards them and the
 * TLS configuration. Getters hand out copies made under that lock. The download page stands apart:
 * it is a compile-time literal with no setter.
 */
#include "services/ServiceEndpoints.h"

#include <QMutex>
#include <QMutexLocker>
#include <QNetworkRequest>

#ifndef TESS_USAGE_EVENT_BASE_URL
#define TESS_USAGE_EVENT_BASE_URL ""
#endif
#ifndef TESS_LATEST_VERSION_DOCUMENT_URL
#define TESS_LATEST_VERSION_DOCUMENT_URL ""
#endif
#ifndef TESS_DOWNLOAD_PAGE_URL
#define TESS_DOWNLOAD_PAGE_URL ""
#endif
#ifndef TESS_MANUAL_URL
#define TESS_MANUAL_URL ""
#endif
#ifndef TESS_PRIVACY_STATEMENT_URL
#define TESS_PRIVACY_STATEMENT_URL ""
#endif

namespace tess::services {

namespace {

// Read from the thread that builds requests, set by tests: a lock keeps
// the strings whole.
QMutex g_mutex;

// QStringLiteral needs a literal, so each macro must expand to a quoted string.
struct Addresses {
    QString usageBase = QStringLiteral(TESS_USAGE_EVENT_BASE_URL);
    QString versionDocument = QStringLiteral(TESS_LATEST_VERSION_DOCUMENT_URL);
    QString manualPage = QStringLiteral(TESS_MANUAL_URL);
    QString privacyPage = QStringLiteral(TESS_PRIVACY_STATEMENT_URL);
};

Addresses& addresses()
{
    static Addresses all;
    return all;
}

// The member pointer picks the field, which lets one locked body serve the getters. The copy is
// made before the lock is released.
QString read(QString Addresses::*address)
{
    QMutexLocker lock(&g_mutex);
    return addresses().*address;
}

void write(QString Addresses::*address, const QString& url)
{
    QMutexLocker lock(&g_mutex);
    addresses().*address = url;
}

// Returns a reference, so callers must hold g_mutex while they use it. The default is taken at
// first use; later changes to Qt's default are not picked up.
QSslConfiguration& sslConfiguration()
{
    static QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    return configuration;
}

} // namespace

QString usageEventBaseUrl()
{
    return read(&Addresses::usageBase);
}

QString latestVersionDocumentUrl()
{
    return read(&Addresses::versionDocument);
}

const char* downloadPageUrl()
{
    return TESS_DOWNLOAD_PAGE_URL;
}

QString manualPageUrl()
{
    return read(&Addresses::manualPage);
}

QString privacyStatementUrl()
{
    return read(&Addresses::privacyPage);
}

void setHelpPageUrls(const QString& manual, const QString& privacy)
{
    // Sets the fields directly because write() takes the same non-recursive mutex and would
    // deadlock here.
    QMutexLocker lock(&g_mutex);
    addresses().manualPage = manual;
    addresses().privacyPage = privacy;
}

void setUsageEventBaseUrl(const QString& url)
{
    write(&Addresses::usageBase, url);
}

void setLatestVersionDocumentUrl(const QString& url)
{
    write(&Addresses::versionDocument, url);
}

void setNeutralHeaders(QNetworkRequest& request)
{
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tessaline"));
    request.setRawHeader("Accept-Language", "*");
}

QSslConfiguration requestSslConfiguration()
{
    QMutexLocker lock(&g_mutex);
    return sslConfiguration();
}

void setRequestSslConfiguration(const QSslConfiguration& configuration)
{
    QMutexLocker lock(&g_mutex);
    sslConfiguration() = configuration;
}

} // namespace tess::services
