/*
 * Installs a Qt message handler that appends each message to one file-wide list, and puts the
 * previous handler back on destruction. The handler is a plain function without an object, so
 * captures alive together would share the list. Messages may come from several threads, hence the
 * mutex.
 */
#include "services/support/MessageCapture.h"

namespace tess::test {

namespace {

std::mutex g_mutex;
QStringList g_lines;

} // namespace

MessageCapture::MessageCapture()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lines.clear();
    m_previous = qInstallMessageHandler(&MessageCapture::handler);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
}

void MessageCapture::handler(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lines.append(message);
}

QStringList MessageCapture::lines() const
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_lines;
}

// Counts lines equal to the whole text; a line that merely contains it does not count.
int MessageCapture::count(const QString& text) const
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return static_cast<int>(g_lines.count(text));
}

} // namespace tess::test
