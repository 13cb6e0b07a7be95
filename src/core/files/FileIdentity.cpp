#include "core/files/FileIdentity.h"

#include <sys/stat.h>

#include <system_error>

namespace kalmio {

namespace fs = std::filesystem;

namespace {

struct Identity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    fs::path place;  // a file that does not exist: its folder's real path and its name
};

Identity IdentityOf(fs::path path)
{
    // Symbolic links followed to their end, which need not exist (a loop ends after 40).
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        std::error_code ec;
        const fs::path to = fs::read_symlink(path, ec);
        if (ec) break;
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    Identity id;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        return id;
    }
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) {
        id.place = path.lexically_normal();
        return id;
    }
    const fs::path folder = fs::weakly_canonical(absolute.parent_path(), ec);
    id.place = ec ? absolute.lexically_normal() : folder / absolute.filename();
    return id;
}

}  // namespace

bool SameFile(const fs::path& a, const fs::path& b)
{
    const Identity x = IdentityOf(a), y = IdentityOf(b);
    if (x.exists != y.exists) return false;
    if (x.exists) return x.device == y.device && x.inode == y.inode;
    return x.place == y.place;
}

}  // namespace kalmio
