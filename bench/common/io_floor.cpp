// The file work every edit does, without any parsing: the configuration read whole into memory,
// a new file written from that memory beside it and flushed, the configuration read again and
// compared with the first reading, and the new file renamed over the target and the directory
// flushed. The whole-edit benchmarks run it as a second floor beside "cp F G && sync", which
// copies inside the kernel and reads the file once.
//
// Usage: vellumtide_io_floor <configuration> <target>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

bool read_whole(const char* path, std::string& bytes) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) return false;
    std::size_t got = 0;
    bytes.resize_and_overwrite(static_cast<std::size_t>(status.st_size), [&](char* data, std::size_t size) {
        while (got < size) {
            const ssize_t n = ::read(fd, data + got, size - got);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    });
    return ::close(fd) == 0 && got == bytes.size();
}

bool write_flushed(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, std::min<std::size_t>(bytes.size() - written, 1 << 20));
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0 && ::close(fd) == 0 && written == bytes.size();
}

bool flush_directory(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 && ::fsync(fd) == 0 && ::close(fd) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: vellumtide_io_floor <configuration> <target>\n", stderr);
        return 2;
    }
    const std::filesystem::path target = argv[2];
    const std::string temporary = target.string() + ".floor-tmp";
    std::string first;
    std::string second;
    if (!read_whole(argv[1], first) || !write_flushed(temporary, first)) return 1;
    if (!read_whole(argv[1], second) || second != first) return 1;
    if (::rename(temporary.c_str(), target.c_str()) != 0) return 1;
    return flush_directory(target.parent_path().string()) ? 0 : 1;
}
