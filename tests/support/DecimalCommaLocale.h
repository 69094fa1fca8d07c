#pragma once
// Runs a test under a locale whose decimal separator is a comma (German), the
// way a user's LC_ALL=de_DE.UTF-8 reaches the C library once QApplication has
// called setlocale. A machine without such a locale gets one made with
// localedef into a temporary folder for the life of the test program.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <clocale>
#include <string>

namespace pellory::test {

class DecimalCommaLocale {
public:
    DecimalCommaLocale()
    {
        const char* current = std::setlocale(LC_ALL, nullptr);
        saved_ = current ? current : "C";
        active_ = use("de_DE.UTF-8") || use("de_DE.utf8") || (madeLocally() && use("de_DE.UTF-8"));
    }
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // Whether the C library now writes and reads "12,5".
    bool active() const { return active_; }

private:
    static bool use(const char* name)
    {
        if (!std::setlocale(LC_ALL, name))
            return false;
        const std::lconv* conv = std::localeconv();
        return conv && conv->decimal_point && conv->decimal_point[0] == ',';
    }

    // Compiles de_DE.UTF-8 once per test program into a temporary folder that
    // LOCPATH points the C library at.
    static bool madeLocally()
    {
        static const bool made = [] {
            static QTemporaryDir dir;
            const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
            if (!dir.isValid() || localedef.isEmpty())
                return false;
            QProcess p;
            p.start(localedef, {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                QStringLiteral("UTF-8"), dir.filePath(QStringLiteral("de_DE.UTF-8"))});
            if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
                return false;
            qputenv("LOCPATH", QFile::encodeName(dir.path()));
            return true;
        }();
        return made;
    }

    std::string saved_;
    bool active_ = false;
};

} // namespace pellory::test
