#pragma once
// A home folder of this process only, removed at the end. CTest runs the
// window's test programs side by side and several checkouts run the suite at
// once; Qt's test mode keeps settings under ~/.qttest, so with one home they
// would all read and write one settings file.
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace tess::test {

class PrivateHome {
public:
    // Before the application object: the platform reads the runtime folder
    // once, at start.
    PrivateHome()
    {
        if (!m_dir.isValid()) {
            // Running on in the shared home would be the fault this prevents.
            std::fprintf(stderr, "no private home folder: %s\n", qPrintable(m_dir.errorString()));
            std::exit(1);
        }
        const QString home = m_dir.path();
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + "/.config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home + "/.local/share").toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (home + "/.cache").toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", home.toLocal8Bit()); // made 0700, as Qt wants it
    }
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    const QTemporaryDir& dir() const { return m_dir; }

private:
    QTemporaryDir m_dir;
};

} // namespace tess::test
