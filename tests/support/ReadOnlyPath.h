#pragma once
// Makes a file or folder read-only for the test, whoever runs it.
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellory::test {

// The immutable flag: the one way to keep root from writing a file or into a
// folder. False when the file system has no such flag.
inline bool setImmutable(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Makes a file or folder read-only for this process, whoever runs it; undone
// when it goes.
class ReadOnly {
public:
    explicit ReadOnly(const QString& path) : path_(path)
    {
        if (::geteuid() != 0) {
            struct stat st {};
            ::stat(QFile::encodeName(path).constData(), &st);
            mode_ = st.st_mode & 07777;
            done_ = ::chmod(QFile::encodeName(path).constData(), mode_ & ~0222) == 0;
        } else {
            immutable_ = done_ = setImmutable(path, true);
        }
    }
    ~ReadOnly()
    {
        if (immutable_)
            setImmutable(path_, false);
        else if (done_)
            ::chmod(QFile::encodeName(path_).constData(), mode_);
    }
    bool done() const { return done_; }

private:
    QString path_;
    mode_t mode_ = 0;
    bool done_ = false;
    bool immutable_ = false;
};

} // namespace pellory::test
