#pragma once
// Asks the version document which release is the latest: the entry with the
// highest id. Blocks the calling (main) thread for at most one second while
// a local event loop runs; failures are a result code and a debug line.
#include <QObject>

#include <cstdint>

namespace tess {

struct LatestVersionInfo {
    int32_t id = 0;
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
    int32_t build = 0;
};

namespace versionresult {
inline constexpr int kOk = 0;
inline constexpr int kNetworkError = 1;
inline constexpr int kEmpty = 2;
inline constexpr int kKeyMissing = 3;
inline constexpr int kNotArrayOrNotNumber = 4;
inline constexpr int kIdMissing = 5;
} // namespace versionresult

class LatestVersionGetter : public QObject {
    Q_OBJECT
public:
    static constexpr int kWaitMs = 1000;
    // A document larger than this is not parsed (bytes).
    static constexpr qint64 kMaxDocumentBytes = 64 * 1024;

    using QObject::QObject;
    [[nodiscard]] int getLatestVersion(LatestVersionInfo& info);
    // The whole query's bound (ms); kWaitMs unless a test that is not about
    // the bound gives a checked build on a busy machine more room.
    void setWaitMs(int ms) { m_waitMs = ms; }
    // The walk over the document's entries, on a document already read.
    [[nodiscard]] static int readDocument(const QByteArray& body, LatestVersionInfo& info);

private:
    int m_waitMs = kWaitMs;
};

// The download page the update notice opens (a deployment setting).
const char* downloadPageUrl();

} // namespace tess
