/*
 * Collects text in m_buffer and, while a file is open, moves whole blocks of it to disk. m_fd
 * selects the mode: below 0 all text is in memory, otherwise the text is the file's content
 * followed by m_buffer. appendToFile() and spill() hold back the last 1 to BlockSize bytes, which
 * finishFile() writes at the end unless the file is temporary. Binding another name finishes the
 * old file first, and closing is the same step with an empty name.
 */
#include "quillet/FastCat.h"

#include "quillet/Error.h"
#include "quillet/FileIo.h"
#include "quillet/General.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

FastCat::~FastCat()
{
    try {
        finishFile();
    } catch (...) {
        // A destructor cannot report; Close() is the way to see a failed final write.
    }
}

void FastCat::Concatenate(std::string_view source)
{
    if (source.empty())
        return;
    if (m_fd >= 0)
        appendToFile(source);
    else
        m_buffer.append(source);
    // Counting follows storing, so a BreakReached handler that calls Data() already finds this
    // piece in it.
    if (m_breakLine != 0)
        countLines(source);
}

void FastCat::Cat(std::string_view source, bool addCrLf)
{
    Concatenate(source);
    // Added as a piece of its own, so countLines() sees the pair whole.
    if (addCrLf)
        Concatenate("\r\n");
}

void FastCat::countLines(std::string_view source)
{
    for (std::size_t pos = source.find("\r\n"); pos != std::string_view::npos;
         pos = source.find("\r\n", pos + 2)) {
        ++m_lineNo;
        if (m_lineNo != 0 && m_lineNo % m_breakLine == 0 && m_breakReached)
            m_breakReached();
    }
}

void FastCat::appendToFile(std::string_view source)
{
    const std::size_t total = m_buffer.size() + source.size();
    if (total <= BlockSize) {
        m_buffer.append(source);
        return;
    }
    // Write every whole block but keep the last (partial or full) one in memory; the piece is
    // written straight from the caller's text so a long piece is never copied.
    const std::size_t toWrite = ((total - 1) / BlockSize) * BlockSize;
    if (toWrite <= m_buffer.size()) {
        m_buffer.append(source);
        spill();
        return;
    }
    // With 1000 bytes buffered and a piece of 8000, total is 9000 and toWrite 8192: the buffer and
    // the first 7192 bytes of the piece go out, and 808 bytes stay.
    const std::size_t fromSource = toWrite - m_buffer.size();
    detail::writeAll(m_fd, m_buffer, m_filename);
    detail::writeAll(m_fd, source.substr(0, fromSource), m_filename);
    m_buffer.assign(source.substr(fromSource));
    if (m_buffer.capacity() > 16 * BlockSize)
        m_buffer.shrink_to_fit();
}

void FastCat::spill()
{
    if (m_fd < 0 || m_buffer.size() <= BlockSize)
        return;
    // Subtracting 1 keeps a full last block in memory: 8192 bytes write 4096 and keep 4096.
    const std::size_t toWrite = ((m_buffer.size() - 1) / BlockSize) * BlockSize;
    detail::writeAll(m_fd, std::string_view(m_buffer).substr(0, toWrite), m_filename);
    m_buffer.erase(0, toWrite);
    // erase() keeps the capacity, so a buffer that grew past 64 KiB (16 blocks) in memory mode is
    // given back here.
    if (m_buffer.capacity() > 16 * BlockSize)
        m_buffer.shrink_to_fit();
}

void FastCat::finishFile()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    // Cleared before anything can fail, so a later call, such as the destructor's after an
    // exception, cannot close the descriptor twice.
    m_fd = -1;
    if (m_temporary) {
        ::close(fd);
        ::unlink(m_filename.c_str());
        return;
    }
    try {
        detail::writeAll(fd, m_buffer, m_filename);
    } catch (...) {
        ::close(fd);
        throw;
    }
    // close() can report a write error that write() itself did not.
    if (::close(fd) != 0)
        throw Error(Error::FileAccess,
                    "Cannot write '" + m_filename + "': " + detail::errnoText(errno));
}

void FastCat::Close()
{
    SetFilename({});
}

void FastCat::SetFilename(const std::string& filename)
{
    // Text gathered while no name was set skips this branch, stays in m_buffer and becomes the
    // start of the new file.
    if (!m_filename.empty()) {
        try {
            finishFile();
        } catch (...) {
            // Leaves the object empty and in memory mode before the error goes on to the caller.
            m_buffer.clear();
            m_filename.clear();
            m_temporary = false;
            throw;
        }
        m_buffer.clear();
        m_buffer.shrink_to_fit();
        m_temporary = false;
    }
    m_filename = filename;
    m_lastError.clear();
    if (filename.empty())
        return;
    // Removing the file instead of truncating it leaves its other hard links and open handles with
    // the old content. ENOENT only means there was nothing to replace.
    if (!m_appendFile && ::unlink(filename.c_str()) != 0 && errno != ENOENT) {
        m_lastError = "Cannot replace '" + filename + "': " + detail::errnoText(errno);
        return;
    }
    const int fd = ::open(filename.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        m_lastError = "Cannot open '" + filename + "': " + detail::errnoText(errno);
        return;
    }
    if (m_appendFile && ::lseek(fd, 0, SEEK_END) < 0) {
        m_lastError = "Cannot open '" + filename + "': " + detail::errnoText(errno);
        ::close(fd);
        return;
    }
    // Set only once every step has succeeded; the failure returns above leave m_fd at -1 and
    // m_buffer untouched.
    m_fd = fd;
    spill();
}

void FastCat::SetTemporary(bool temporary)
{
    // Clearing the flag is enough to keep the file, since finishFile() then writes the rest
    // instead of deleting it.
    if (!temporary) {
        m_temporary = false;
        return;
    }
    if (m_fd >= 0)
        return;
    const std::string folder = detail::tempFolder();
    std::random_device device;
    std::mt19937_64 random(device());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto now = std::chrono::system_clock::now().time_since_epoch().count();
        const std::string name =
            folder + General::Hash(std::to_string(random()) + std::to_string(now));
        // O_EXCL with O_CREAT never follows or reuses an existing file or link.
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              S_IRUSR | S_IWUSR);
        // open() masks the mode with the umask and fchmod() does not, so the owner gets both
        // rights whatever the umask is.
        if (fd >= 0) {
            ::fchmod(fd, S_IRUSR | S_IWUSR);
            m_filename = name;
            m_fd = fd;
            m_temporary = true;
            m_lastError.clear();
            spill();
            return;
        }
        // Only a name already taken is worth another attempt; other errors would likely repeat.
        if (errno != EEXIST) {
            m_lastError =
                "Cannot create a temporary file in '" + folder + "': " + detail::errnoText(errno);
            return;
        }
    }
    m_lastError = "Cannot create a temporary file in '" + folder + "': every name was taken";
}

std::string FastCat::Data() const
{
    if (m_fd < 0)
        return m_buffer;
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0)
        throw Error(Error::FileAccess,
                    "Cannot read '" + m_filename + "': " + detail::errnoText(errno));
    std::string out;
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < out.size()) {
        // pread() does not move the file offset, so the next write still continues where the last
        // one ended.
        const ssize_t n =
            ::pread(m_fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Error(Error::FileAccess,
                        "Cannot read '" + m_filename + "': " + detail::errnoText(errno));
        // The file became shorter than fstat() reported; the resize below drops the unread part.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    out += m_buffer;
    return out;
}

void FastCat::SetData(std::string_view text)
{
    m_buffer.assign(text);
    spill();
}

} // namespace quillet
