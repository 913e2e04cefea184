// File opens of the C runtime: every name goes through the resolver, and a
// mode without "b" is the Windows text mode, in which each line end is CR LF
// on disk and "\n" in the program.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "folder_listings.h"
#include "platform/crt.h"
#include "platform/paths.h"

namespace {

struct OpenMode {
    ResolvePurpose purpose = ResolvePurpose::Read;
    int flags = 0;
    bool text = true;
    std::string stdio_mode;  // the mode without "b" and "t"
};

bool ParseMode(const char* mode, OpenMode* out) {
    if (mode[0] == '\0') return false;
    bool plus = false, binary = false, text = false;
    for (const char* c = mode + 1; *c; ++c) {
        if (*c == '+') plus = true;
        else if (*c == 'b') binary = true;
        else if (*c == 't') text = true;
        else return false;
    }
    if (binary && text) return false;
    switch (mode[0]) {
    case 'r':
        out->flags = plus ? O_RDWR : O_RDONLY;
        out->purpose = ResolvePurpose::Read;
        break;
    case 'w':
        out->flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        out->purpose = ResolvePurpose::Create;
        break;
    case 'a':
        out->flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        out->purpose = ResolvePurpose::Create;
        break;
    default:
        return false;
    }
    out->text = !binary;
    out->stdio_mode = std::string(1, mode[0]) + (plus ? "+" : "");
    return true;
}

// Opens a resolved name. Folders are refused, as on Windows; no descriptor
// leaks into child processes.
crt::MissingFileHook missing_file_hook = nullptr;

int OpenResolved(const char* name, ResolvePurpose purpose, int flags) {
    if (!name) {
        errno = EINVAL;
        return -1;
    }
    ResolveResult resolved = ResolvePath(name, purpose);
    if (!resolved.ok) {
        errno = resolved.error;
        if (missing_file_hook && purpose == ResolvePurpose::Read && (errno == ENOENT || errno == ENOTDIR)) {
            missing_file_hook(name);
        }
        return -1;
    }
    int fd = open(resolved.path.c_str(), flags | O_CLOEXEC, 0666);
    // The open may have made a new name in the folder.
    if (fd >= 0 && (flags & O_CREAT)) platform_internal::ForgetFolderListingOf(resolved.path);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The translation under a text stream. The C library buffers the translated
// characters and computes ftell as the position reported here minus the
// characters it has not handed out yet. So that this lands on file offsets,
// a CR LF pair (two bytes, one character) only ever starts a chunk: the
// characters after it in the chunk are then one byte each, back from the end.
class TextStream {
public:
    explicit TextStream(int fd) : fd_(fd) {}

    ssize_t Read(char* out, size_t size) {
        size_t produced = 0;
        while (produced < size) {
            // A CR needs the byte after it before it can be handed out.
            bool need_more = Available() == 0 || (raw_[begin_] == '\r' && Available() == 1 && !at_end_);
            if (need_more) {
                if (produced > 0) break;
                if (!Fill()) return -1;
                if (Available() == 0) break;
                continue;
            }
            if (raw_[begin_] == '\r' && Available() >= 2 && raw_[begin_ + 1] == '\n') {
                if (produced > 0) break;
                out[produced++] = '\n';
                Consume(2);
                continue;
            }
            out[produced++] = raw_[begin_];  // a lone CR stays
            Consume(1);
        }
        return static_cast<ssize_t>(produced);
    }

    ssize_t Write(const char* data, size_t size) {
        // Bytes read ahead are given back, so that the write lands where the stream stands.
        if (Available() > 0 && lseek(fd_, position_, SEEK_SET) < 0) return 0;
        DropBuffer();
        std::string translated;
        translated.reserve(size + size / 8);
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == '\n') translated += '\r';
            translated += data[i];
        }
        if (!WriteAll(fd_, translated.data(), translated.size())) return 0;
        position_ = lseek(fd_, 0, SEEK_CUR);  // in append mode the write went to the end
        return static_cast<ssize_t>(size);
    }

    int Seek(off64_t* offset, int whence) {
        if (whence == SEEK_CUR && *offset == 0) {
            *offset = position_;
            return 0;
        }
        off64_t target = *offset;
        if (whence == SEEK_CUR) {
            target += position_;
            whence = SEEK_SET;
        }
        off64_t result = lseek(fd_, target, whence);
        if (result < 0) return -1;
        DropBuffer();
        position_ = result;
        *offset = result;
        return 0;
    }

    int Close() { return close(fd_); }

private:
    static constexpr size_t kRawBufferSize = 4096;

    size_t Available() const { return end_ - begin_; }
    void Consume(size_t count) {
        begin_ += count;
        position_ += static_cast<off64_t>(count);
    }
    void DropBuffer() {
        begin_ = end_ = 0;
        at_end_ = false;
    }
    bool Fill() {
        size_t kept = Available();
        memmove(raw_, raw_ + begin_, kept);
        begin_ = 0;
        end_ = kept;
        ssize_t count;
        do {
            count = read(fd_, raw_ + end_, kRawBufferSize - end_);
        } while (count < 0 && errno == EINTR);
        if (count < 0) return false;
        at_end_ = count == 0;
        end_ += static_cast<size_t>(count);
        return true;
    }

    int fd_;
    char raw_[kRawBufferSize];
    size_t begin_ = 0;
    size_t end_ = 0;
    bool at_end_ = false;
    off64_t position_ = 0;  // file offset of the first byte not yet handed out
};

ssize_t TextRead(void* cookie, char* buffer, size_t size) { return static_cast<TextStream*>(cookie)->Read(buffer, size); }
ssize_t TextWrite(void* cookie, const char* buffer, size_t size) {
    return static_cast<TextStream*>(cookie)->Write(buffer, size);
}
int TextSeek(void* cookie, off64_t* offset, int whence) { return static_cast<TextStream*>(cookie)->Seek(offset, whence); }
int TextClose(void* cookie) {
    TextStream* stream = static_cast<TextStream*>(cookie);
    int result = stream->Close();
    delete stream;
    return result;
}

FILE* OpenTextStream(int fd, const std::string& mode) {
    TextStream* stream = new TextStream(fd);
    cookie_io_functions_t functions{TextRead, TextWrite, TextSeek, TextClose};
    FILE* file = fopencookie(stream, mode.c_str(), functions);
    if (!file) TextClose(stream);
    return file;
}

}  // namespace

namespace crt {

FILE* fopen(const char* name, const char* mode) {
    OpenMode parsed;
    if (!mode || !ParseMode(mode, &parsed)) {
        errno = EINVAL;
        return nullptr;
    }
    int fd = OpenResolved(name, parsed.purpose, parsed.flags);
    if (fd < 0) return nullptr;
    if (parsed.text) return OpenTextStream(fd, parsed.stdio_mode);
    FILE* file = fdopen(fd, parsed.stdio_mode.c_str());
    if (!file) close(fd);
    return file;
}

int stat(const char* name, struct ::stat* out) {
    if (!name) {
        errno = EINVAL;
        return -1;
    }
    ResolveResult resolved = ResolvePath(name, ResolvePurpose::Read);
    if (!resolved.ok) {
        errno = resolved.error;
        return -1;
    }
    return ::stat(resolved.path.c_str(), out);
}

void SetMissingFileHookForTesting(MissingFileHook hook) { missing_file_hook = hook; }

int open_read(const char* name) { return OpenResolved(name, ResolvePurpose::Read, O_RDONLY); }

}  // namespace crt
