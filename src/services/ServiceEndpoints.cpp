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

QString& usageBase()
{
    static QString url = QStringLiteral(TESS_USAGE_EVENT_BASE_URL);
    return url;
}

QString& versionDocument()
{
    static QString url = QStringLiteral(TESS_LATEST_VERSION_DOCUMENT_URL);
    return url;
}

QString& manualPage()
{
    static QString url = QStringLiteral(TESS_MANUAL_URL);
    return url;
}

QString& privacyPage()
{
    static QString url = QStringLiteral(TESS_PRIVACY_STATEMENT_URL);
    return url;
}

QSslConfiguration& sslConfiguration()
{
    static QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    return configuration;
}

} // namespace

QString usageEventBaseUrl()
{
    QMutexLocker lock(&g_mutex);
    return usageBase();
}

QString latestVersionDocumentUrl()
{
    QMutexLocker lock(&g_mutex);
    return versionDocument();
}

const char* downloadPageUrl()
{
    return TESS_DOWNLOAD_PAGE_URL;
}

QString manualPageUrl()
{
    QMutexLocker lock(&g_mutex);
    return manualPage();
}

QString privacyStatementUrl()
{
    QMutexLocker lock(&g_mutex);
    return privacyPage();
}

void setHelpPageUrls(const QString& manual, const QString& privacy)
{
    QMutexLocker lock(&g_mutex);
    manualPage() = manual;
    privacyPage() = privacy;
}

void setUsageEventBaseUrl(const QString& url)
{
    QMutexLocker lock(&g_mutex);
    usageBase() = url;
}

void setLatestVersionDocumentUrl(const QString& url)
{
    QMutexLocker lock(&g_mutex);
    versionDocument() = url;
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
