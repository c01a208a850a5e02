#pragma once
// Where the usage events and the version document go, the download page
// the update notice opens and the Help menu's manual and privacy pages. Deployment settings: they come from the build
// (CMake cache strings, empty by default), so a build from the repository
// sends nothing anywhere. An empty address makes no request.
//
// GUI thread: the setters exist for tests, which point the services at a
// server of their own and trust its certificate for these requests only.
#include <QSslConfiguration>
#include <QString>

class QNetworkRequest;

namespace tess::services {

QString usageEventBaseUrl();
QString latestVersionDocumentUrl();
const char* downloadPageUrl();
// The Help menu's pages; empty: the program shows its own.
QString manualPageUrl();
QString privacyStatementUrl();

void setUsageEventBaseUrl(const QString& url);
void setLatestVersionDocumentUrl(const QString& url);
void setHelpPageUrls(const QString& manual, const QString& privacy);
// Qt gives a request that sets none a browser's User-Agent and the user's
// locale as Accept-Language; every request of the services sets both to
// values that say nothing about the user or the machine.
void setNeutralHeaders(QNetworkRequest& request);
// The TLS set-up of every request the services make.
QSslConfiguration requestSslConfiguration();
void setRequestSslConfiguration(const QSslConfiguration& configuration);

} // namespace tess::services
