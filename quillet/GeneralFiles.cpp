// General: temporary folder and files.

#include "quillet/General.h"

#include "quillet/Error.h"
#include "quillet/FileIo.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet::General {

std::string TempFile()
{
    std::string path = detail::tempFolder() + "quillet-XXXXXX";
    // mkstemp creates the file with O_EXCL and mode 0600.
    const int fd = ::mkstemp(path.data());
    if (fd < 0)
        throw Error(Error::FileAccess, "Cannot create a temporary file in '" +
                                           detail::tempFolder() + "': " + detail::errnoText(errno));
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
    return path;
}

std::string TempPath()
{
    return detail::tempFolder();
}

} // namespace quillet::General
