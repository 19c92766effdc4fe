#include "StdoutCapture.h"

#include <cstdlib>

// Only calls that MinGW's C runtime has as well (with a leading underscore there).
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#define fileno _fileno
#define dup _dup
#define dup2 _dup2
#define close _close
#define ftruncate _chsize
#else
#include <unistd.h>
#endif

namespace
{
[[noreturn]] void broken(const char *what)
{
    std::perror(what);
    std::abort();
}

#ifdef _WIN32
// The Windows C runtime's tmpfile() writes to the root folder of the current drive, where a user
// may not be allowed to write, and two test programs started side by side can pick the same name.
// A name made of the process id and a count, in the user's temporary folder, cannot collide.
std::FILE *temporary_file()
{
    static unsigned count = 0;
    const char *folder = std::getenv("TEMP");
    char name[1024];
    std::snprintf(name, sizeof name, "%s\\stdout-capture-%d-%u.tmp", folder != nullptr ? folder : ".", _getpid(),
                  count++);
    const int fd = _open(name, _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
    return fd < 0 ? nullptr : _fdopen(fd, "w+b");
}
#else
std::FILE *temporary_file()
{
    return std::tmpfile();
}
#endif
} // namespace

StdoutCapture::~StdoutCapture()
{
    restore();
}

void StdoutCapture::start()
{
    restore();
    std::fflush(stdout);
    file_ = temporary_file();
    if (file_ == nullptr)
        broken("creating a temporary file for standard output");
    saved_stdout_ = dup(fileno(stdout));
    if (saved_stdout_ < 0 || dup2(fileno(file_), fileno(stdout)) < 0)
        broken("redirecting standard output to a temporary file");
#ifdef _WIN32
    // Keeps "\n" as one byte in the file, as on every other system.
    _setmode(fileno(stdout), _O_BINARY);
#endif
}

std::string StdoutCapture::written()
{
    std::string text;
    if (file_ == nullptr)
        return text;
    // The file shares its position with standard output: emptied, and its position back at the
    // start, it takes the next text standard output writes from there.
    std::rewind(file_);
    char chunk[4096];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file_)) > 0)
        text.append(chunk, count);
    if (std::ferror(file_) || ftruncate(fileno(file_), 0) != 0)
        broken("reading standard output back");
    std::rewind(file_);
    return text;
}

std::string StdoutCapture::all()
{
    std::fflush(stdout);
    return written();
}

std::string StdoutCapture::stop()
{
    std::string text = all();
    restore();
    return text;
}

void StdoutCapture::restore()
{
    if (file_ == nullptr)
        return;
    std::fflush(stdout);
    dup2(saved_stdout_, fileno(stdout));
    close(saved_stdout_);
    std::fclose(file_);
    file_ = nullptr;
    saved_stdout_ = -1;
}
